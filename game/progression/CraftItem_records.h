// CraftItem_records: the crafting inventory ("citms.dat", tutorial copy "bctcitms.dat").
// CraftItem_inventoryRecord: one scroller slot. The repair and migration after loading come with
// the craft-items holder.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/progression/KeyedEntries.h"

namespace engine::serialization {
class ObjectReader;
}

namespace hw {

class CraftItem_inventoryRecord {
 public:
  int32_t itemId = 0;  // loot storage id, 0 for an empty slot
  int32_t quantity = 0;
  bool operator==(const CraftItem_inventoryRecord&) const = default;
};

class CraftItem_records {
 public:
  std::vector<CraftItem_inventoryRecord> _craftScrollerSlots;
  std::vector<std::pair<int32_t, int32_t>> _itemID_onTable_toQuickCount;  // a dictionary, in insertion order
  std::vector<std::pair<int32_t, int32_t>> _craftItems_quickCounts;       // not saved

  /// Adds the quantity of an item on the table; false (nothing changed) when the item has one already.
  bool addTableQuantity(int32_t itemId, int32_t quantity) {
    return addEntry(_itemID_onTable_toQuickCount, itemId, quantity);
  }
  /// Sets the quantity of an item on the table, adding the item when it has none.
  void setTableQuantity(int32_t itemId, int32_t quantity) { setEntry(_itemID_onTable_toQuickCount, itemId, quantity); }

  static CraftItem_records Deserialize(engine::serialization::ObjectReader& r);
  std::vector<uint8_t> Serialize() const;
  bool sameSaved(const CraftItem_records& o) const {
    return _craftScrollerSlots == o._craftScrollerSlots &&
           _itemID_onTable_toQuickCount == o._itemID_onTable_toQuickCount;
  }
};

}  // namespace hw

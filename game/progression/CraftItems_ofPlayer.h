// CraftItems_ofPlayer: the holder of the crafting inventory ("citms.dat"): stacks in the scroller's
// slots (rows of two: slots 2r and 2r + 1 are row r), quantities on the crafting table, and a total
// per item. It reloads its file at every inventory initialisation (every scene start), repairs the
// record, and rewrites the whole file in the late phase after a change. Items are loot storage ids;
// id 0 marks an empty slot.
// The scroller and table on screen are not reached from here yet: moving stacks on screen, showing
// a changed slot and taking the rest of a subtraction off the table's tokens belong to them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/serialization/save_file.h"
#include "game/progression/CraftItem_records.h"

namespace hw {

class CraftItems_ofPlayer {
 public:
  static constexpr const char* kFileName = "citms.dat";
  static constexpr int32_t kSlotsPerRow = 2;
  /// Late phases between two tries of a failed write.
  static constexpr int kRetryFrames = 60;
  /// Saves written before this version hold reagents that became gemstones.
  static constexpr const char* kGemsSinceVersion = "1.0.5.5";

  CraftItems_ofPlayer() : CraftItems_ofPlayer(kFileName, false) {}
  CraftItems_ofPlayer(std::string filename_withExtension, bool deleteFile_ifExists);

  /// Loads the file again, every time.
  void InitMe_duringInventoryAwake() { LoadFromDisk(); }
  /// Reads and repairs the record. A missing or unreadable file gives a fresh record on the first
  /// load and keeps the one in memory on a reload.
  void LoadFromDisk();
  /// Writes the whole record now; false (kept due) when the write failed.
  bool StoreIntoDisk();
  /// The late-phase step: writes when due; after a failed write (the record stays due) it waits
  /// kRetryFrames late phases before trying again. A file that could not be opened or read is not
  /// written over: the load is tried again every kRetryFrames late phases (and at the next scene
  /// start). Changes made meanwhile are kept in memory and played with; the first one is reported
  /// once with what is not being saved, and when the file reads at last its record replaces them
  /// (logged with what is dropped).
  void LateUpdateMe_via_Inventory();

  /// The repair after loading; true when the record must be written.
  bool InitMe_afterLoadFromDisk(const std::string& prevGameVersion);

  void Ignore_rescanOrResave_queries(bool isIgnore) { _ignoreAny_save_or_rescanQuery = isIgnore; }
  /// Unless ignoring, marks the record for a rescan of the scroller and for writing. The rescan
  /// reads the scroller's rows once the scroller exists; until then only the write happens.
  void Mark_craftScroller_forRescan() { markForSave(); }
  bool needsSaveToDisk() const { return _needsSaveToDisk; }

  int32_t numSlots_inScroller() const { return static_cast<int32_t>(_craftItem_records._craftScrollerSlots.size()); }
  /// False (outputs untouched, logged) for an index outside the slots.
  bool get_ItemInScrollerSlot(int32_t slotIx, int32_t& craftItemID_, int32_t& itemQuantity_) const;

  /// Adds to the first stack of the item, else to the first empty slot, else into a new row's left slot.
  /// Answers the slot that took the items.
  int32_t AddItem_orAppend_inNewSlot(int32_t craftItem_id, int32_t quantity_toAdd);
  /// Takes from the item's stacks in slot order (emptied rows are removed), the rest from the table.
  /// Answers what was taken from the table.
  int32_t SubtractItem_fromSlotsAndTable(int32_t craftItem_id, int32_t quantity_toSubtract);
  /// Takes amounts from given slots (out-of-range slots are skipped, logged), then removes empty rows.
  void subtract_from_specificSlots(const std::vector<std::pair<int32_t, int32_t>>& slotIx_toNum);

  bool is_row_empty(int32_t rowIx) const;
  /// Removes the row of that slot when it is empty; whether it did.
  bool rmvEmptyRow_ifNeeded(int32_t slotIx);

  void Update_totalQuickCount(int32_t craftItem_id, int32_t difference_toAdd);
  void Update_onTable_quickCount(int32_t itemID_onTable, int32_t difference_toAdd);
  int32_t getQuickCount(int32_t craftItem_id) const;
  int32_t getTableCount(int32_t itemID_onTable) const;
  /// How many tokens of the player ability the player owns; 0 (logged) when the ability has no token item.
  int32_t playerAbil_numItemTokens(const std::string& abil_inGameName) const;

  const CraftItem_records& record() const { return _craftItem_records; }
  CraftItem_records& record() { return _craftItem_records; }

 private:
  void markForSave() {
    if (!_ignoreAny_save_or_rescanQuery) _needsSaveToDisk = true;
  }
  void rmvRow(int32_t slot0_ix);
  void addToTotal(int32_t craftItem_id, int32_t difference_toAdd);
  void SwapTo_obsoleteCraftItms_to_Gems(CraftItem_inventoryRecord& slot);
  /// "3 Amber Gemstone, 1 item 7": the totals of the record in memory.
  std::string describeTotals() const;

  CraftItem_records _craftItem_records;
  std::string _filename_withExtension;
  engine::serialization::SaveFile _file;
  bool _loadedOnce = false;
  bool _needsSaveToDisk = false;
  bool _ignoreAny_save_or_rescanQuery = false;
  int _retryCountdown = 0;
  int _loadRetryCountdown = 0;
  bool _unsavedReported = false;  ///< the unreadable file's unsaved changes were reported this run
};

}  // namespace hw

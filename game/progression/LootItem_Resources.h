// LootItem_Resources: the pictures, sounds and wearable templates of the loot items, by storage id.
// A data asset "LootItem_Resources" loaded by name on first use (and again when the held one is
// gone). Its stored form is two parallel lists, `_itemId_List` and `_resource_List`, entry i of one
// belonging to entry i of the other; the map is rebuilt from them after loading and they are
// refilled from the map before storing.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "engine/ui/graphic.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

/// One loot item's resources.
class LootItem_resource {
 public:
  /// The item's picture (token thumbnails, info rows, reward tokens).
  engine::AssetRef<engine::ui::Sprite> _sprite;
  /// Played when a token of the item is picked up, respectively dropped.
  engine::AssetRef<RandomAudioScriptableObj> _pickSounds;
  engine::AssetRef<RandomAudioScriptableObj> _dropSounds;
  /// The 3D template made when the item is worn; empty for items that are not worn.
  engine::AssetRef<engine::content::Template> _wornTemplate;

  void describeFields(engine::FieldVisitor& v) {
    engine::field(v, "_sprite", _sprite);
    engine::field(v, "_pickSounds", _pickSounds);
    engine::field(v, "_dropSounds", _dropSounds);
    engine::field(v, "_wornTemplate", _wornTemplate);
  }
};

/// Editor bookkeeping of an entry; never read at run time.
enum class LootItem_resource_EditorTag : int32_t {
  Unnassigned = 1,
  Other = 2,
  Weapon = 3,
  WearableGear = 4,
  CraftReagent = 5,
  AbilToken = 6,
  Gemstone = 7,
};

/// A slot, an item and a quantity together; no operation makes or reads one.
struct Id_And_Nums {
  int32_t slot_ix = 0;
  int32_t item_id = 0;
  int32_t quantity = 0;
};

class LootItem_Resources : public engine::DataAsset {
 public:
  static constexpr const char* kAssetName = "LootItem_Resources";

  /// The loaded asset; null (logged by the loader) when it is missing or of another type.
  static LootItem_Resources* instance();
  /// Uses the given asset instead of the packaged one (tests); null goes back to the packaged one.
  static void useResources(LootItem_Resources* resources);

  /// The entry of the storage id; null when the asset has none.
  const LootItem_resource* itemId_toResource(uint32_t id) const;
  /// The storage ids with an entry, in stored order.
  const std::vector<uint32_t>& itemIds() const { return _itemId_List; }

  void describeFields(engine::FieldVisitor& v) override;
  /// Rebuilds the map from the two lists (a repeated id keeps its first entry, logged; unpaired
  /// entries are left out, logged).
  void onAfterLoad() override;
  /// Refills the two lists from the map.
  void OnBeforeSerialize();

  std::vector<uint32_t> _itemId_List;
  std::vector<LootItem_resource> _resource_List;

 private:
  std::unordered_map<uint32_t, LootItem_resource> _itemId_to_resource;
};

}  // namespace hw

/*
 * Looks up a loot item's resources by storage id in a hash map that is never stored itself. Only
 * two parallel lists pass through describeFields: onAfterLoad builds the map from them, and
 * OnBeforeSerialize writes the map back into them. Lookups therefore find nothing until
 * onAfterLoad has run. A single class-wide slot holds the asset that instance hands out.
 */
#include "game/progression/LootItem_Resources.h"

#include "engine/core/log.h"
#include "game/progression/ClassWideAsset.h"

namespace hw {

namespace {

ClassWideAsset<LootItem_Resources>& slot() {  // class-wide
  static ClassWideAsset<LootItem_Resources> s(LootItem_Resources::kAssetName);
  return s;
}
}  // namespace

LootItem_Resources* LootItem_Resources::instance() { return slot().get(); }

void LootItem_Resources::useResources(LootItem_Resources* resources) { slot().useInstead(resources); }

const LootItem_resource* LootItem_Resources::itemId_toResource(uint32_t id) const {
  auto it = _itemId_to_resource.find(id);
  return it == _itemId_to_resource.end() ? nullptr : &it->second;
}

void LootItem_Resources::describeFields(engine::FieldVisitor& v) {
  // While reading, the lists are about to be filled and the map does not match them yet, so the
  // refill runs only when storing.
  if (!v.isReading()) OnBeforeSerialize();
  engine::field(v, "_itemId_List", _itemId_List);
  engine::field(v, "_resource_List", _resource_List);
}

void LootItem_Resources::onAfterLoad() {
  if (_itemId_List.size() != _resource_List.size())
    engine::log::error("LootItem_Resources: " + std::to_string(_itemId_List.size()) + " ids but " +
                       std::to_string(_resource_List.size()) + " entries; the unpaired ones are ignored");
  _itemId_to_resource.clear();
  // Stopping at the shorter list keeps both indexes valid. emplace does not overwrite: ids 5, 7, 5
  // keep entry 0 for 5 and log entry 2.
  for (size_t i = 0; i < _itemId_List.size() && i < _resource_List.size(); ++i)
    if (!_itemId_to_resource.emplace(_itemId_List[i], _resource_List[i]).second)
      engine::log::error("LootItem_Resources: the storage id " + std::to_string(_itemId_List[i]) +
                         " is listed twice; the first counts");
}

void LootItem_Resources::OnBeforeSerialize() {
  // Keep the stored order for the ids already listed; the map holds exactly the first of each id.
  std::vector<uint32_t> ids;
  std::vector<LootItem_resource> entries;
  // Ids 5, 7, 5 come out as 5, 7, each paired with its map entry.
  for (uint32_t id : _itemId_List) {
    auto it = _itemId_to_resource.find(id);
    if (it == _itemId_to_resource.end()) continue;
    bool seen = false;
    for (uint32_t k : ids) seen = seen || k == id;
    if (seen) continue;
    ids.push_back(id);
    entries.push_back(it->second);
  }
  _itemId_List = std::move(ids);
  _resource_List = std::move(entries);
}

}  // namespace hw

/*
 * Turns the two stored lists of the perk catalogue into lookups. onAfterLoad pairs class names
 * with entries, keeps the valid pairs in order, and derives from them the maps from in-game name
 * to class and to loot item. Queries read only these derived tables, so a change to the stored
 * lists needs onAfterLoad again before it is seen.
 */
#include "game/progression/PlayerPerksManager.h"

#include "engine/core/log.h"
#include "game/progression/ClassWideAsset.h"
#include "game/progression/PlayerPerk.h"

namespace hw {

namespace {

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other globals.
ClassWideAsset<PlayerPerksManager>& slot() {  // class-wide
  static ClassWideAsset<PlayerPerksManager> s(PlayerPerksManager::kAssetName);
  return s;
}

std::optional<LIE> lieNamed(std::string_view name) {
  // Tries the values 0 to 120 inclusive, comparing names; an item numbered above 120 would not be
  // found until this bound is raised.
  for (int32_t v = 0; v <= 120; ++v)
    if (lieName(static_cast<LIE>(v)) == name) return static_cast<LIE>(v);
  return std::nullopt;
}
}  // namespace

PlayerPerksManager* PlayerPerksManager::instance() { return slot().get(); }

void PlayerPerksManager::useCatalogue(PlayerPerksManager* catalogue) { slot().useInstead(catalogue); }

std::vector<PerkClass> PlayerPerksManager::getPlayerType_perks_copy() const {
  std::vector<PerkClass> out;
  out.reserve(_perkType_to_perkInfo.size());
  forEachPlayerType_perk([&out](PerkClass cls) { out.push_back(cls); });
  return out;
}

const PlayerPerk_Info* PlayerPerksManager::getPerkInfo(PerkClass perkType) const {
  // A linear search over the ordered list; onAfterLoad also calls it while the list is still being
  // filled, to detect a class already taken.
  for (const auto& [cls, info] : _perkType_to_perkInfo)
    if (cls == perkType) return info;
  return nullptr;
}

const PlayerPerk_Info* PlayerPerksManager::getPerkInfo_from_inGameName(std::string_view perk_name_inGame) const {
  PerkClass cls = getPerkType_fromInGameName(perk_name_inGame);
  return cls ? getPerkInfo(cls) : nullptr;
}

PerkClass PlayerPerksManager::getPerkType_fromInGameName(std::string_view perk_name_inGame) const {
  auto it = _perkInGameName_to_perkType.find(perk_name_inGame);
  return it == _perkInGameName_to_perkType.end() ? nullptr : it->second;
}

std::optional<LIE> PlayerPerksManager::perk_inGameName_toLIE(std::string_view perk_inGameName) const {
  auto it = _playerPerk_inGameName_to_LIE.find(perk_inGameName);
  if (it != _playerPerk_inGameName_to_LIE.end()) return it->second;
  engine::log::error("PlayerPerksManager: \"" + std::string(perk_inGameName) + "\" is no perk with a token item");
  return std::nullopt;
}

void PlayerPerksManager::reconstruct_HelperDictionaries() {
  // Cleared first because emplace never replaces an existing name, so stale entries would
  // otherwise win over the current ones.
  _perkInGameName_to_perkType.clear();
  for (const auto& [cls, info] : _perkType_to_perkInfo)
    _perkInGameName_to_perkType.emplace(info->inGameName, cls);  // the first keeps a name
}

void PlayerPerksManager::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "typeToInfo_keys", typeToInfo_keys);
  engine::field(v, "typeToInfo_values", typeToInfo_values);
}

void PlayerPerksManager::onAfterLoad() {
  auto& reg = engine::TypeRegistry::instance();
  const engine::TypeInfo* base = reg.find<PlayerPerk>();
  if (typeToInfo_keys.size() != typeToInfo_values.size())
    engine::log::error("PlayerPerksManager: " + std::to_string(typeToInfo_keys.size()) + " classes but " +
                       std::to_string(typeToInfo_values.size()) + " entries; the unpaired ones are ignored");
  _perkType_to_perkInfo.clear();
  // Stops at the shorter list: with 3 classes and 2 entries, only indices 0 and 1 are paired.
  for (size_t i = 0; i < typeToInfo_keys.size() && i < typeToInfo_values.size(); ++i) {
    PerkClass cls = reg.findByName(typeToInfo_keys[i]);
    if (!cls || !base || !cls->derivesFrom(*base) || !cls->componentFactory) {
      engine::log::error("PlayerPerksManager: entry \"" + typeToInfo_values[i].inGameName + "\" names \"" +
                         typeToInfo_keys[i] + "\", which is no perk class; left out");
      continue;
    }
    if (getPerkInfo(cls)) {
      engine::log::error("PlayerPerksManager: the class \"" + typeToInfo_keys[i] +
                         "\" is listed twice; the first counts");
      continue;
    }
    // Stores a pointer into typeToInfo_values, so resizing that list would leave this table
    // dangling.
    _perkType_to_perkInfo.emplace_back(cls, &typeToInfo_values[i]);
  }
  reconstruct_HelperDictionaries();
  _playerPerk_inGameName_to_LIE.clear();
  for (const auto& [cls, info] : _perkType_to_perkInfo) {
    // A class registered as TestPerk0 looks for the loot item named TestPerk0_PerkToken.
    const std::string token = cls->name + "_PerkToken";
    std::optional<LIE> value = lieNamed(token);
    if (!value) {
      engine::log::error("PlayerPerksManager: the perk \"" + info->inGameName + "\" has no loot item " + token);
      // The perk stays in the catalogue and can still be found by name or class; only
      // perk_inGameName_toLIE answers none for it.
      continue;
    }
    _playerPerk_inGameName_to_LIE.emplace(info->inGameName, *value);
  }
}

}  // namespace hw

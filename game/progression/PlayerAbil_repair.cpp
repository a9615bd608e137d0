// The abilities record's repair after loading, against the ability catalogue.
#include <algorithm>

#include "engine/core/log.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/progression/PlayerAbil_Savable.h"

namespace hw {

namespace {

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

bool inSlots(const std::vector<std::optional<std::string>>& slots, const std::string& s) {
  return std::any_of(slots.begin(), slots.end(), [&](const auto& slot) { return slot && *slot == s; });
}

// An absent slot and one holding "" both count as empty.
bool emptySlot(const std::optional<std::string>& slot) { return !slot || slot->empty(); }

}  // namespace

const std::vector<std::string>& PlayerAbil_Savable::defaultAbilities() {
  static const std::vector<std::string> names = {"Rhythm of Fury", "Denial Stomp", "Calming Star", "Future Hopes",
                                                 "Good Manners",   "Group Strike", "Rapid Punch",  "Shield Block",
                                                 "Cold Reproach",  "Apathy"};
  return names;
}

// With no catalogue instance every name is refused, so the repair needs the catalogue to exist
// before it runs; otherwise it empties all named slots and drops all progress entries.
bool PlayerAbil_Savable::isValid_forPlayer(const std::optional<std::string>& abil_inGameName) {
  if (emptySlot(abil_inGameName)) return false;
  const AbilityManager* catalogue = AbilityManager::instance();
  if (!catalogue) return false;
  const AbilityInfo* info = catalogue->getAbilInfo_from_InGameName(*abil_inGameName);
  return info && info->_isUsableByPlayer && !info->_isFor_TestingGame;
}

// The order of the steps matters: invalid names leave the slots before the defaults fill them, and
// the unequipped set comes last because it reads both the final slots and the final unlocked
// names.
void PlayerAbil_Savable::OnAfterLoadFromDisk(bool& shouldResave) {
  // The default abilities.
  _default_unlocked.assign(defaultAbilities().begin(), defaultAbilities().end());

  // The slots: a record of another length is brought to eight slots first.
  if (_equipped.size() != kSlots) {
    engine::log::warning("PlayerAbil_Savable: " + std::to_string(_equipped.size()) + " equipped slots, kept to " +
                         std::to_string(kSlots));
    // A shorter list gains absent slots at the end; a longer one loses the slots after the eighth.
    _equipped.resize(kSlots);
    shouldResave = true;
  }
  for (auto& slot : _equipped)
    if (!emptySlot(slot) && !isValid_forPlayer(slot)) {
      engine::log::warning("PlayerAbil_Savable: the equipped ability \"" + *slot + "\" is not offered; slot emptied");
      slot = std::string();
    }
  // Ten defaults for eight slots always suffice: with five slots taken, at least five defaults are
  // free for the three empty ones. So a slot emptied above is refilled below, which also requests
  // the resave.
  std::vector<std::string> unequippedDefaults;
  for (const std::string& name : defaultAbilities())
    if (!inSlots(_equipped, name)) unequippedDefaults.push_back(name);
  std::size_t next = 0;
  for (auto& slot : _equipped)
    if (emptySlot(slot) && next < unequippedDefaults.size()) {
      slot = unequippedDefaults[next++];
      shouldResave = true;
    }

  // One progress entry for every player ability of the catalogue, none for names it does not offer.
  std::erase_if(_abilProgress_data, [](const auto& entry) { return !isValid_forPlayer(entry.first); });
  if (const AbilityManager* catalogue = AbilityManager::instance()) {
    // An ability that already has an entry keeps its saved level; only a missing one is added at
    // -1.
    for (AbilityClass cls : catalogue->getPlayerType_abils_copy()) {
      const AbilityInfo* info = catalogue->getAbilityInfo(cls);
      if (info) addAbilProgress(info->inGameName, AbilProgress_Data(-1));
    }
  }

  // The defaults are always unlocked; one newly unlocked starts without upgrades.
  for (const std::string& name : defaultAbilities())
    if (!contains(_unlockedAbil_inGameNames, name)) {
      _unlockedAbil_inGameNames.push_back(name);
      // Set, not added, because an entry can already exist here: a default that was locked but
      // stored with stage 2 goes back to -1.
      setAbilProgress(name, AbilProgress_Data(-1));
      shouldResave = true;
    }

  // Unlocked but in no slot.
  _notEquipped.clear();
  for (const std::string& name : _unlockedAbil_inGameNames)
    if (!inSlots(_equipped, name)) _notEquipped.push_back(name);
}

}  // namespace hw

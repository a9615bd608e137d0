/*
 * Keeps the player's equipped, unlocked and upgraded abilities and tells ability classes when they
 * enter or leave play. Queries and changes go through record(), and changes mark it dirty so that
 * it gets saved. The tell methods turn an in-game name into a class through the catalogue and pass
 * it on with the knight. OnInit_DuringAwake subscribes to the scene begin, and each scene begin
 * subscribes to the current load screen, whose event ends what the scene begin started.
 */
#include "game/progression/PlayerAbils_Info.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/progression/CardPageHooks.h"
#include "game/progression/EquippedNames.h"
#include "game/progression/PlayerKnight.h"

namespace hw {

namespace {

bool named(const std::optional<std::string>& slot) { return slot && !slot->empty(); }

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

PlayerAbils_Info::PlayerAbils_Info(std::string fileName_withExtension, bool deleteFile_ifExists)
    : SavablePlayerInfo(std::move(fileName_withExtension), deleteFile_ifExists),
      _sceneHooks(
          "PlayerAbils_Info", aliveToken(), [this](bool restarted) { OnSceneBegins(restarted); },
          [this] { onBefore_loadNextScene(); }) {}

bool PlayerAbils_Info::isUnlocked(const std::string& abil_inGameName) {
  return contains(record()._unlockedAbil_inGameNames, abil_inGameName);
}

bool PlayerAbils_Info::isEquipped(const std::string& abil_inGameName) {
  const auto& slots = record()._equipped;
  return std::any_of(slots.begin(), slots.end(), [&](const auto& s) { return s && *s == abil_inGameName; });
}

std::vector<std::optional<std::string>> PlayerAbils_Info::get_equipped_inGameNames_copy() { return record()._equipped; }

std::vector<std::optional<std::string>>& PlayerAbils_Info::copyEquippedInto(
    std::vector<std::optional<std::string>>& out) {
  return copyEquippedNames(record()._equipped, out);
}

const std::vector<std::optional<std::string>>& PlayerAbils_Info::equipped_inGameNames() { return record()._equipped; }

// The pointer leads into the record's own list, so read it before adding or dropping entries,
// which can move them.
const AbilProgress_Data* PlayerAbils_Info::abilName_to_abilProgressData(const std::string& abil_inGameName) {
  for (const auto& [name, data] : record()._abilProgress_data)
    if (name == abil_inGameName) return &data;
  return nullptr;
}

// Both checks come before any change, so a refused call leaves the slots as they were and tells no
// ability.
void PlayerAbils_Info::EquipAbility_ontoIndex(const std::string& abilToEquip_inGameName, int ix) {
  PlayerAbil_Savable& s = record();
  if (!isUnlocked(abilToEquip_inGameName)) {
    engine::log::error("Can't equip ability " + abilToEquip_inGameName + " because it's not unlocked yet!");
    return;
  }
  if (ix < 0 || static_cast<std::size_t>(ix) >= s._equipped.size()) {
    engine::log::error("PlayerAbils_Info: no equipped slot " + std::to_string(ix) + "; " + abilToEquip_inGameName +
                       " is not equipped");
    return;
  }
  std::optional<std::string>& slot = s._equipped[static_cast<std::size_t>(ix)];
  const AbilityManager* catalogue = AbilityManager::instance();
  if (named(slot) && catalogue && catalogue->getAbilType_from_inGameName(*slot)) {
    const std::string previous = *slot;
    // One ability can stand in several slots and is told only when it leaves the last. With X in
    // slots 2 and 5, replacing slot 2 counts 2 and tells nothing; replacing slot 5 then counts 1
    // and tells X.
    const long standing = std::count(s._equipped.begin(), s._equipped.end(), std::optional<std::string>(previous));
    if (standing == 1) {  // it leaves its last slot
      tell_Ability_is_is_Unequipped(previous);
      if (!contains(s._notEquipped, previous)) s._notEquipped.push_back(previous);
    }
  }
  slot = abilToEquip_inGameName;
  // Also undoes the addition above when an ability replaces itself in its only slot: it is told
  // unequipped, then equipped, and does not stay listed as unequipped.
  std::erase(s._notEquipped, abilToEquip_inGameName);
  Tell_Ability_it_is_Equipped(abilToEquip_inGameName);
  markDirty();
}

void PlayerAbils_Info::Unlock_Abil_ifNeeded(const std::string& abil_inGameName) {
  PlayerAbil_Savable& s = record();
  if (!contains(s._unlockedAbil_inGameNames, abil_inGameName)) s._unlockedAbil_inGameNames.push_back(abil_inGameName);
  // The record is marked dirty and the hook called even when the ability was unlocked already.
  markDirty();
  if (auto* hook = CardPageHooks::installed().abilityUnlocked) hook(abil_inGameName);
}

void PlayerAbils_Info::Increase_abilUpgrade_MaxIx(const std::string& abil_inGameName) {
  Unlock_Abil_ifNeeded(abil_inGameName);
  const AbilProgress_Data* now = abilName_to_abilProgressData(abil_inGameName);
  // A missing entry counts as -1, so the first purchase gives stage 0. There is no upper limit
  // here; appliedStageIx holds the index to the last stage when it is used in play.
  const int32_t ix = now ? now->_maxUnockedUpgrade_ix : -1;
  record().setAbilProgress(abil_inGameName, AbilProgress_Data(ix + 1));
  markDirty();
}

void PlayerAbils_Info::forceUpgrades_atLeastNum(int minUpgradeStage_0based, bool isSave) {
  PlayerAbil_Savable& s = record();
  // Owned means unequipped plus equipped; an ability in two slots is taken once.
  std::vector<std::string> owned = s._notEquipped;
  for (const auto& slot : s._equipped)
    if (named(slot) && !contains(owned, *slot)) owned.push_back(*slot);
  const AbilityManager* catalogue = AbilityManager::instance();
  for (const std::string& name : owned) {
    AbilityClass cls = catalogue ? catalogue->getAbilType_from_inGameName(name) : nullptr;
    if (!cls) continue;
    const AbilProgress_Data* now = abilName_to_abilProgressData(name);
    const int32_t current = now ? now->_maxUnockedUpgrade_ix : -1;
    // A higher level is never lowered to the asked stage: at level 2, asking for 1 changes
    // nothing.
    if (minUpgradeStage_0based < current) continue;
    // With three stages the last index is 2, so asking for 5 stores 2. A class without stages
    // gives -1, the value for no upgrades.
    const int32_t last = _abilUpgrades.stageCount(cls->name) - 1;
    s.setAbilProgress(name, AbilProgress_Data(std::min(minUpgradeStage_0based, last)));
    if (!contains(s._unlockedAbil_inGameNames, name)) s._unlockedAbil_inGameNames.push_back(name);
  }
  // The levels change in memory either way; isSave only decides whether this call marks them for
  // saving.
  if (isSave) markDirty();
}

void PlayerAbils_Info::Tell_Ability_it_is_Equipped(const std::string& name) {
  const AbilityManager* catalogue = AbilityManager::instance();
  // A name the catalogue doesn't know, or a missing catalogue, makes this do nothing.
  if (AbilityClass cls = catalogue ? catalogue->getAbilType_from_inGameName(name) : nullptr)
    CharacterAbility::OnAbility_EquippedByPlayer(PlayerKnight::instance(), cls);
}

void PlayerAbils_Info::tell_Ability_is_is_Unequipped(const std::string& name) {
  const AbilityManager* catalogue = AbilityManager::instance();
  if (AbilityClass cls = catalogue ? catalogue->getAbilType_from_inGameName(name) : nullptr)
    CharacterAbility::OnAbility_UnequippedByPlayer(PlayerKnight::instance(), cls);
}

void PlayerAbils_Info::tellEquippedAbils_they_equipped() {
  // Walks a copy in storage taken out of the member. A call that changes the slots, or comes back
  // here, can't disturb the list being walked, since a nested call finds the member empty and
  // fills its own.
  std::vector<std::optional<std::string>> names = std::move(_equippedCopy);
  for (const auto& slot : copyEquippedInto(names))
    if (named(slot)) Tell_Ability_it_is_Equipped(*slot);
  _equippedCopy = std::move(names);
}

void PlayerAbils_Info::tellEquippedAbils_they_unEquipped() {
  std::vector<std::optional<std::string>> names = std::move(_equippedCopy);
  for (const auto& slot : copyEquippedInto(names))
    if (named(slot)) tell_Ability_is_is_Unequipped(*slot);
  _equippedCopy = std::move(names);
}

void PlayerAbils_Info::OnInit_DuringAwake() {
  _sceneHooks.subscribeToSceneBegin();
  copyEquippedInto(_equippedCopy);  // (its storage made with the scene, not when the scene begins)
}

void PlayerAbils_Info::OnSceneBegins(bool sceneWasRestarted) {
  // A restart in place passes no load screen, so the abilities still count as equipped; without
  // this they would be told equipped twice in a row.
  if (sceneWasRestarted) tellEquippedAbils_they_unEquipped();
  tellEquippedAbils_they_equipped();
  _sceneHooks.subscribeToCurrentLoadScreen();
}

void PlayerAbils_Info::onBefore_loadNextScene() { tellEquippedAbils_they_unEquipped(); }

}  // namespace hw

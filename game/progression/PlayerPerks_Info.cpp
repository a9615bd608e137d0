/*
 * Keeps the knight's perk objects in step with the equipped slots of the saved record. Scene
 * events start or stop the perks of both slots, while EquipPerk_ontoIndex swaps a single one
 * during play. Names are resolved to classes through the catalogue, and a name it does not hold
 * gets no perk object. Without a registered knight, the record still changes but no object is made
 * or destroyed.
 */
#include "game/progression/PlayerPerks_Info.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/progression/CardPageHooks.h"
#include "game/progression/EquippedNames.h"
#include "game/progression/PlayerKnight.h"
#include "game/progression/PlayerPerk.h"
#include "game/progression/PlayerPerksManager.h"

namespace hw {

namespace {

// A slot counts as empty both when it holds no string and when it holds an empty one.
bool named(const std::optional<std::string>& slot) { return slot && !slot->empty(); }

PerkClass perkClassOf(const std::string& name) {
  const PlayerPerksManager* catalogue = PlayerPerksManager::instance();
  return catalogue ? catalogue->getPerkType_fromInGameName(name) : nullptr;
}

}  // namespace

PlayerPerks_Info::PlayerPerks_Info(std::string fileName_withExtension, bool deleteFile_ifExists)
    : SavablePlayerInfo(std::move(fileName_withExtension), deleteFile_ifExists),
      _sceneHooks(
          "PlayerPerks_Info", aliveToken(), [this](bool restarted) { OnSceneBegins(restarted); },
          [this] { onBefore_loadNextScene(); }) {}

bool PlayerPerks_Info::isUnlocked(const std::string& perk_inGameName) {
  const auto& unlocked = record()._unlockedPerk_inGameNames;
  return std::find(unlocked.begin(), unlocked.end(), perk_inGameName) != unlocked.end();
}

bool PlayerPerks_Info::isEquipped(const std::string& perk_inGameName) {
  const auto& slots = record()._equipped;
  // Asking for an empty name matches a cleared slot, because clearing stores an empty string.
  return std::any_of(slots.begin(), slots.end(), [&](const auto& s) { return s && *s == perk_inGameName; });
}

std::vector<std::optional<std::string>> PlayerPerks_Info::get_equipped_inGameNames_copy() { return record()._equipped; }

const std::vector<std::optional<std::string>>& PlayerPerks_Info::equipped_inGameNames() { return record()._equipped; }

std::vector<std::optional<std::string>>& PlayerPerks_Info::copyEquippedInto(
    std::vector<std::optional<std::string>>& out) {
  return copyEquippedNames(record()._equipped, out);
}

void PlayerPerks_Info::EquipPerk_ontoIndex(const std::optional<std::string>& perkToEquip_inGameName, int ix) {
  PlayerPerks_Savable& s = record();
  // Both refusals come before the first change, so a rejected call leaves the record and the
  // knight's perks as they were.
  if (named(perkToEquip_inGameName) && !isUnlocked(*perkToEquip_inGameName)) {
    engine::log::error("Can't equip perk " + *perkToEquip_inGameName + " because it's not unlocked yet!");
    return;
  }
  if (ix < 0 || static_cast<std::size_t>(ix) >= s._equipped.size()) {
    engine::log::error("PlayerPerks_Info: no equipped slot " + std::to_string(ix) + "; nothing changed");
    return;
  }
  std::optional<std::string>& slot = s._equipped[static_cast<std::size_t>(ix)];
  // The old perk is told first, while the slot still holds its name. Equipping the same name again
  // therefore destroys its object and makes a new one.
  if (named(slot) && perkClassOf(*slot)) NotifyPerk_Unequpped(*slot);
  // Clearing writes an empty string, not an absent value, so none and "" end up stored alike.
  slot = named(perkToEquip_inGameName) ? perkToEquip_inGameName : std::optional<std::string>(std::string());
  if (named(slot)) Tell_Perk_it_is_Equipped(*slot);
  markDirty();
}

void PlayerPerks_Info::Unlock_Perk_ifNeeded(const std::string& perk_inGameName) {
  auto& unlocked = record()._unlockedPerk_inGameNames;
  if (std::find(unlocked.begin(), unlocked.end(), perk_inGameName) == unlocked.end())
    unlocked.push_back(perk_inGameName);
  // The dirty mark and the hook also run for a name that was already unlocked.
  markDirty();
  if (auto* hook = CardPageHooks::installed().perkUnlocked) hook(perk_inGameName);
}

void PlayerPerks_Info::Tell_Perk_it_is_Equipped(const std::string& name) {
  PerkClass cls = perkClassOf(name);
  if (!cls) return;
  if (Character* knight = PlayerKnight::instance())
    PlayerPerk::createPerkGO(cls, *knight);
  else
    engine::log::warning("PlayerPerks_Info: no knight to carry the perk " + name);
}

void PlayerPerks_Info::NotifyPerk_Unequpped(const std::string& name) {
  PerkClass cls = perkClassOf(name);
  if (!cls) return;
  // Removes one object per call, so a perk held in both slots, which gets two objects at the
  // start, needs the two calls that tellEquippedPerks_toStop makes.
  if (Character* knight = PlayerKnight::instance()) PlayerPerk::destroyPerkGO(cls, *knight);
}

void PlayerPerks_Info::tellEquippedPerks_toStart() {
  // Moving the member out gives this loop a list of its own: a nested call finds the member
  // without this storage and cannot overwrite the names being walked. The storage goes back at the
  // end for reuse.
  std::vector<std::optional<std::string>> names = std::move(_equippedCopy);
  for (const auto& slot : copyEquippedInto(names))
    if (PlayerPerks_Savable::isValid_forPlayer(slot)) Tell_Perk_it_is_Equipped(*slot);
  _equippedCopy = std::move(names);
}

void PlayerPerks_Info::tellEquippedPerks_toStop() {
  // Moved out for the same reason as in tellEquippedPerks_toStart, since destroying perks may also
  // lead back here.
  std::vector<std::optional<std::string>> names = std::move(_equippedCopy);
  for (const auto& slot : copyEquippedInto(names))
    if (PlayerPerks_Savable::isValid_forPlayer(slot)) NotifyPerk_Unequpped(*slot);
  _equippedCopy = std::move(names);
}

void PlayerPerks_Info::OnInit_DuringAwake() {
  _sceneHooks.subscribeToSceneBegin();
  copyEquippedInto(_equippedCopy);  // (its storage made with the scene, not when the scene begins)
}

void PlayerPerks_Info::OnSceneBegins(bool sceneWasRestarted) {
  // A restart in place has not passed through onBefore_loadNextScene, and createPerkGO does not
  // look for an existing object, so without this stop each equipped perk would be doubled.
  if (sceneWasRestarted) tellEquippedPerks_toStop();
  tellEquippedPerks_toStart();
  // Subscribes at each scene begin, so that onBefore_loadNextScene is tied to the load screen
  // current at that time.
  _sceneHooks.subscribeToCurrentLoadScreen();
}

void PlayerPerks_Info::onBefore_loadNextScene() { tellEquippedPerks_toStop(); }

}  // namespace hw

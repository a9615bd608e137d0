// PlayerAbils_Info: the holder of the abilities record ("pablsvb.dat", tutorial copy
// "bctcpablsvb.dat"): eight equipped slots, the unlocked abilities and an upgrade level per
// ability, by in-game name. It equips, unlocks and upgrades, and tells the equipped abilities that
// they are equipped when a scene with the knight begins and unequipped just before the next scene
// loads (a restart in place tells unequipped, then equipped).
//
// Rules: a holder subscribes once to the scene-begin event and to the current load screen, and
// unsubscribes from both when it is destroyed (a holder replaced by the tutorial swap stops
// reacting). Slot indices outside 0..7 are refused with a log line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/progression/PlayerAbilUpgrades.h"
#include "game/progression/PlayerAbil_Savable.h"
#include "game/progression/SavablePlayerInfo.h"
#include "game/progression/SceneEventHooks.h"

namespace hw {

class PlayerAbils_Info : public SavablePlayerInfo<PlayerAbil_Savable> {
 public:
  static constexpr const char* kFileName = "pablsvb.dat";

  PlayerAbils_Info() : PlayerAbils_Info(kFileName, false) {}
  PlayerAbils_Info(std::string fileName_withExtension, bool deleteFile_ifExists);

  bool isUnlocked(const std::string& abil_inGameName);
  bool isEquipped(const std::string& abil_inGameName);
  /// The eight slots in slot order, empty slots included.
  std::vector<std::optional<std::string>> get_equipped_inGameNames_copy();
  /// The same slots read in place (until the record next changes): a reader makes no copy.
  const std::vector<std::optional<std::string>>& equipped_inGameNames();
  /// The ability's progress entry; null when it has none (a missing entry counts as index -1).
  const AbilProgress_Data* abilName_to_abilProgressData(const std::string& abil_inGameName);

  /// Puts an unlocked ability into slot `ix`; a locked one only logs the error line.
  void EquipAbility_ontoIndex(const std::string& abilToEquip_inGameName, int ix);
  /// Adds the name to the unlocked abilities and marks the record dirty.
  void Unlock_Abil_ifNeeded(const std::string& abil_inGameName);
  /// Unlocks the ability and raises its highest bought stage by one.
  void Increase_abilUpgrade_MaxIx(const std::string& abil_inGameName);
  /// Development aid: every owned ability at least at the stage (held to its last stage).
  void forceUpgrades_atLeastNum(int minUpgradeStage_0based, bool isSave);

  void Tell_Ability_it_is_Equipped(const std::string& name);
  void tell_Ability_is_is_Unequipped(const std::string& name);
  void tellEquippedAbils_they_equipped();
  void tellEquippedAbils_they_unEquipped();

  void OnSceneBegins(bool sceneWasRestarted);
  void onBefore_loadNextScene();

  /// The upgrade stages, built by each holder.
  PlayerAbilUpgrades _abilUpgrades;

 protected:
  void OnInit_DuringAwake() override;

 private:
  SceneEventHooks _sceneHooks;
  /// The equipped names copied for the calls that tell them (a call may change the record): the
  /// storage is kept for the next time (a call made from inside one copies into storage of its own).
  std::vector<std::optional<std::string>> _equippedCopy;
  std::vector<std::optional<std::string>>& copyEquippedInto(std::vector<std::optional<std::string>>& out);
};

}  // namespace hw

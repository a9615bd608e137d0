// PlayerPerks_Info: the holder of the perks record ("pprkssvb.dat", tutorial copy
// "bctpprkssvb.dat"): two equipped slots and the unlocked perks, by in-game name. While a scene
// with the knight runs, the knight carries one perk object per equipped perk: made when the scene
// begins, destroyed just before the next scene loads, remade on a restart in place, and swapped
// at once when a slot changes.
//
// Rules: as the abilities holder, it subscribes once to the scene-begin event and to the current
// load screen and leaves both when destroyed. Slot indices outside 0..1 are refused with a log line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/progression/PlayerPerks_Savable.h"
#include "game/progression/SavablePlayerInfo.h"
#include "game/progression/SceneEventHooks.h"

namespace hw {

class PlayerPerks_Info : public SavablePlayerInfo<PlayerPerks_Savable> {
 public:
  static constexpr const char* kFileName = "pprkssvb.dat";

  PlayerPerks_Info() : PlayerPerks_Info(kFileName, false) {}
  PlayerPerks_Info(std::string fileName_withExtension, bool deleteFile_ifExists);

  bool isUnlocked(const std::string& perk_inGameName);
  bool isEquipped(const std::string& perk_inGameName);
  /// The two slots, empty slots included.
  std::vector<std::optional<std::string>> get_equipped_inGameNames_copy();
  /// The same slots read in place (until the record next changes): a reader makes no copy.
  const std::vector<std::optional<std::string>>& equipped_inGameNames();

  /// "" or none clears the slot; any other name must be unlocked (else only the error line).
  void EquipPerk_ontoIndex(const std::optional<std::string>& perkToEquip_inGameName, int ix);
  /// Adds the name to the unlocked perks and marks the record dirty.
  void Unlock_Perk_ifNeeded(const std::string& perk_inGameName);

  void Tell_Perk_it_is_Equipped(const std::string& name);
  void NotifyPerk_Unequpped(const std::string& name);
  void tellEquippedPerks_toStart();
  void tellEquippedPerks_toStop();

  void OnSceneBegins(bool sceneWasRestarted);
  void onBefore_loadNextScene();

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

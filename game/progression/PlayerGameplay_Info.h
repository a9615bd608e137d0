// PlayerGameplay_Info: the holder of the saved gold ("pgsinf.dat") and of the unsaved gold earned
// in the current scene. Scene gold reaches the saved amount through save_SceneGold_toDisk; shop
// purchases change the saved amount directly. Neither amount is clamped: callers check prices.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "game/progression/PlayerGameplay_Savable.h"
#include "game/progression/SavablePlayerInfo.h"

namespace hw {

class PlayerGameplay_Info : public SavablePlayerInfo<PlayerGameplay_Savable> {
 public:
  static constexpr const char* kFileName = "pgsinf.dat";

  PlayerGameplay_Info() : SavablePlayerInfo(kFileName) {}
  PlayerGameplay_Info(std::string fileName_withExtension, bool deleteFile_ifExists)
      : SavablePlayerInfo(std::move(fileName_withExtension), deleteFile_ifExists) {}

  int32_t _sceneGold() const { return _sceneGold_; }
  void _sceneGold(int32_t gold) { _sceneGold_ = gold; }
  /// The saved gold.
  int32_t _goldFromDisk();

  /// Adds to the unsaved scene amount (either sign); writes nothing.
  void plusSceneGold_dontSaveYet(int32_t positiveNegative_gold) {
    _sceneGold_ = saturatingAdd(_sceneGold_, positiveNegative_gold);
  }
  /// Moves the scene amount into the saved gold and marks the record dirty.
  void save_SceneGold_toDisk();
  /// Adds to the saved gold (negative to spend); marks the record dirty when `shouldResave`.
  void plusGold_directlyToSavable(int32_t numGold, bool shouldResave);
  void Mark_saveEntireInfo_toDisk() { markDirty(); }

  /// a + b held at the 32-bit limits, so a huge amount never turns the sign of the player's gold.
  static int32_t saturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
  }

 protected:
  void OnInit_NextFrameAfterAwake() override { _sceneGold_ = 0; }

 private:
  int32_t _sceneGold_ = 0;
};

}  // namespace hw

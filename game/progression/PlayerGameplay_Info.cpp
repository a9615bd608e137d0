/*
 * Moves gold earned in the scene, or gold given directly, into the saved record through saturating
 * addition.
 */
#include "game/progression/PlayerGameplay_Info.h"

namespace hw {

int32_t PlayerGameplay_Info::_goldFromDisk() { return record()._gold; }

void PlayerGameplay_Info::save_SceneGold_toDisk() {
  PlayerGameplay_Savable& saved = record();
  saved._gold = saturatingAdd(saved._gold, _sceneGold_);
  // Zeroing the scene amount keeps a second call from adding the same gold again.
  _sceneGold_ = 0;
  markDirty();
}

void PlayerGameplay_Info::plusGold_directlyToSavable(int32_t numGold, bool shouldResave) {
  PlayerGameplay_Savable& saved = record();
  saved._gold = saturatingAdd(saved._gold, numGold);
  if (shouldResave) markDirty();
}

}  // namespace hw

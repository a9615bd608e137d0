/*
 * Without a camera shaker in the scene the ability skips the shake and still schedules its own
 * end.
 */
#include "game/player/PlayerTestAbility.h"

#include "game/player/PlayerCamera_Shaker.h"

namespace hw {

void PlayerTestAbility::OnAbility_Ready() {
  if (PlayerCamera_Shaker* s = PlayerCamera_Shaker::instance()) s->Shake(PlayerCamera_Shaker::Amount::little);
  AutoKillAfter(kLifetime);
}

void PlayerTestAbility::OnSceneRestart() { KillAbility(0, true); }

}  // namespace hw

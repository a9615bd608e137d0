// PlayerTestAbility: the knight's practice ability, the packaged catalogue's test row ("Practice
// Swing"), fired from the action buttons while the real abilities are not there. It touches
// nobody: it shakes the gameplay camera a little as it is born and ends 0.4 s later; a scene
// restart ends it at once. Its row is marked for testing, so the shop and the rewards never offer it.
#pragma once

#include "game/combat/abilities/AbilityInstantiator.h"

namespace hw {

class PlayerTestAbility : public PlayerCharacterAbility {
 public:
  static constexpr float kLifetime = 0.4f;  ///< seconds: about one swing of the knight's arm

 protected:
  void OnAbility_Ready() override;
  void OnSceneRestart() override;
};

}  // namespace hw

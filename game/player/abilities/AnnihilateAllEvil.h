// AnnihilateAllEvil: kills every monster within 20 m of the knight's chest at its next frame step
// (a change of −100000000 that no shield takes, with no aggro, armour or coefficients). It ends once
// those monsters are served, dead or gone (0.5 s after its birth at the earliest).
// PowerLeap: has no effect; it ends 1 s after its birth.
#pragma once

#include <optional>
#include <vector>

#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

class AnnihilateAllEvil : public CharacterAbility {
 public:
  static constexpr float kRadius = 20.0f;
  static constexpr float kChange = -100000000.0f;
  static constexpr float kSafetyMaxAge = 10.0f;

  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
};

class PowerLeap : public PlayerCharacterAbility {
 public:
  static constexpr float kLifetime = 1.0f;
  void OnAbility_Ready() override { AutoKillAfter(kLifetime); }
  void OnSceneRestart() override {
    stopAllSequences();
    KillAbility(0, true);
  }
};

}  // namespace hw

// The stump's melee scratch (from level 2), spawned at its chest bone: one tick on the target at
// birth, a hit of "_dealtDmg" when the target is then within "_abilRange" of the pivot. Ends 5 s
// after birth, or from 2.5 s on once the target is dying or gone.
#pragma once

#include <optional>
#include <vector>

#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

class BranchScratch : public CharacterAbility {
 public:
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

 private:
  float _dmg = 0.0f;
  float _abilRange = 0.0f;
};

}  // namespace hw

// The toad's two abilities, spawned at its mouth.
// - LashOut: one lash on the target at birth when its chest is within "_range" of the mouth.
// - DeterringGrowl: every knight and villager within "_range" of the mouth takes "_dealtDmg" once;
//   every other toad within "_range" of the growling toad deals (100 + "_dmgIncrease_pcnt") / 100
//   of its damage for "_dmgIncrease_dur" s (one record per growl, each with its own expiry); every
//   monster in range, the growling toad included, shows the empower effect.
#pragma once

#include <optional>
#include <vector>

#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

class LashOut : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

 private:
  mfx::TemplateRef _vfx;
  float _dmg = 0.0f;
  float _range = 0.0f;
};

class DeterringGrowl : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void AbilityUpdate() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void attack_positiveChars();
  void empower_nearbyToads();

  float dmgIncrease() const { return _dmgIncrease_pcnt; }

 private:
  void empowerEffect_above(Character& c);

  float _dealtDmg = 0.0f;
  float _dmgIncrease_pcnt = 0.0f;
  float _dmgIncrease_dur = 0.0f;
  float _range = 0.0f;
  mfx::TemplateRef _main_VfxPrefab;
  engine::Handle<engine::GameObject> _main_VfxInstance;
  mfx::TemplateRef _empowerMonsters_vfxPrefab;
};

}  // namespace hw

// The spear orc's three abilities, spawned at its right-palm grip.
// - LuckyJab: one jab on the target at birth within "_abilRange" of the orc; a draw of 0..100 at
//   most "_pcntChance" makes it "_pcntIntendedDmg" percent of "_damagePcnt".
// - DetainingPoke: every knight within 5 m of the orc gets its haste multiplied by
//   max(0, 1 - "_hastePcntReduce" / 100) for "_penaltySec" s (replacing any earlier poke's); a
//   target within reach that is not the knight takes `_dealtDmg`. Ends 3 s after birth.
// - Autosuggestion: the orc's haste is multiplied by 1 + "_hasteBoost" / 100 for
//   "_hasteBoostDuration" s (replacing an earlier boost); the ability lives as long.
#pragma once

#include <optional>
#include <vector>

#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

class LuckyJab : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void make_vfx();

  float dealtDmg() const { return _dealtDmg; }

 private:
  mfx::TemplateRef _hitVfx_prefab;
  engine::Handle<engine::GameObject> _hitVfx_instance;
  float _dealtDmg = 0.0f;
  float _abilRange = 0.0f;
  float _pcntChance = 0.0f;
  float _pcntIntendedDmg = 100.0f;
};

class DetainingPoke : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void make_vfx();

  float hastePcntChange() const { return _hastePcntChange; }
  static constexpr float kKnightRadius = 5.0f;

 private:
  mfx::TemplateRef _hitVfx_prefab;
  engine::Handle<engine::GameObject> _hitVfx_instance;
  /// Template value: the health change of a victim that is not the knight.
  float _dealtDmg = -20.0f;
  float _abilRange = 0.0f;
  float _hastePcntChange = 1.0f;
  float _penaltySec = 0.0f;
};

class Autosuggestion : public CharacterAbility {
 public:
  void OnAbility_Ready() override;
  void OnSceneRestart() override;
};

/// The hit effect of a jab or poke: 1.5 m ahead of the pivot along the owner's forward, scale 0.3,
/// its right axis along that forward, emission off and destroyed after 2 s.
engine::GameObject* spearHitEffect(CharacterAbility& a, const mfx::TemplateRef& prefab);

}  // namespace hw

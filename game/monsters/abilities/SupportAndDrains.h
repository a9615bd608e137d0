// Support of other monsters and drains, which no kind's rules name.
// - CorruptFeeding: heals by `healPercent` (an amount) the most wounded monster within
//   `searchRange` of its pivot (lowest health fraction, the first found on a tie), once.
// - HorrorWardship: gives the most wounded monster there a shield of `absorbPercentage` against
//   damage for `lastingTime` s.
// - Leech: takes `lifesteal_percent` from every knight and villager within `range` of its pivot
//   and gives the caster the same amount once.
// - DryingTorpor: for "_gainDur" s every whole metre its target walks becomes
//   "_healAbsorb_eachTime" of shield (negative: against healing), which lasts until
//   "_removeAfterDur" s after the cast, when the ability ends.
// Their changes reach the target unchanged (absorb shields may take them). Every shield they place
// is keyed by the ability and removed when it is destroyed, so HorrorWardship lives as long as its
// shield. Abilities that would never end do end: a Leech at the safety age, a DryingTorpor without
// a target at once and, once its target is gone, at "_removeAfterDur".
#pragma once

#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/abilities/ObjectIdSmallSet.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

/// The most wounded of the characters (lowest health fraction; the first on a tie); null for none.
Character* support_mostWounded(std::span<Character* const> characters);

class CorruptFeeding : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

  mfx::TemplateRef _vfx_prefab;
  float searchRange = 5.0f;
  float healPercent = 15.0f;
  bool includeOwnerInSearch = false;
};

class HorrorWardship : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  Character* warded() const { return _warded.get(); }

  mfx::TemplateRef _vfx_prefab;
  float lastingTime = 8.0f;
  float searchRange = 5.0f;
  bool includeOwnerInSearch = false;
  float absorbPercentage = 50.0f;

 protected:
  void OnDestroy_callback() override;

 private:
  void removeShield();
  engine::Handle<Character> _warded;
};

class Leech : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

  mfx::TemplateRef _vfx_effect;
  mfx::TemplateRef _vfx_effectHitTarget;
  float range = 5.0f;
  float lifesteal_percent = 5.0f;

 private:
  ObjectIdSmallSet _served;
};

class DryingTorpor : public CharacterAbility {
 public:
  void OnAbility_Ready() override;
  void AbilityUpdate() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  int32_t stepsToApply() const { return _numToApply; }

  /// The step rule: whole steps in the distance from `prevPos` to `now` (when it exceeds
  /// `threshold`), and the new `prevPos` carrying the unfinished part of a step.
  static int32_t countSteps(glm::vec3& prevPos, glm::vec3 now, float threshold);

 protected:
  void OnDestroy_callback() override;

 private:
  void removeShield();
  float _abilBirthTime = 0.0f;
  engine::Handle<Character> _targ;
  float _threshold = 1.0f;
  glm::vec3 _prevPos{0.0f};
  int32_t _numToApply = 0;
  float _gainDur = 0.0f;
  float _removeAfterDur = 0.0f;
  float _healAbsorb_eachTime = 0.0f;
  bool _shielded = false;
};

}  // namespace hw

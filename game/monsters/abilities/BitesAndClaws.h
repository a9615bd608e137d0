// Close-range abilities no kind's rules name.
// - Bite: hits once each knight and villager within `_dmgRadius` of the caster's chest (those in
//   front of it only, with `hasToFaceVictimToHit`), `percent_dmg` (x `percent_mult` on a bleeding
//   victim; no class counts as bleeding yet); ends once every victim was hit, is dying or is gone.
// - InfectedBite: hits the knight and villagers around the caster at once (`percent_dmg`) and then
//   every `damageDelay` s (`percentDamagePerDelay`) for `lastingTime` s.
// - ClawPunch: one hit of `damage` on the target at birth; ends at 1 s.
// - TrainingBite: hits nothing; ends at 1 s.
// Their changes reach the target unchanged (absorb shields may take them).
// Facing test: with d the unit vector from the caster's chest to the victim's and f the caster's
// forward, the victim passes when dot(d, f) > |facingTolerance - 1|.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/AbilityFilters.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/abilities/ObjectIdSmallSet.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

/// The facing test of the bites (see the file comment).
bool bite_facesVictim(glm::vec3 casterChest, glm::vec3 casterForward, glm::vec3 victimChest, float facingTolerance);

class Bite : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

  mfx::TemplateRef _clawEff;
  mfx::TemplateRef _bloodEff;
  bool hasToFaceVictimToHit = false;
  float facingTolerance = 1.0f;
  float _dmgRadius = 1.0f;
  float percent_dmg = -10.0f;
  float percent_mult = 1.5f;
  float biteEffectScale = 1.0f;
  float glitterEffectScale = 1.0f;
  AbilityFilters filter;
};

class InfectedBite : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

  mfx::TemplateRef _clawEff;
  mfx::TemplateRef _bloodEff;
  mfx::TemplateRef _dmgOverTimeEff;
  float _dmgRadius = 1.0f;
  float lastingTime = 4.0f;
  float damageDelay = 1.0f;
  bool hasToFaceVictimToHit = false;
  float facingTolerance = 1.0f;
  float percent_dmg = -10.0f;
  float percentDamagePerDelay = -8.0f;

 private:
  engine::Sequence lifetime();
  ObjectIdSmallSet victimsAlreadyAdded;
};

class ClawPunch : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

  float damage = -2.0f;

 private:
  bool _punched = false;
};

class TrainingBite : public CharacterAbility {
 public:
  void OnAbility_Ready() override;
  void OnSceneRestart() override;

 private:
  engine::Sequence lifetime();
};

}  // namespace hw

// Two area abilities against the knight and the villagers; their numbers are template fields.
// - DespairZone: a zone of mud ("range" m) on the ground below the target at birth (the aimed spot
//   without one) for "aliveTimeSeconds": whoever walks in takes "percent_dmg" and has
//   "slowDownPercent" added to its movement speed while inside; walking out gives the blow back
//   as a heal and takes the speed change away. When the zone's time is up the speed change leaves
//   everybody, and the ability ends "delayKill_waitVfx" s later; its destruction also takes away
//   any speed change still held, and the zone effect.
// - DespairAura: a sphere on the ground below the target at birth, growing from "startRadius" at
//   "expandSpeed" m/s for "lifeTimeSeconds"; each knight or villager it reaches takes "percent_dmg"
//   once. Without a target it ends at once.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/sequence.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/AbilCharSets.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

class DespairZone : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  engine::GameObject* zoneInstance() const { return despairZoneInstance.get(); }
  glm::vec3 zoneCenter() const { return _center; }
  const CharSet& insideZone() const { return playersInsideZone; }

  mfx::TemplateRef DespairZoneVFX;
  engine::Handle<engine::GameObject> MudParentVFX;
  float delayKill_waitVfx = 2.0f;
  float slowDownPercent = 200.0f;
  float aliveTimeSeconds = 10.0f;
  float range = 4.0f;
  float percent_dmg = -35.0f;
  float scaleMultiplier = 0.15f;
  float effectMultiplier = 1.3f;

 private:
  static engine::Sequence zoneSequence(DespairZone* self);
  void zonePass();
  void removeSpeedChange(Character& c);

  engine::Handle<engine::GameObject> despairZoneInstance;
  glm::vec3 _center{0.0f};
  CharSet playersInsideZone, playersEnteredZone, playersQuitZone;
  /// Who carries this zone's speed change now (so that the destruction takes every one away).
  CharSet _speedChanged;
  FoundCharacters _found;
};

class DespairAura : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  float radius() const { return _radius; }
  glm::vec3 center() const { return _center; }

  mfx::TemplateRef sphereVFX;
  mfx::TemplateRef hitFX;
  float startRadius = 1.0f;
  float expandSpeed = 2.0f;
  float lifeTimeSeconds = 3.0f;
  float percent_dmg = -10.0f;
  float scaleDevider = 1.3235f;

 private:
  static engine::Sequence auraSequence(DespairAura* self);
  void fadeSphere();

  engine::Handle<engine::GameObject> sphereInstance;
  glm::vec3 _center{0.0f};
  float _radius = 0.0f;
  FoundCharacters _found;
};

}  // namespace hw

// Spits of the monsters; their numbers are template fields.
// - Lobbed spits (PoisonSpittle, SolarSpittle, CatalystSpit): a glob climbs toward a lead point 5
//   above its aim, is dragged down onto the aim along a bent path (SpitFlight) and bursts on the
//   first knight or villager it touches or at the aim. Poison: "percent_dmg" to everybody in the
//   burst. Solar: the same, or with nobody caught a puddle healing "percent_heal" every
//   "healIntervalSeconds" for "puddleLifeTimeSeconds". Catalyst: everybody in the burst takes
//   "magicDamageMultiplier" times the magical damage that reaches it through the usual adjustment
//   for "lastingTime" s (the coefficients expire by themselves).
// - ParalysisGlew: a glue ball hopping in arcs from victim to victim (at most "numJumps", within
//   "maxRange", for "abilityLifeTimeSeconds"), marking each; it changes no stat.
// - BorealSpittle: a spit whose flight nothing starts; it ends at the safety age.
// - HarmlessSlobber: a slobber object at the pivot for 10 s (removed with the ability).
// The flying globs and the slobber are removed when their ability ends early.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/AbilCharSets.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

/// One lobbed flight: the glob's position and its lead offset.
struct SpitFlight {
  glm::vec3 pos{0.0f};
  glm::vec3 velocity{0, 5, 0};
  /// One step of `dt` at `speed` toward `aim`; true while the glob is still short of it.
  bool Move(glm::vec3 aim, float speed, float dt);
};

/// What the three lobbed spits share: the flight, the contact test and their globs.
class LobbedSpit_Abil : public CharacterAbility {
 public:
  void OnSceneRestart() override;
  glm::vec3 globPosition() const { return _flight.pos; }
  glm::vec3 aimPoint() const { return _aim; }
  engine::GameObject* glob() const { return _glob.get(); }

 protected:
  /// The glob made, the flight started from the pivot toward `aim`.
  void launch(const mfx::TemplateRef& globTemplate, const char* name, glm::vec3 aim);
  /// The timed sequence: steps until contact or arrival, then `burst()`.
  static engine::Sequence AbilityUpdate_crtn(LobbedSpit_Abil* self);
  virtual float speed() const = 0;
  virtual float contactRadius() const = 0;
  virtual uint32_t contactMask() const = 0;
  virtual void afterStep(float /*dt*/) {}
  /// The burst at the glob's position; a sequence of its own, awaited by the flight.
  virtual engine::Sequence burst() = 0;

  SpitFlight _flight;
  glm::vec3 _aim{0.0f};
  engine::Handle<engine::GameObject> _glob;
  FoundCharacters _found;
};

class PoisonSpittle : public LobbedSpit_Abil {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;

  mfx::TemplateRef _vfx_prefab, _vfx_splash;
  float percent_dmg = -20.0f;
  float splashRadius = 1.5f;
  float flyingSpeed = 5.0f;
  float spitRadiusUnits = 0.2f;

 protected:
  float speed() const override { return flyingSpeed; }
  float contactRadius() const override { return spitRadiusUnits; }
  uint32_t contactMask() const override;
  engine::Sequence burst() override;

 private:
  engine::Handle<engine::GameObject> _vfx_splash_instance;
};

class SolarSpittle : public LobbedSpit_Abil {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;

  mfx::TemplateRef lightEffect, splashEffect, splashPuddleEffect, puddleEffect;
  float splashRadius = 1.5f;
  float puddleRadius = 1.5f;
  float flyingSpeed = 8.0f;
  float puddleLifeTimeSeconds = 5.0f;
  float percent_dmg = -20.0f;
  float percent_heal = 5.0f;
  float healIntervalSeconds = 0.5f;
  float clotRadius = 0.2f;
  float puddleSizeDevider = 5.96f;

 protected:
  float speed() const override { return flyingSpeed; }
  float contactRadius() const override { return clotRadius; }
  uint32_t contactMask() const override;
  engine::Sequence burst() override;

 private:
  engine::Handle<engine::GameObject> puddleInstance;
  CharSet damageChars, healChars;
};

class CatalystSpit : public LobbedSpit_Abil {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnAbilityDestroy() override;
  void AmplifyMagicDmgTaken(Character& c);

  mfx::TemplateRef stickingEffectPrefab, explosionPrefab, projectilePrefab;
  float abilityRadius = 2.5f;
  float magicDamageMultiplier = 2.0f;
  float lastingTime = 4.0f;
  float flyingSpeed = 3.0f;
  float rotateSpeed = 10.0f;
  float clotRadius = 0.2f;

 protected:
  float speed() const override { return flyingSpeed; }
  float contactRadius() const override { return clotRadius; }
  uint32_t contactMask() const override;
  void afterStep(float dt) override;
  engine::Sequence burst() override;
};

class ParalysisGlew : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  /// The hop's arc factor: 0 at the start, 1 halfway (horizontally), 0 at the victim; 0 when the
  /// start lies straight above or below the aim (no horizontal way to go). Never NaN.
  static float arcFactor(glm::vec3 start, glm::vec3 ball, glm::vec3 aim);
  /// The next victim: the nearest chest (to the current start point) among the knights and
  /// villagers within maxRange of the pivot not reached yet; null when none.
  Character* ClosestCharacter();
  glm::vec3 ballPosition() const { return _ballPosition; }
  size_t reached() const { return targetedChars.size(); }

  mfx::TemplateRef ballEffect, victimEffect;
  float abilityLifeTimeSeconds = 4.0f;
  float stunsVictimForSeconds = 2.0f;
  float percent_dmg = -20.0f;
  float flyingSpeed = 5.0f;
  float archHeight = 5.0f;
  float maxRange = 8.0f;
  int32_t numJumps = 3;

 private:
  static engine::Sequence AbilityUpdate_crtn(ParalysisGlew* self);
  void removeBall();

  engine::Handle<engine::GameObject> ballInstance;
  glm::vec3 _aimedSpot{0.0f}, _startPos{0.0f}, _ballPosition{0.0f};
  CharSet targetedChars, trashCan;
  engine::Handle<Character> closestTarget;
  FoundCharacters _found;
};

class BorealSpittle_projectile : public engine::Component {};
class HarmlessSlobber_projectile : public engine::Component {};

class BorealSpittle : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  mfx::TemplateRef projectilePrefab;

 private:
  engine::Handle<Character> targetCharacter;
  // Where the spittle set off and how long it has flown: kept with the projectile's state, read by
  // nothing in the flight as it stands.
  [[maybe_unused]] glm::vec3 start_worldPos{0.0f};
  engine::Handle<engine::GameObject> trail, projectile_instance;
  [[maybe_unused]] float existedFor = 0.0f;
};

class HarmlessSlobber : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  /// Glues the ability around the slobber (nothing calls it in code; a template may bind it).
  void ProjectileCollided(engine::Object* obj);

  HarmlessSlobber_projectile* projectileInstance() const { return _projectileInstance.get(); }
  engine::SequenceHandle watch() const { return _watch; }

  mfx::TemplateRef _projectilePrefab;
  float _projectileAreaRadius = 2.0f;

 private:
  static engine::Sequence UpdateRoutine(engine::Handle<HarmlessSlobber> self);

  engine::Handle<HarmlessSlobber_projectile> _projectileInstance;
  engine::SequenceHandle _watch;
  FoundCharacters _found;
};

}  // namespace hw

// The magic bog and the incineration that sets its oil alight; their numbers are template fields.
// - MagicBog: a cracked patch ("range" m) at the aimed spot for "effectLifeTimeSeconds". The knights
//   and villagers on it when it opens take "percent_dmg", carry an OilSoak mark for
//   "oilSoakLifeTimeSeconds" and take "fireDamageMultiplayer" times every negative health change
//   that reaches them through the usual adjustment, from abilities of any kind, until the bog is
//   gone. Whoever stands on it has "slowDown_percent" added to its movement speed (the stat stops at
//   0) and gets it back on stepping off. At its end the slows leave, the crack stops emitting and the
//   bog is destroyed 2 s later, which removes its coefficients, the slows still held and its soaks.
// - Incinerate: the oil-soaked knights and villagers within "hitRange" of the caster burn (every
//   caught one with "considerEveryoneHasOilSoak"): "percent_damage" every "percent_damage_delay" s
//   until the ability is "effectLifeTimeSeconds" old, and each drags a burning trail; whoever else
//   stands in the last "trail_duration" s of a trail takes "trail_damage" per trail test. A
//   character's own trail never hurts it. Caught characters gone before their first tick are let go.
// Both hand their health changes on unchanged (no armour, coefficients or history).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/core/sequence.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/AbilCharSets.h"
#include "game/monsters/abilities/InertAbilities.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace engine::physics {
class Collider;
}

namespace hw {

class MagicBog : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  /// Soaks one character: a new OilSoak glued onto it, kept in the bog's list.
  OilSoak* apply_OilSoak(Character& target);
  engine::GameObject* crack() const { return _crack.get(); }
  glm::vec3 center() const { return _center; }
  const CharSet& slowedDownVictims() const { return _slowedDownVictims; }
  size_t liveOilSoaks() const;

  mfx::TemplateRef OilSoakPrefab;
  mfx::TemplateRef groudCrackVFX;
  mfx::TemplateRef fireDamageVFX;
  float slowDown_percent = -50.0f;
  float effectLifeTimeSeconds = 10.0f;
  float oilSoakLifeTimeSeconds = 8.0f;
  float fireDamageMultiplayer = 2.0f;
  float range = 5.0f;
  float percent_dmg = -40.0f;
  float scaleDevider = 1.625f;

 private:
  static engine::Sequence AbilityUpdate_crtn(MagicBog* self);
  /// The timed end of one soak, or (null soak) of the bog itself.
  static engine::Sequence CostumKillAbility(MagicBog* self, engine::Handle<CharacterAbility> soak, float time);
  void slowPass();
  void endSlow(Character& c);

  engine::Handle<engine::GameObject> _crack;
  glm::vec3 _center{0.0f};
  CharSet _slowedDownVictims;
  /// Who carries the bog's slow now (the recorded victims keep their place after the bog's end).
  CharSet _slowed;
  CharSet _trashCan;
  engine::SmallVector<engine::Handle<OilSoak>, 8> _oilSoakInstances;
  FoundCharacters _found;
};

class Incinerate : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

  /// One trail test: the characters inside the last segments of every burning character's trail
  /// (its own character excepted), each glued and added to the trail hits.
  void GlueToCharactersInsideTrail();
  size_t burningCount() const { return _affectedCharacters.size(); }
  bool isBurning(const Character* c) const { return _affectedCharacters.contains(c); }

  mfx::TemplateRef burnVFX;
  mfx::TemplateRef trailVFX;
  mfx::TemplateRef flameHitVFX;
  float hitRange = 3.0f;
  float effectLifeTimeSeconds = 4.0f;
  float percent_damage = -10.0f;
  float percent_damage_delay = 0.3f;
  float trail_damage = -5.0f;
  float trail_damage_delay = 0.3f;
  float trail_duration = 1.0f;
  float trail_width = 0.5f;
  float trail_height = 1.0f;
  float trailUpdateSeconds = 0.2f;
  bool considerEveryoneHasOilSoak = false;

  /// The points a trail keeps: the last second and some room (older ones drop out).
  static constexpr size_t kTrailPoints = 32;
  /// Burning characters with a trail (the knight and the villagers: never near it).
  static constexpr size_t kMaxTrails = 64;

 private:
  struct Trail {
    engine::Handle<engine::GameObject> object;
    engine::Handle<Character> owner;
    std::array<glm::vec3, kTrailPoints> points{};
    size_t count = 0;  ///< points recorded (the newest kTrailPoints kept)
    void add(glm::vec3 p);
    glm::vec3 at(size_t i) const;  ///< the i-th of the kept points, oldest first
    size_t kept() const { return count < kTrailPoints ? count : kTrailPoints; }
  };
  static engine::Sequence AbilityUpdate_crtn(Incinerate* self);

  CharSet _checkIfCanIncinerate, _affectedCharacters, _mainDamage, _secondaryDamage;
  engine::SmallVector<Trail, 4> _trails;
  std::array<engine::physics::Collider*, 64> _boxHits{};
  FoundCharacters _found;
};

}  // namespace hw

// Abilities that act on what stands around the caster, which no kind's rules name.
// - Frenzy: one strike per entry of `attackDelays` (the wait after it): each hits once the knight
//   and villagers within `_dmgRadius` of the caster's chest (`percent_dmg`); it ends once the last
//   strike's victims were all hit (a victim gone or dying before its hit no longer holds it).
// - AngryStomp: for about 1 s, `percent_dmg` in every frame to the knight and villagers within
//   `_radius` of the caster (its sweep has no direction: the overlap around the caster).
// - HeadButt: shows `useFX` at the aimed spot for 1 s and latches onto the first knight or
//   villager collider near the caster; it changes nothing.
// - InsecureSlap: `_damage` (positive heals) once to each of the `_numAffectedTargets` monsters
//   nearest the caster's chest, normally the caster itself.
// Their changes reach the target unchanged (absorb shields may take them). The stomp and butt
// effects run on the frame driver for their ability and end it; they stop, removing the effect,
// when the ability is gone or the scene restarts. A stomp or butt that finds nobody leaves the
// active abilities at once and its object lasts only as long as its effect.
// Damage given in every frame depends on the frame rate, as it was designed.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/LibraryFx.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

class Frenzy : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  size_t waitingVictims() const { return victims.size(); }

  mfx::TemplateRef ownerFX;
  mfx::TemplateRef hitFX;
  std::vector<float> attackDelays{0.5f, 0.7f, 1.0f};
  float _dmgRadius = 2.0f;
  float percent_dmg = -6.0f;

 private:
  engine::Sequence frenzy();
  engine::SmallVector<engine::Handle<Character>, 8> victims;
};

/// The effect of a stomp or butt on the frame driver: made, kept 1 s, removed, then the ability
/// killed; stopped with its effect removed when the ability goes first.
class DriverEffect {
 public:
  void begin(CharacterAbility& ability, const mfx::TemplateRef& effect, glm::vec3 at);
  void end(engine::World& world);
  engine::GameObject* effect() const { return _effect.get(); }
  static constexpr float kSeconds = 1.0f;

 private:
  static engine::Sequence run(engine::Handle<CharacterAbility> ability, engine::Handle<engine::GameObject> effect);
  engine::Handle<engine::GameObject> _effect;
  lib::DriverSequence _sequence;
};

class AngryStomp : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  const DriverEffect& stomp() const { return _stomp; }

  mfx::TemplateRef _mainEff;
  float _radius = 5.0f;
  float percent_dmg = -10.0f;

 protected:
  void OnDestroy_callback() override;

 private:
  DriverEffect _stomp;
};

class HeadButt : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  const DriverEffect& butt() const { return _butt; }

  mfx::TemplateRef useFX;
  float _radius = 1.0f;
  // Kept for the template; nothing reads them.
  mfx::TemplateRef holdWeakFX;
  float percent_dmg = -10.0f;
  float weakEnergyRegenTime = 4.0f;
  float energyRegenReduceFactor = 0.3f;

 protected:
  void OnDestroy_callback() override;

 private:
  DriverEffect _butt;
};

class InsecureSlap : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;

  int32_t _numAffectedTargets = 1;
  float _radius = 2.0f;
  float _damage = 2.0f;
  mfx::TemplateRef _vfx_prefab;
};

}  // namespace hw

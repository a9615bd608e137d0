// Three breaths on the knight and the villagers; their numbers are template fields.
// - LavaBreath, DoomBreath: a jet of fire "flameDistance" long and 2 x "flameRadius" wide (the
//   radius times "radiusMultipier" once ready) in front of the caster for "breathDurationSeconds",
//   turning with the caster. LavaBreath hits whoever is inside at each check, about every
//   "invervalHits" s; DoomBreath keeps whoever is inside glued with that tick interval (hit at once,
//   then on its schedule) and unglues whoever is not inside the jet, also one that left the search
//   sphere altogether.
// - StinkyBreath: a ring growing around the caster at "waveExpandSpeed" up to "waveRadius"; each
//   character it reaches loses "percent_dmg" once.
// All hand their health changes on unchanged.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/sequence.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/AbilCharSets.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

/// What the two jets share: the jet object, its shape and the inside-the-fire test.
class BreathJet_Abil : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  /// The inside-the-fire test in plan view: `chest` against a strip from `origin` along `forward`,
  /// `flameDistance` long and 2 x `flameRadius` wide (the height is ignored).
  static bool insideStrip(glm::vec3 origin, glm::vec3 forward, glm::vec3 chest, float flameRadius, float flameDistance);
  bool CharacterInsideFire(const Character& victim) const;
  engine::GameObject* jet() const { return breathInstance.get(); }

  mfx::TemplateRef breathEff;
  mfx::TemplateRef hitEffect;
  float flameDistance = 5.0f;
  float percent_dmg = -25.0f;
  float breathDurationSeconds = 3.0f;
  float radiusMultipier = 1.5f;
  float invervalHits = 0.5f;
  float scaleMultiplier = 0.24f;
  float flameRadius = 0.6f;

 protected:
  /// Widens the jet, places its object and starts `sequence`.
  void readyJet();
  /// The jet back at the pivot, facing the owner's forward.
  void followOwner();
  /// The candidates around the jet (dying ones skipped) into `_found`.
  void findCandidates();
  void showHit(const Character& c);
  /// The jet stops emitting and goes 3 s later (once).
  void fadeJet();
  glm::vec3 jetOrigin() const;
  glm::vec3 jetForward() const;
  float age() const;

  engine::Handle<engine::GameObject> breathInstance;
  FoundCharacters _found;
  glm::vec3 _forward{0, 0, 1};
};

class LavaBreath : public BreathJet_Abil {
 public:
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;

 private:
  static engine::Sequence AbilityUpdate_crtn(LavaBreath* self);
  engine::Handle<engine::Component> breathCollider;
  CharSet victims;
};

class DoomBreath : public BreathJet_Abil {
 public:
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;

 private:
  static engine::Sequence AbilityUpdate_crtn(DoomBreath* self);
  /// Who is glued now (so that whoever is not inside the jet any more is unglued).
  CharSet _glued;
};

class StinkyBreath : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;

  float radius() const { return _radius; }

  mfx::TemplateRef stinkyWaveEffect;
  float waveRadius = 5.0f;
  float waveExpandSpeed = 8.0f;
  float percent_dmg = -20.0f;
  float stunTimeSeconds = 1.0f;
  float sizeDevider = 11.83f;

 private:
  static engine::Sequence AbilityUpdate_crtn(StinkyBreath* self);

  engine::Handle<engine::GameObject> stinkyWaveInstance;
  glm::vec3 _center{0.0f};
  float _radius = 0.0f;
  CharSet _gluedChars;
  CharSet _trashCan;
  FoundCharacters _found;
};

}  // namespace hw

// Two strikes from above at the aimed spot; their numbers are template fields.
// - ArrowShower: "arrowCount" arrows, "arrowDelay" s apart, come down within "_abiRadius" of the
//   aim; each that reaches the ground (its HitsGround fires at height 0) glues the ability onto the
//   knights and villagers within "_dmgRadius" of where it landed, and the ability drains every glued
//   character by "percent_dmg" on every frame (so the damage depends on the frame rate, as given)
//   until it ends 20 s after the last arrow. The arrow sequence runs on the frame driver and stops
//   as soon as the ability is gone or no longer active (a restart).
// - PlanetCrash: a meteor falls on the aim; once it is gone, everybody within "dmgRange" of the
//   aim takes "percent_dmg" once; the ability ends 2 s later.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/sequence.h"
#include "engine/core/small_function.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/AbilCharSets.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

/// On a falling arrow: tells once when its object's world height reaches 0 or below.
class HitsGround : public engine::Component {
 public:
  using Landed = engine::SmallFunction<void(engine::Transform& arrow, glm::vec3 dest)>;
  bool called = false;
  glm::vec3 dest{0.0f};
  Landed OnGround;

  void UpdateMe();

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

class ArrowShower : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void ArrowHitGround(engine::Transform& arrow, glm::vec3 destination);

  /// The arrow sequence (hosted on the frame driver).
  engine::SequenceHandle arrowSequence() const { return _arrows; }
  int arrowsLanded() const { return _landed; }

  mfx::TemplateRef _mainEff;
  float _abiRadius = 1.0f;
  float _dmgRadius = 1.0f;
  float percent_dmg = -1.0f;
  int32_t arrowCount = 10;
  float arrowDelay = 0.1f;

 private:
  static engine::Sequence spawnEffects(engine::Handle<ArrowShower> self, glm::vec3 destination);

  engine::SequenceHandle _arrows;
  int _landed = 0;
  FoundCharacters _found;
};

class PlanetCrash : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void MeteorCollided();

  engine::GameObject* meteor() const { return instanceEffect.get(); }

  mfx::TemplateRef effect;
  float percent_dmg = -50.0f;
  float stunRange = 10.0f;
  float dmgRange = 5.0f;

 private:
  static engine::Sequence CheckExplosion(PlanetCrash* self);

  engine::Handle<engine::GameObject> instanceEffect;
  glm::vec3 aimedSpot{0.0f}, explosionPos{0.0f};
  CharSet applyDamage;
  FoundCharacters _found;
};

}  // namespace hw

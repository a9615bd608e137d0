// Effects on or near the villagers and the knight that change nothing, which no kind's rules name.
// - Turmoil: after 0.3 s, a dizzy mark on each villager within `range` of its pivot for
//   `durationSeconds` s (the marks follow the villagers).
// - InfectiousCough: a cough and then a cloud at the aimed spot for round(`lastingTime` /
//   `damageDelay`) steps of `damageDelay` s (a half to the even neighbour); the knight and villagers
//   within `_radius` of the caster are glued, with ticks of 0.
// - Fear and BegForHelp: short marks on the villagers within their radius of the pivot.
// The cough runs on the frame driver for its ability and ends it; it stops, removing the cloud,
// when the ability is gone or the scene restarts. A cough that finds nobody leaves the active
// abilities at once and its object lasts only as long as the cloud. The marks the abilities make
// end by their own timers (those the design left in the scene end with their stun or duration).
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/abilities/LibraryFx.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace engine::physics {
class Collider;
}

namespace hw {

class Turmoil : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  size_t dizzyMarks() const { return _marks.size(); }

  mfx::TemplateRef _vfx_effect;
  mfx::TemplateRef _vfx_dizzy;
  float durationSeconds = 3.0f;
  float range = 5.0f;
  float sizeDevider = 6.525f;

 private:
  engine::Sequence turmoil();
  void markVillagers();
  void removeMarks();
  struct Dizzy {
    engine::Handle<Character> villager;
    engine::Handle<engine::GameObject> mark;
  };
  engine::SmallVector<Dizzy, 8> _marks;
};

class InfectiousCough : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnAbilityDestroy() override;
  void OnSceneRestart() override;
  /// round(lastingTime / damageDelay), a half to the even neighbour; 0 for a delay of 0 or less.
  static int32_t steps(float lastingTime, float damageDelay);
  engine::GameObject* cloud() const { return holdInstance.get(); }
  size_t lastFound() const { return hit_array.size(); }

  mfx::TemplateRef _useEff;
  mfx::TemplateRef _cloudEff;
  float _radius = 2.0f;
  float lastingTime = 4.0f;
  float damageDelay = 1.0f;
  // Kept for the template; nothing reads them.
  mfx::TemplateRef _hitEff;
  float percent_dmg = -10.0f;
  float percentDamagePerSecond = -8.0f;

 protected:
  void OnDestroy_callback() override;

 private:
  static engine::Sequence cough(engine::Handle<InfectiousCough> ability, glm::vec3 at);
  void findAround();
  void endCough();
  engine::Handle<engine::GameObject> holdInstance;
  engine::Handle<engine::GameObject> _useInstance;
  std::vector<engine::Handle<engine::physics::Collider>> hit_array;
  lib::DriverSequence _cough;
};

class Fear : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnSceneRestart() override;

  mfx::TemplateRef hitVFX;
  mfx::TemplateRef hitVFX2;
  float radius = 5.0f;
  float stunTime = 3.0f;
};

class BegForHelp : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnSceneRestart() override;

  mfx::TemplateRef hitVFX;
  mfx::TemplateRef ownerVFX;
  float radius = 5.0f;
  float duration = 2.0f;
};

}  // namespace hw

// The stump's kernel throw, spawned at its chest bone. ThornKernelToss spreads "_numKernels" + 1
// points around the target at birth (within "_tossRadius_nearTarg", at least half of it apart, on
// the navigation graph), throws one ThornKernelToss_Kernel to each point after the first and ends
// at once. A kernel is a lobbed ability instance of its own (a copy of the throw's instance data):
// once landed it lies as a trap until "_kernelLifeDuration" s after the throw; the first knight,
// villager or monster that walks into it sets it off and takes "_kernelDamage" once (a monster
// "_dmgCoeff_ifMonster" percent of it). A tree stump sets a kernel off without being hurt; the
// spent kernel then lies inert until its lifetime ends.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/physics/trigger_listener.h"
#include "game/combat/abilities/StandardProjectile_Abil.h"
#include "game/monsters/abilities/MonsterAbilFx.h"

namespace hw {

class ThornKernelToss : public CharacterAbility {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void OnAbility_Ready() override;
  void OnSceneRestart() override;
  void CreateKernels();

  /// The landing points for a throw of `numKernels` around `center` (numKernels + 1 points; the
  /// first is not used): scattered within the radius, then spread apart on the navigation graph.
  static std::vector<glm::vec3> landingPoints(engine::World& world, glm::vec3 center, float radius, int numKernels);
  /// The same into `out` (numKernels + 1 points, at most out's size); the count written.
  static size_t landingPoints(engine::World& world, glm::vec3 center, float radius, int numKernels,
                              std::span<glm::vec3> out);
  static constexpr int kMaxKernels = 64;

 private:
  mfx::TemplateRef _kernelPrefab;
  float _tossRadius_nearTarg = 0.0f;
  int _numKernels = 0;
  float _kernelLifeDuration = 0.0f;
  float _kernelDamage = 0.0f;
  float _dmgCoeff_ifMonster = 1.0f;
};

class ThornKernelToss_Kernel : public StandardProjectile_Abil, public engine::physics::TriggerListener {
 public:
  void describeFields(engine::FieldVisitor& v) override;
  void Init(float dealtDmg_negative, float lifetime, float dmgCoeff_ifMonster, glm::vec3 destination,
            float approx_speedPerSec);
  void AbilityUpdate() override;
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override;
  void OnSceneRestart() override;
  void onTriggerEnter(engine::physics::Collider& other) override;
  void Destroy_LingerVfx_ifNeeded();

  bool wasConsumed() const { return _wasConsumed; }
  bool timeElapsed() const { return _timeElapsed; }
  float dealtDmg() const { return _dealtDmg_negative; }

 protected:
  void OnLanded() override;

 private:
  mfx::TemplateRef _flyTrail_prefab, _lingerVfx_prefab, _hurtVfx_prefab;
  engine::Handle<engine::GameObject> _lingerVfx_instance, _flyTrail_instance;
  float _birthTime = 0.0f;
  bool _wasConsumed = false;
  bool _timeElapsed = false;
  bool _initialised = false;
  float _kernelLifetime = 0.0f;
  float _dealtDmg_negative = 0.0f;
  float _dmgCoeff_ifMonster = 1.0f;
  bool _willDestroy_LingerVfx = false;
};

}  // namespace hw

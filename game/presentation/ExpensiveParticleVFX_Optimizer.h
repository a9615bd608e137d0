// ExpensiveParticleVFX_Optimizer: shares a particle budget among expensive effects standing close
// together. Each effect's systems get its weight's share of their authored maximum count (at
// least 2). Neighbours are found once, at the first update, by a sphere overlap on the layer
// "ScriptOptimizable-VFX"; later arrivals announce themselves, and a destroyed optimizer tells
// its neighbours, so the relation holds on both sides.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"

namespace engine {
class ParticleSystem;
}
namespace engine::physics {
class SphereCollider;
}  // namespace engine::physics

namespace hw {

class ExpensiveParticleVFX_Optimizer : public Monobehoover {
 public:
  std::vector<engine::Handle<engine::ParticleSystem>> my_ps;
  engine::Handle<engine::physics::SphereCollider> mySphereCol;
  float _cummulWeight = 1;

  float cummulWeight() const { return _cummulWeight; }
  void Meet_OtherOptimizer(ExpensiveParticleVFX_Optimizer* neighbor);
  void Forget_OtherOptimizer(ExpensiveParticleVFX_Optimizer* neighbor);
  void Optimize_own_particles();

  const std::vector<int>& originalMaxCounts() const { return myPs_toOriginalMaxCount; }
  size_t neighbourCount() const { return nearbyOptimizers.size(); }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  std::vector<int> myPs_toOriginalMaxCount;
  std::vector<engine::Handle<ExpensiveParticleVFX_Optimizer>> nearbyOptimizers;  // a set: no repeats
};

}  // namespace hw

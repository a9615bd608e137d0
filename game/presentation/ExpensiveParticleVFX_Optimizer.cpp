/*
 * Scales the particle limits of an effect by its weight among the optimizers around it.
 * Awake_callback records the authored limits, which must happen before any scaling since the
 * shares are computed from them. Start_FirstUpdate then finds neighbours and links both sides, and
 * a neighbour lost later is unlinked through Forget_OtherOptimizer. Each change to the links ends
 * in Optimize_own_particles, which works the limits out afresh.
 */
#include "game/presentation/ExpensiveParticleVFX_Optimizer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"

namespace hw {

void ExpensiveParticleVFX_Optimizer::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "my_ps", my_ps);
  engine::field(v, "mySphereCol", mySphereCol);
  engine::field(v, "_cummulWeight", _cummulWeight);
}

void ExpensiveParticleVFX_Optimizer::Awake_callback() {
  myPs_toOriginalMaxCount.clear();
  // An empty handle still adds an entry, 0, because the limits are matched to my_ps by index.
  for (const auto& h : my_ps) myPs_toOriginalMaxCount.push_back(h ? h->main.maxParticles : 0);
}

void ExpensiveParticleVFX_Optimizer::Start_FirstUpdate() {
  engine::physics::SphereCollider* sphere = mySphereCol.get();
  engine::physics::PhysicsWorld* physics = world().service<engine::physics::PhysicsWorld>();
  if (sphere && physics) {
    const uint32_t mask = engine::Layers::project().mask({"ScriptOptimizable-VFX"});
    for (engine::physics::Collider* c : physics->overlapSphere(transform().position(), sphere->radius, mask)) {
      auto* other = c->gameObject().getComponent<ExpensiveParticleVFX_Optimizer>();
      if (!other) {
        engine::log::warning("ExpensiveParticleVFX_Optimizer: collider on " + std::string(c->gameObject().name()) +
                             " lies on \"ScriptOptimizable-VFX\" without an optimizer; skipped");
        continue;
      }
      // The overlap can return this optimizer's own collider, which must not count as a neighbour.
      if (other == this) continue;
      engine::Handle<ExpensiveParticleVFX_Optimizer> h(other);
      // A neighbour listed twice would have its weight added twice, making this effect's share too
      // small.
      if (std::find(nearbyOptimizers.begin(), nearbyOptimizers.end(), h) == nearbyOptimizers.end())
        nearbyOptimizers.push_back(h);
      // The other side links back and rescales at once, while this one rescales a single time
      // after the loop.
      other->Meet_OtherOptimizer(this);
    }
  } else if (!sphere) {
    engine::log::warning("ExpensiveParticleVFX_Optimizer on " + std::string(gameObject().name()) +
                         ": no sphere collider; it keeps its budget alone");
  }
  Optimize_own_particles();
}

void ExpensiveParticleVFX_Optimizer::Meet_OtherOptimizer(ExpensiveParticleVFX_Optimizer* neighbor) {
  if (!neighbor || neighbor == this) return;
  engine::Handle<ExpensiveParticleVFX_Optimizer> h(neighbor);
  if (std::find(nearbyOptimizers.begin(), nearbyOptimizers.end(), h) == nearbyOptimizers.end())
    nearbyOptimizers.push_back(h);
  Optimize_own_particles();
}

void ExpensiveParticleVFX_Optimizer::Forget_OtherOptimizer(ExpensiveParticleVFX_Optimizer* neighbor) {
  if (!neighbor) return;
  engine::Handle<ExpensiveParticleVFX_Optimizer> h(neighbor);
  nearbyOptimizers.erase(std::remove(nearbyOptimizers.begin(), nearbyOptimizers.end(), h), nearbyOptimizers.end());
  Optimize_own_particles();
}

void ExpensiveParticleVFX_Optimizer::OnDestroy_callback() {
  // This optimizer already reads as destroyed; its neighbours still live.
  auto neighbours = nearbyOptimizers;
  nearbyOptimizers.clear();
  for (const auto& h : neighbours)
    if (ExpensiveParticleVFX_Optimizer* n = h.get()) n->Forget_OtherOptimizer(this);
}

// The share is this weight over the sum of its own and its living neighbours' weights. With weight
// 1 beside a neighbour of weight 3 it is 0.25, so an authored limit of 100 becomes 25 and one of
// 50 gives 12.5, rounded to 12. Starting from the authored limits keeps repeated calls from
// shrinking the result further.
void ExpensiveParticleVFX_Optimizer::Optimize_own_particles() {
  float total = _cummulWeight;
  for (const auto& h : nearbyOptimizers)
    if (ExpensiveParticleVFX_Optimizer* n = h.get()) total += n->_cummulWeight;
  // Weights that sum to 0 would divide by zero; the effect then keeps its full limits.
  const float share = total != 0 ? _cummulWeight / total : 1.0f;
  for (size_t i = 0; i < my_ps.size() && i < myPs_toOriginalMaxCount.size(); ++i) {
    engine::ParticleSystem* ps = my_ps[i].get();
    if (!ps) continue;
    // Nearest integer, halves to the even neighbour (the default rounding mode).
    const int scaled = static_cast<int>(std::nearbyint(share * static_cast<float>(myPs_toOriginalMaxCount[i])));
    ps->main.maxParticles = std::max(2, scaled);
  }
}

}  // namespace hw

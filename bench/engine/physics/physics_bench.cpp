// Physics query costs: a sphere overlap among 500 colliders, and a ray against the terrain.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

using namespace engine;
using namespace engine::physics;

// 500 kinematic character capsules and spheres scattered over 60 x 60 m.
struct Crowd {
  World world;
  PhysicsWorld physics{world};
  Crowd() {
    Random random(42);
    int monster = Layers::project().nameToLayer("Monster");
    for (int i = 0; i < 500; ++i) {
      GameObject* g = world.createObject("c" + std::to_string(i));
      g->setLayer(monster);
      g->transform().setPosition({random.range(-30.0f, 30.0f), 1, random.range(-30.0f, 30.0f)});
      g->addComponent<RigidBody>();
      if (i % 2) g->addComponent<CapsuleCollider>();
      else g->addComponent<SphereCollider>()->isTrigger = true;
    }
    physics.step(physics.fixedStep());
  }
};

void BM_OverlapSphereAmong500(benchmark::State& state) {
  Crowd crowd;
  Collider* found[64];
  Random random(7);
  int total = 0;
  for (auto _ : state) {
    glm::vec3 at(random.range(-30.0f, 30.0f), 1, random.range(-30.0f, 30.0f));
    total += crowd.physics.overlapSphere(at, 3.0f, found);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found/query"] = benchmark::Counter(double(total) / double(state.iterations()));
}
BENCHMARK(BM_OverlapSphereAmong500);

void BM_StepWith500Bodies(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) crowd.physics.step(crowd.physics.fixedStep());
}
BENCHMARK(BM_StepWith500Bodies);

void BM_RaycastAmong500(benchmark::State& state) {
  Crowd crowd;
  Random random(9);
  for (auto _ : state) {
    glm::vec3 from(random.range(-30.0f, 30.0f), 1, -35);
    benchmark::DoNotOptimize(crowd.physics.raycast(from, {0, 0, 1}, 70));
  }
}
BENCHMARK(BM_RaycastAmong500);

}  // namespace

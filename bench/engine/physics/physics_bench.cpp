// Physics costs: a sphere overlap among 500 colliders, a ray through them (with its heap
// allocations, none once warm), a step with 500 bodies,
// and the step cost per moving character at 100, 1,000 and 10,000 characters over a terrain mesh.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/allocation_counter.h"
#include "bench/scaling.h"
#include "engine/physics/triangle_mesh.h"

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register_physics_types.h"
#include "engine/physics/rigid_body.h"

namespace {

using namespace engine;
using namespace engine::physics;

// 500 kinematic character capsules and spheres scattered over 60 x 60 m.
struct Crowd {
  World world;
  PhysicsWorld physics{world};
  Crowd() {
    registerPhysicsTypes();  // as the game does
    Random random(42);
    int monster = Layers::project().nameToLayer("Monster");
    for (int i = 0; i < 500; ++i) {
      GameObject* g = world.createObject("c" + std::to_string(i));
      g->setLayer(monster);
      g->transform().setPosition({random.range(-30.0f, 30.0f), 1, random.range(-30.0f, 30.0f)});
      g->addComponent<RigidBody>();
      if (i % 2)
        g->addComponent<CapsuleCollider>();
      else
        g->addComponent<SphereCollider>()->isTrigger = true;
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

// A 3 m sphere overlap among 100 / 1,000 / 10,000 kinematic capsules at one per 16 square metres
// (the field grows with the count): the cost of a query must not grow with the colliders elsewhere.
void BM_OverlapSpherePerQuery(benchmark::State& state) {
  registerPhysicsTypes();
  World world;
  PhysicsWorld physics(world);
  const int count = static_cast<int>(state.range(0));
  const float side = 4.0f * std::sqrt(float(count));
  Random random(11);
  for (int i = 0; i < count; ++i) {
    GameObject* g = world.createObject("c");
    g->transform().setPosition({random.range(0.0f, side), 1, random.range(0.0f, side)});
    g->addComponent<RigidBody>()->isKinematic = true;
    g->addComponent<CapsuleCollider>();
  }
  physics.step(physics.fixedStep());
  Collider* found[64];
  long total = 0, queries = 0;
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) {
    for (int q = 0; q < 64; ++q) {
      const glm::vec3 at(random.range(0.0f, side), 1, random.range(0.0f, side));
      total += physics.overlapSphere(at, 3.0f, found);
    }
    queries += 64;
    benchmark::DoNotOptimize(found);
  }
  // Reported per query ("items" is the collider count, which tells the sizes apart).
  const double perQuery = double(count) / 64.0;
  const double cpuSeconds = timer.stopCpuSeconds() * perQuery;
  hw::bench::reportPerItem(state, "overlap per query", timer.stopSeconds() * perQuery, count);
  hw::bench::reportCpuPerItem(state, "overlap per query", cpuSeconds, count);
  state.counters["found_per_query"] = double(total) / double(queries ? queries : 1);
}
BENCHMARK(BM_OverlapSpherePerQuery)->Arg(100)->Arg(1000)->Arg(10000);

void BM_StepWith500Bodies(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) crowd.physics.step(crowd.physics.fixedStep());
}
BENCHMARK(BM_StepWith500Bodies);

void BM_RaycastAmong500(benchmark::State& state) {
  Crowd crowd;
  Random random(9);
  Random warm(10);
  for (int i = 0; i < 64; ++i)  // warm: rays like the measured ones (the hit list has held a hit)
    benchmark::DoNotOptimize(crowd.physics.raycast({warm.range(-30.0f, 30.0f), 1, -35}, {0, 0, 1}, 70));
  const long before = hw::bench::allocationCount();
  int hits = 0;
  for (auto _ : state) {
    glm::vec3 from(random.range(-30.0f, 30.0f), 1, -35);
    auto hit = crowd.physics.raycast(from, {0, 0, 1}, 70);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  const long allocations = hw::bench::allocationCount() - before;  // before the counters' own
  const double rays = double(state.iterations() ? state.iterations() : 1);
  state.counters["hits/ray"] = double(hits) / rays;
  state.counters["allocations_per_ray"] = double(allocations) / rays;
}
BENCHMARK(BM_RaycastAmong500);

// Moving characters: kinematic capsules on the Monster layer at one per 16 square metres (so each
// has the same number of neighbours at every size), every tenth with a 3 m trigger sphere on a
// child on the "Trigger Zones" layer (where the game puts its zones: it does not meet the
// terrain), standing on one terrain mesh that spans the field in 4 m cells. Every character moves
// a little before each step, as walking characters do. The physics types are registered, as the
// game registers them.
struct MovingCrowd {
  World world;
  PhysicsWorld physics{world};
  std::vector<Transform*> movers;
  float side = 0;
  explicit MovingCrowd(int count) {
    registerPhysicsTypes();
    side = 4.0f * std::ceil(std::sqrt(float(count)));
    const int cells = int(side / 4.0f);
    std::vector<float> heights(size_t((cells + 1) * (cells + 1)), 0.0f);
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = 0.2f * float(i % 3);
    GameObject* terrain = world.createObject("terrain");
    terrain->setLayer(Layers::project().nameToLayer("Terrain"));
    terrain->addComponent<MeshCollider>()->mesh =
        TriangleMesh::heightGrid({-side / 2, 0, -side / 2}, side / float(cells), cells + 1, cells + 1, heights);
    const int monster = Layers::project().nameToLayer("Monster");
    const int zones = Layers::project().nameToLayer("Trigger Zones");
    const int columns = int(std::ceil(std::sqrt(float(count))));
    for (int i = 0; i < count; ++i) {
      GameObject* g = world.createObject("monster");
      g->setLayer(monster);
      g->transform().setPosition(
          {-side / 2 + 2 + 4.0f * float(i % columns), 1, -side / 2 + 2 + 4.0f * float(i / columns)});
      g->addComponent<RigidBody>()->isKinematic = true;
      g->addComponent<CapsuleCollider>();
      if (i % 10 == 0) {
        GameObject* zone = world.createObject("zone", g);
        zone->setLayer(zones);
        auto* sphere = zone->addComponent<SphereCollider>();
        sphere->radius = 3;
        sphere->isTrigger = true;
      }
      movers.push_back(&g->transform());
    }
    physics.step(physics.fixedStep());
  }
  /// Moves every `every`-th character (the others stand still).
  void move(uint64_t frame, size_t every = 1) {
    const float dx = (frame % 2 ? 0.05f : -0.05f);
    for (size_t i = 0; i < movers.size(); i += every) movers[i]->setPosition(movers[i]->position() + glm::vec3(dx, 0, 0));
  }
};

// Times the steps of a crowd whose every `every`-th character walks, after `settle` untimed steps,
// and reports the step per character and how much of the crowd each sync looked at and visited.
void timeCrowdSteps(benchmark::State& state, size_t every, int settle, const char* perItem) {
  const int count = static_cast<int>(state.range(0));
  MovingCrowd crowd(count);
  for (int i = 0; i < settle; ++i) crowd.physics.step(crowd.physics.fixedStep());
  uint64_t frame = 0;
  double seconds = 0, cpuSeconds = 0;
  hw::bench::LoopTimer timer;
  const PhysicsWorld::SyncCounts before = crowd.physics.syncCounts();
  for (auto _ : state) {
    crowd.move(frame++, every);  // moving is the characters' cost, not the step's
    timer.start();
    crowd.physics.step(crowd.physics.fixedStep());
    cpuSeconds += timer.stopCpuSeconds();
    seconds += timer.stopSeconds();
  }
  hw::bench::reportPerItem(state, perItem, seconds, count);
  hw::bench::reportCpuPerItem(state, perItem, cpuSeconds, count);
  const PhysicsWorld::SyncCounts& now = crowd.physics.syncCounts();
  const double syncs = double(now.syncs > before.syncs ? now.syncs - before.syncs : 1);
  state.counters["colliders"] = crowd.physics.colliderCount();
  state.counters["sync_looked_per_step"] = double(now.looked - before.looked) / syncs;
  state.counters["sync_visited_per_step"] = double(now.visited - before.visited) / syncs;
}

void BM_StepPerMovingCharacter(benchmark::State& state) {
  timeCrowdSteps(state, 1, 0, "step per moving character");
}
BENCHMARK(BM_StepPerMovingCharacter)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same crowd with one character in ten walking and the rest standing (as a crowd waits its
// turn): a step's cost follows the walkers, the standing ones cost a sync nothing.
void BM_StepWithATenthWalking(benchmark::State& state) {
  timeCrowdSteps(state, 10, 3, "step per character");  // velocities settled first
}
BENCHMARK(BM_StepWithATenthWalking)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

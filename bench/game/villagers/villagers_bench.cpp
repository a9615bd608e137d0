// Two per-frame costs of escorting and spawning, with the heap allocations per steady frame.
//
// Villagers: 3 (the game's group), 30 and 300 villagers on the obstacle course, walking back and
// forth between two points 12 m apart in formation as a held finger sends them (a send every
// 0.12 s, the move controller's spacing, the point switching every 3 s), each one checking for
// monsters within its 10 m fear radius and the group pulling its destinations into the knight's
// view every frame. Two seconds of frames and one round trip of sends (6 s) run before the timing, so
// the buffers have grown.
//
// Spawn areas: 8 (a scene's worth), 64 and 512 spawn areas under a manager, each with its trigger
// volume, dispenser and links, all decided (empty lists), the knight's body standing in the first
// area's trigger (already visited): the per-frame cost is the physics step's trigger-stay relays
// and every area's step.
//
// A third case: the group standing once the finger has lifted.
// Goal: 0 allocations per steady frame; the per-villager and per-area cost flat ("vs_smallest" near 1).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/scaling.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "tests/game/player/villagers/VillagerWorld.h"

namespace {

using namespace hw;
using namespace hw::test;

template <class W>
void timedFrames(benchmark::State& state, W& w, const char* family, double items) {
  long allocations = 0, frames = 0;
  hw::bench::LoopTimer timer;
  hw::bench::armAllocationTraceFromEnvironment();  // HW_TRACE_ALLOCATIONS=n: the stacks of the next n
  timer.start();
  for (auto _ : state) {
    const long before = hw::bench::allocationCount();
    w.frame();
    allocations += hw::bench::allocationCount() - before;
    ++frames;
  }
  const double seconds = timer.stopSeconds(), cpuSeconds = timer.stopCpuSeconds();
  hw::bench::armAllocationTrace(0);
  hw::bench::reportPerItem(state, family, seconds, items);
  hw::bench::reportCpuPerItem(state, family, cpuSeconds, items);
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
}

struct WalkingVillagers {
  VillagerWorld w;
  int64_t frames = 0;
  bool sending = true;
  explicit WalkingVillagers(int count, bool held = true) : sending(held) {
    for (int i = 0; i < count; ++i)
      w.villagerAt({-8.0f + 0.8f * float(i % 20), 0, -14.0f - 0.8f * float(i / 20)});
    w.run(120);
    for (int i = 0; i < 360; ++i) frame();  // one round trip of sends: the lists and path objects have grown
  }
  void frame() {
    // The held finger's sends: every 7 frames (0.12 s); the point switches every 3 s.
    if (sending && frames % 7 == 0) {
      const bool left = (frames / 180) % 2 == 0;
      w.group->SetDestinations_forVillagers(left ? glm::vec3(-6, 0, -10) : glm::vec3(6, 0, -10));
    }
    ++frames;
    w.run(1);
  }
};

void BM_VillagersWalkingInFormation(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  WalkingVillagers v(count);
  timedFrames(state, v, "villagers walking", count);
  state.counters["registered"] = v.w.group->numRegisteredVillagers();
}
BENCHMARK(BM_VillagersWalkingInFormation)->Arg(3)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The same group once the finger has lifted: standing in formation (each still checking its fear
// radius, the group still pulling destinations into view).
void BM_VillagersStandingInFormation(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  WalkingVillagers v(count, false);
  v.w.group->SetDestinations_forVillagers({0, 0, -10});
  v.w.run(300);
  timedFrames(state, v, "villagers standing", count);
}
BENCHMARK(BM_VillagersStandingInFormation)->Arg(3)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond)->Iterations(600);

struct SpawnAreas {
  SpawningWorld w;
  engine::physics::PhysicsWorld physics{w.world};
  explicit SpawnAreas(int count) {
    engine::GameObject* root = w.world.createObject("spawn manager");
    const int playerLayer = engine::Layers::project().nameToLayer("Player");
    const std::string t = w.monsterTemplate();
    for (int i = 0; i < count; ++i) {
      const glm::vec3 at{20.0f * float(i % 32), 0, 20.0f * float(i / 32)};
      MonsterSpawner* s = w.area("area " + std::to_string(i), /*beginner=*/true, root);
      s->transform().setPosition(at);
      w.link(&s->gameObject(), SpawnType::InstantSpawnInZone, at);
      w.link(&s->gameObject(), SpawnType::DigOut, at + glm::vec3(2, 0, 2));
      s->_difficul_to_monsters.assign(1, SpawnInfo_Collection{});  // decided at the start, deploying nobody
      engine::GameObject* trigger = w.world.createObject("trigger", &s->gameObject());
      auto* box = trigger->addComponent<engine::physics::BoxCollider>();
      box->isTrigger = true;
      box->size = {10, 4, 10};
      trigger->addComponent<MonsterSpawner_OnTriggerEnter>()->_myMonsterSpawner = engine::Handle<MonsterSpawner>(s);
    }
    root->addComponent<MonsterSpawn_Manager>();
    engine::GameObject* body = w.world.createObject("knight body");
    body->setLayer(playerLayer);
    body->transform().setPosition({0, 1, 0});
    body->addComponent<engine::physics::BoxCollider>()->size = {0.8f, 1.8f, 0.8f};
    w.run(120);
  }
  void frame() { w.run(1); }
};

void BM_SpawnAreasWithTheKnightInOne(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SpawnAreas a(count);
  timedFrames(state, a, "spawn areas", count);
}
BENCHMARK(BM_SpawnAreasWithTheKnightInOne)->Arg(8)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

// Real monsters deployed and deciding on a large flat field (one monster per 16 square metres,
// knight ground everywhere), at 100 / 1,000 / 10,000: each one the matrix-brain monster with its
// wander/chase/flee controller, mover, path requester, charger and brain, deployed over a stand-in
// spawner (reachable at its first poll), registered in the fight zone, with the knight on the
// field. Two cases: "wandering" (the knight far away: nobody engaged, each wanders around its
// spawn point, pausing 0.3 to 2.5 s between paths) and "waiting" (all engaged, no abilities: each
// keeps 0.5 to 2.5 m of path from the knight and re-decides every 0.3 s; in the band it re-plans
// at every pass, as the band rule asks). Three seconds of frames run before the timing, so the
// counts are of steady frames; the label's fingerprint sums up the crowd's state after them (a
// change that keeps the behaviour keeps it). Goal: 1,000 monsters in 2 ms a frame, flat per
// monster ("vs_smallest" near 1), 0 allocations per steady frame.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/game/combat/counted_frames.h"
#include "bench/scaling.h"
#include "engine/navigation/nav_graph.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_seeker.h"
#include "engine/navigation/nav_system.h"
#include "engine/navigation/register_navigation_types.h"
#include "tests/game/monsters/MonsterField.h"

namespace {

using namespace hw;
using namespace hw::test;

/// A square of flat ground `side` metres across, centred on the origin, as one graph of tag 1.
std::unique_ptr<engine::navigation::NavGraph> flatField(float side) {
  engine::navigation::NavBuildInput in;
  const float h = side * 0.5f;
  in.triangles = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {-h, 0, -h}, {h, 0, h}, {h, 0, -h}};
  engine::navigation::NavBuildSettings s;
  s.cellSize = side > 300 ? 0.6f : 0.4f;  // one tile: keep the grid under about 1,000 cells a side
  s.defaultTag = 1;
  s.edgeMaxLength = 24;
  std::string error;
  auto g = engine::navigation::NavGraph::build(in, s, &error);
  if (!g) engine::log::error("monsters bench: " + error);
  return g;
}

struct Field : MonsterWorld {
  engine::navigation::NavSystem nav{world};
  StandInSpawner* spawner = nullptr;
  std::vector<engine::Handle<FieldMonster>> monsters;

  Field(int count, bool engaged) {
    engine::navigation::registerNavigationTypes();
    registerFieldTestTypes();
    engine::Random::shared().seed(7);
    const int columns = int(std::ceil(std::sqrt(float(count))));
    const float spacing = 4.0f;
    const float side = spacing * float(columns) + 20.0f;
    nav.addGraph(flatField(side));
    spawner = world.createObject("stand-in spawner")->addComponent<StandInSpawner>();
    spawner->edges = {{{0, 0, 0}, {1, 0, 0}}};
    // The knight: at the middle when the crowd is engaged, far outside the crowd otherwise.
    engine::GameObject* k = &knight->gameObject();
    auto* kMover = k->addComponent<engine::navigation::NavMover>();
    kMover->canMove = false;
    knight->setMover(kMover);
    k->transform().setPosition(engaged ? glm::vec3(0, 0, 0) : glm::vec3(side * 0.5f - 1, 0, side * 0.5f - 1));
    knightMover = kMover;
    const float origin = -spacing * float(columns) * 0.5f;
    for (int i = 0; i < count; ++i) {
      const glm::vec3 p{origin + spacing * float(i % columns), 0, origin + spacing * float(i / columns)};
      monsters.emplace_back(make(p, engaged));
    }
  }
  engine::navigation::NavMover* knightMover = nullptr;

  FieldMonster* make(glm::vec3 pos, bool engaged) {
    FieldMonster* m = makeFieldMonster(world, pos).monster;
    m->Deploy(engaged, spawner, nullptr, true);
    return m;
  }
  /// A fingerprint of where the crowd stands and what it did: every monster's position, rotation,
  /// node, path corners, velocity, decisions and paths planned, and the shared random source's
  /// next draw (FNV-1a over their bits). Equal runs give equal fingerprints; a change that keeps
  /// the behaviour keeps it.
  uint32_t fingerprint() const {
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* data, size_t n) {
      const auto* b = static_cast<const unsigned char*>(data);
      for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    };
    for (const auto& m : monsters) {
      FieldMonster* monster = m.get();
      if (!monster) continue;
      const glm::vec3 p = monster->transform().position();
      const glm::quat r = monster->transform().rotation();
      mix(&p, sizeof p);
      mix(&r, sizeof r);
      if (auto* mover = monster->gameObject().getComponent<engine::navigation::NavMover>()) {
        const uint32_t ref = mover->node().ref;
        const glm::vec3 v = mover->velocity();
        mix(&ref, sizeof ref);
        mix(&v, sizeof v);
        for (const glm::vec3& c : mover->pathCorners()) mix(&c, sizeof c);
      }
      if (AbilBrain_MatrixBased* b = monster->matrix_AbilBrain()) {
        const int64_t n = b->decisionCount();
        mix(&n, sizeof n);
      }
      if (auto* loco = monster->gameObject().getComponent<WanderChaseFlee_MonsterLoco>()) {
        const int64_t n = loco->pathsPlanned();
        mix(&n, sizeof n);
      }
    }
    const uint64_t next = engine::Random::shared().next();
    mix(&next, sizeof next);
    return h;
  }
  int64_t decisions() const {
    int64_t n = 0;
    for (const auto& h : monsters)
      if (FieldMonster* m = h.get())
        if (AbilBrain_MatrixBased* b = m->matrix_AbilBrain()) n += b->decisionCount();
    return n;
  }
};

void runCase(benchmark::State& state, bool engaged, const char* family) {
  const int count = static_cast<int>(state.range(0));
  Field field(count, engaged);
  field.run(180);  // three seconds: delivered, reachable, deciding, every buffer grown
  const int64_t decided0 = field.decisions();
  long allocations = 0, frames = 0;
  hw::bench::LoopTimer timer;
  timer.start();
  // Under callgrind (--instr-atstart=no) only the measured frames are counted; the allocation
  // tracer (HW_TRACE_ALLOCATIONS=n) prints the stacks of the measured frames' first n allocations.
  CALLGRIND_START_INSTRUMENTATION;
  hw::bench::armAllocationTraceFromEnvironment();
  for (auto _ : state) {
    const long before = hw::bench::allocationCount();
    field.run(1);
    allocations += hw::bench::allocationCount() - before;
    ++frames;
  }
  hw::bench::armAllocationTrace(0);
  CALLGRIND_STOP_INSTRUMENTATION;
  const double wallSeconds = timer.stopSeconds(), cpuSeconds = timer.stopCpuSeconds();
  hw::bench::reportPerItem(state, family, wallSeconds, count);
  hw::bench::reportCpuPerItem(state, family, cpuSeconds, count);
  state.counters["cpu_ms_per_frame"] = frames ? cpuSeconds * 1e3 / double(frames) : 0;
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
  state.counters["decisions_per_frame"] = frames ? double(field.decisions() - decided0) / double(frames) : 0;
  char label[32];
  std::snprintf(label, sizeof label, "fingerprint %08x", static_cast<unsigned>(field.fingerprint()));
  state.SetLabel(label);
}

void BM_MonstersWandering(benchmark::State& state) { runCase(state, false, "monsters wandering"); }
void BM_MonstersWaitingNearTheKnight(benchmark::State& state) { runCase(state, true, "monsters waiting"); }

BENCHMARK(BM_MonstersWandering)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(120);
BENCHMARK(BM_MonstersWaitingNearTheKnight)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(120);

}  // namespace

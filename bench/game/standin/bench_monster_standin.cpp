// A stand-in for a crowd of monsters built from today's parts, at 100 / 1,000 / 10,000: per
// monster a kinematic capsule that moves every frame, a 3 m sphere overlap into a fixed buffer, a
// navigation nearest-point lookup with the previous answer as hint, and the combat upkeep of a
// character with five timed extras. One physics step runs every frame (more than the 50 Hz step
// needs at 60 frames a second). No brain, no animation. Goal: 1,000 monsters in 2 ms a frame,
// the cost per monster flat from 100 to 10,000 ("vs_smallest" near 1). The monsters' issue
// replaces this with real monsters. BM_MonsterStandInByPhase does the same work one kind at a time
// and reports each kind's CPU time per monster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/scaling.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "tests/game/combat/CombatDoubles.h"
#include "tests/support/obstacle_course.h"

namespace {

using namespace engine;
using hw::test::FakeCharacter;

struct Monster {
  Transform* body = nullptr;
  FakeCharacter* character = nullptr;
  navigation::NavNode hint;
  glm::vec3 home{0};
};

struct Crowd : hw::test::ObstacleCourseScene {
  std::vector<Monster> monsters;
  float side = 0;
  double stepSeconds = 0;  // spent in the physics steps, for the share the counters report
  double stepCpuSeconds = 0;
  explicit Crowd(int count) {
    hw::StatChangeTools::StaticInit();
    // One monster per 16 square metres, away from the course (which the navigation lookups use:
    // each monster asks for the nearest point to its position folded into the course).
    const int columns = int(std::ceil(std::sqrt(float(count))));
    side = 4.0f * float(columns);
    const int layer = Layers::project().nameToLayer("Monster");
    for (int i = 0; i < count; ++i) {
      Monster m;
      GameObject* g = world.createObject("monster");
      g->setLayer(layer);
      m.home = {200 + 4.0f * float(i % columns), 1, 4.0f * float(i / columns)};
      g->transform().setPosition(m.home);
      g->addComponent<physics::RigidBody>()->isKinematic = true;
      g->addComponent<physics::CapsuleCollider>();
      m.body = &g->transform();
      m.character = g->addComponent<FakeCharacter>();
      m.character->initStats(hw::test::identityCurves(100));
      auto* r = world.createObject("requestor")->addComponent<hw::test::Requestor>();
      const float later = 1e6f;
      m.character->stats().Add_a_tempChange(r, hw::StatName::health, 10, later);
      m.character->stats().Add_a_tempChange(r, hw::StatName::armor, 0.1f, later);
      m.character->stats().Set_tempChange_Coeff(r, hw::StatName::movement_speed, 0.8f, later);
      m.character->stats().Set_tempChange_Coeff(r, hw::StatName::haste, 1.2f, later);
      m.character->stats().Add_a_statAbsorb(r, hw::StatName::health, 20, later);
      monsters.push_back(m);
    }
    physics.step(physics.fixedStep());
  }

  int frame(uint64_t n) {
    Clock& clock = world.clock();
    clock.time += 1.0 / 60;
    ++clock.frameCount;
    const float t = float(n) / 60.0f;
    physics::Collider* found[32];
    int total = 0;
    const int monsterMask = 1 << Layers::project().nameToLayer("Monster");
    for (Monster& m : monsters) {
      const glm::vec3 p = m.home + glm::vec3(std::sin(t), 0, std::cos(t));
      m.body->setPosition(p);
      total += physics.overlapSphere(p, 3.0f, found, monsterMask, physics::Triggers::Ignore);
      const glm::vec3 folded(std::fmod(p.x, 50.0f) - 25.0f, 0, std::fmod(p.z, 50.0f) - 25.0f);
      m.hint = nav.nearest(folded, navigation::kAnyGraph, navigation::kAnyTag, m.hint).node;
      m.character->data->UpdateEnhancements_everyFrame();
      m.character->stats().UpdateMeEveryFrame();
    }
    const auto before = std::chrono::steady_clock::now();
    const double cpuBefore = hw::bench::LoopTimer::threadCpuSeconds();
    physics.step(physics.fixedStep());
    stepCpuSeconds += hw::bench::LoopTimer::threadCpuSeconds() - cpuBefore;
    stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    return total;
  }

  // The same work one kind at a time over all monsters, each timed on the CPU clock (what grows
  // with the count shows here): move, overlap, navigation lookup, combat upkeep, physics step.
  static constexpr int kPhases = 5;
  double phaseSeconds[kPhases] = {0, 0, 0, 0, 0};
  int framePhases(uint64_t n) {
    Clock& clock = world.clock();
    clock.time += 1.0 / 60;
    ++clock.frameCount;
    const float t = float(n) / 60.0f;
    const glm::vec3 offset(std::sin(t), 0, std::cos(t));
    physics::Collider* found[32];
    int total = 0;
    const int monsterMask = 1 << Layers::project().nameToLayer("Monster");
    double c = hw::bench::LoopTimer::threadCpuSeconds();
    auto lap = [&](int phase) {
      const double now = hw::bench::LoopTimer::threadCpuSeconds();
      phaseSeconds[phase] += now - c;
      c = now;
    };
    for (Monster& m : monsters) m.body->setPosition(m.home + offset);
    lap(0);
    for (Monster& m : monsters)
      total += physics.overlapSphere(m.home + offset, 3.0f, found, monsterMask, physics::Triggers::Ignore);
    lap(1);
    for (Monster& m : monsters) {
      const glm::vec3 p = m.home + offset;
      const glm::vec3 folded(std::fmod(p.x, 50.0f) - 25.0f, 0, std::fmod(p.z, 50.0f) - 25.0f);
      m.hint = nav.nearest(folded, navigation::kAnyGraph, navigation::kAnyTag, m.hint).node;
    }
    lap(2);
    for (Monster& m : monsters) {
      m.character->data->UpdateEnhancements_everyFrame();
      m.character->stats().UpdateMeEveryFrame();
    }
    lap(3);
    physics.step(physics.fixedStep());
    lap(4);
    return total;
  }
};

void BM_MonsterStandInFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Crowd crowd(count);
  crowd.stepSeconds = 0;
  uint64_t n = 0;
  long found = 0;
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) found += crowd.frame(n++);
  const double cpuSeconds = timer.stopCpuSeconds();
  hw::bench::reportPerItem(state, "monster stand-in", timer.stopSeconds(), count);
  hw::bench::reportCpuPerItem(state, "monster stand-in", cpuSeconds, count);
  state.counters["step_ns_per_monster"] = n ? crowd.stepSeconds * 1e9 / double(n) / double(count) : 0;
  state.counters["step_cpu_ns_per_monster"] = n ? crowd.stepCpuSeconds * 1e9 / double(n) / double(count) : 0;
  state.counters["overlaps_per_monster"] = double(found) / double(n ? n : 1) / double(count);
}
BENCHMARK(BM_MonsterStandInFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MonsterStandInByPhase(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Crowd crowd(count);
  uint64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(crowd.framePhases(n++));
  const char* names[Crowd::kPhases] = {"move_cpu_ns", "overlap_cpu_ns", "nav_cpu_ns", "upkeep_cpu_ns", "step_cpu_ns"};
  for (int i = 0; i < Crowd::kPhases; ++i)
    state.counters[names[i]] = n ? crowd.phaseSeconds[i] * 1e9 / double(n) / double(count) : 0;
}
BENCHMARK(BM_MonsterStandInByPhase)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Tweens: heap allocations per start (the goal is none once the runner has had as many tweens
// before), and the frame cost per running tween with 100 / 1,000 / 10,000 of them.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/allocation_counter.h"
#include "bench/scaling.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace {

using namespace engine;
using tween::TweenRunner;

// What UI code does: a float, a vector and a colour driven from getter and setter lambdas that
// capture a pointer, with a completion callback.
struct Target {
  float alpha = 1;
  glm::vec3 scale{1};
  Color tint{1, 1, 1, 1};
  int completed = 0;
};

void startThree(TweenRunner& runner, Object* owner, Target& t, float duration) {
  runner.toFloat(owner, [&t] { return t.alpha; }, [&t](float a) { t.alpha = a; }, 0.0f, duration)
      .setEase(tween::Ease::OutQuad)
      .onComplete([&t] { ++t.completed; });
  runner.to<glm::vec3>(owner, [&t] { return t.scale; }, [&t](glm::vec3 s) { t.scale = s; }, glm::vec3(2), duration);
  runner.toColor(owner, [&t] { return t.tint; }, [&t](Color c) { t.tint = c; }, Color(1, 0, 0, 1), duration);
}

void BM_TweenStartAndEnd(benchmark::State& state) {
  World world;
  FixedStepDriver driver(world);
  TweenRunner& runner = TweenRunner::ensure(world);
  GameObject* owner = world.createObject("owner");
  Target target;
  for (int i = 0; i < 32; ++i) startThree(runner, owner, target, 1.0f / 60);  // room for them once
  driver.runFrames(3);
  const long before = hw::bench::allocationCount();
  long starts = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) startThree(runner, owner, target, 1.0f / 60);
    starts += 30;
    driver.runFrames(2);  // they end here
  }
  state.counters["allocations_per_start"] = double(hw::bench::allocationCount() - before) / double(starts ? starts : 1);
  state.counters["ns_per_start"] =
      benchmark::Counter(double(starts), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenStartAndEnd);

void BM_FrameWithRunningTweens(benchmark::State& state) {
  World world;
  FixedStepDriver driver(world);
  TweenRunner& runner = TweenRunner::ensure(world);
  const int count = static_cast<int>(state.range(0));
  std::vector<Target> targets(size_t(count / 3 + 1));
  std::vector<GameObject*> owners;
  for (size_t i = 0; i < targets.size(); ++i) {
    owners.push_back(world.createObject("owner"));
    startThree(runner, owners.back(), targets[i], 1e6f);  // running for the whole benchmark
  }
  driver.runFrames(2);
  const long before = hw::bench::allocationCount();
  long frames = 0;
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) {
    driver.runFrame();
    ++frames;
  }
  const double cpuSeconds = timer.stopCpuSeconds();
  hw::bench::reportPerItem(state, "running tweens", timer.stopSeconds(), double(targets.size() * 3));
  hw::bench::reportCpuPerItem(state, "running tweens", cpuSeconds, double(targets.size() * 3));
  state.counters["allocations_per_frame"] = double(hw::bench::allocationCount() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

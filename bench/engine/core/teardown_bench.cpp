// Teardown cost: unloading a scene of N root objects, destroying N children of one parent in one
// frame, and destroying a world of N objects, for N = 10,000, 100,000 and 1,000,000. The
// per_object counter stays flat when teardown is linear.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"

namespace {

using engine::GameObject;
using engine::World;

void perObject(benchmark::State& state, int64_t objects) {
  state.counters["per_object"] = benchmark::Counter(
      static_cast<double>(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// N roots in a scene of their own, each with one child (2N objects), unloaded at once.
void BM_UnloadScene(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    engine::Scene* scene = world->createScene("Field");
    world->setActiveScene(scene);
    for (int i = 0; i < n; ++i) world->createObject("child", world->createObject("root"));
    state.ResumeTiming();
    world->unloadScene(scene);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  perObject(state, 2LL * n);
}
BENCHMARK(BM_UnloadScene)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

// N children of one parent, each destroyed, finalised together at the end of the frame.
void BM_DestroyChildrenInOneFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    auto driver = std::make_unique<engine::FixedStepDriver>(*world);
    GameObject* parent = world->createObject("parent");
    std::vector<GameObject*> children;
    children.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) children.push_back(world->createObject("child", parent));
    state.ResumeTiming();
    for (GameObject* c : children) world->destroy(c);
    driver->runFrame();
    state.PauseTiming();
    driver.reset();
    world.reset();
    state.ResumeTiming();
  }
  perObject(state, n);
}
BENCHMARK(BM_DestroyChildrenInOneFrame)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A world of N root objects in its first scene, destroyed with the world.
void BM_DestroyWorld(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>();
    for (int i = 0; i < n; ++i) world->createObject("root");
    state.ResumeTiming();
    world.reset();
  }
  perObject(state, n);
}
BENCHMARK(BM_DestroyWorld)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// The frame driver's costs: one pass of a callback group per entry, and a steady-state frame with
// 2,000 registered callbacks, counting heap allocations per frame (the goal is none), also while
// callbacks are removed and registered again every frame (as components come and go in play).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "game/foundation/CallbacksGrp.h"
#include "game/foundation/Core.h"

namespace {

struct Tick : engine::Component {
  long n = 0;
  void tick() { ++n; }
};

void BM_CallbackGroupPass(benchmark::State& state) {
  engine::World world;
  auto* go = world.createObject("ticks");
  const int count = static_cast<int>(state.range(0));
  hw::CallbacksGrp group(2000);
  for (int i = 0; i < count; ++i) group.PutFunc_forAdd(hw::Callback0(go->addComponent<Tick>(), &Tick::tick));
  group.rmvAndInsert_ifNeeded();
  for (auto _ : state) group.InvokeGroup();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["ns_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CallbackGroupPass)->Arg(2000);

// The frame driver's Core (usual and late groups) on an object of its own.
void addCore(engine::World& world) {
  auto* core = world.createObject("Core");
  core->addComponent<hw::Core>();
  core->addComponent<hw::CoreLate>();
}

// Warms up for three frames (registrations applied, caches warm), then times one frame per
// iteration and reports the heap allocations per timed frame.
void runSteadyFrames(benchmark::State& state, engine::FixedStepDriver& driver) {
  driver.runFrames(3);
  long before = hw::bench::allocationCount();
  long frames = 0;
  for (auto _ : state) {
    driver.runFrame();
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(hw::bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
}

void BM_SteadyFrame2000Callbacks(benchmark::State& state) {
  hw::CoreClassWide classWide;
  engine::World world;
  engine::FixedStepDriver driver(world);
  addCore(world);
  auto* go = world.createObject("ticks");
  for (int i = 0; i < 2000; ++i) hw::Core::registerForUpdate(hw::Callback0(go->addComponent<Tick>(), &Tick::tick));
  runSteadyFrames(state, driver);
}
BENCHMARK(BM_SteadyFrame2000Callbacks);

// Each frame one callback is removed and another one registered again (so the group keeps its size).
struct Churn : engine::Component {
  std::vector<Tick*>* ticks = nullptr;
  size_t next = 0;
  void tick() {
    Tick* out = (*ticks)[next % ticks->size()];
    Tick* back = (*ticks)[(next + ticks->size() - 1) % ticks->size()];
    hw::Core::unregisterForUpdate(hw::Callback0(out, &Tick::tick));
    hw::Core::registerForUpdate(hw::Callback0(back, &Tick::tick));
    ++next;
  }
};

void BM_SteadyFrameRemovingAndRegisteringACallback(benchmark::State& state) {
  hw::CoreClassWide classWide;
  engine::World world;
  engine::FixedStepDriver driver(world);
  addCore(world);
  auto* go = world.createObject("ticks");
  std::vector<Tick*> ticks;
  for (int i = 0; i < 2000; ++i) ticks.push_back(go->addComponent<Tick>());
  // All but the first are registered; each frame the next one leaves and the one before it returns.
  for (size_t i = 1; i < ticks.size(); ++i) hw::Core::registerForUpdate(hw::Callback0(ticks[i], &Tick::tick));
  auto* churn = go->addComponent<Churn>();
  churn->ticks = &ticks;
  churn->next = 1;
  hw::Core::registerForUpdate(hw::Callback0(churn, &Churn::tick));
  runSteadyFrames(state, driver);
}
BENCHMARK(BM_SteadyFrameRemovingAndRegisteringACallback);

}  // namespace

// Brains: a world frame with 200 monsters whose brains decide every frame (charge the first ready
// ability, use it on completion, under their cooldowns), against the same frame without brains.
// The difference is the brains' share of a frame. Steady state: 0 heap allocations.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "bench/game/combat/counted_frames.h"
#include "engine/core/log.h"
#include "tests/game/combat/BrainDoubles.h"

namespace hw::test {
namespace {

void BM_FrameOf200MonstersWithBrainsDeciding(benchmark::State& state) {
  engine::log::setEnabled(false);
  BrainWorld w;
  std::vector<DecidingTestBrain*> brains;
  for (int i = 0; i < 200; ++i) brains.push_back(w.decidingMonster("monster", {&w.strike(), &w.ward()}));
  w.run(600);  // settled: every brain has charged and used both abilities at least once
  hw::bench::runCountedFrames(state, w);
  long uses = 0;
  for (DecidingTestBrain* b : brains) uses += b->uses;
  state.counters["uses"] = static_cast<double>(uses);
  engine::log::setEnabled(true);
}
BENCHMARK(BM_FrameOf200MonstersWithBrainsDeciding)->Unit(benchmark::kMicrosecond);

void BM_FrameOf200MonstersWithoutBrains(benchmark::State& state) {
  engine::log::setEnabled(false);
  BrainWorld w;
  for (int i = 0; i < 200; ++i) w.world.createObject("monster")->addComponent<SlotMonster>();
  w.run(600);
  hw::bench::runCountedFrames(state, w);
  engine::log::setEnabled(true);
}
BENCHMARK(BM_FrameOf200MonstersWithoutBrains)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw::test

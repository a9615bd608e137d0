// Sequences: heap allocations per start (the goal is none once warm), and the frame cost of
// 100 / 1,000 / 10,000 sequences in timed waits, both long ones that are not due (they must cost
// nothing while they wait) and one-second cooldowns that come due all the time; and stopping one
// host's sequences among many others'; and as many sequences resuming every frame.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "bench/scaling.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"

namespace {

using namespace engine;

struct Host : Component {
  int ended = 0;
  Sequence shortOne() {
    co_await NextFrame{};
    ++ended;
  }
  Sequence cooldown() {
    for (;;) co_await WaitSeconds{1.0f};
  }
  Sequence longWait() { co_await WaitSeconds{1e6f}; }
  Sequence everyFrame() {
    for (;;) co_await NextFrame{};
  }
};

void BM_SequenceStartAndEnd(benchmark::State& state) {
  World world;
  FixedStepDriver driver(world);
  auto* host = world.createObject("host")->addComponent<Host>();
  for (int i = 0; i < 64; ++i) host->startSequence(host->shortOne());  // pool and queues warm
  driver.runFrames(2);
  const long before = hw::bench::allocationCount();
  long starts = 0;
  for (auto _ : state) {
    for (int i = 0; i < 32; ++i) host->startSequence(host->shortOne());
    starts += 32;
    driver.runFrame();  // they end here
  }
  state.counters["allocations_per_start"] = double(hw::bench::allocationCount() - before) / double(starts ? starts : 1);
  state.counters["ns_per_start"] =
      benchmark::Counter(double(starts), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequenceStartAndEnd);

template <Sequence (Host::*Body)()>
void runWaiting(benchmark::State& state, const std::string& family) {
  World world;
  FixedStepDriver driver(world);
  auto* host = world.createObject("host")->addComponent<Host>();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    host->startSequence((host->*Body)());
    if (i % 60 == 59) driver.runFrame();  // spread the cooldowns over the second
  }
  driver.runFrames(120);
  const long before = hw::bench::allocationCount();
  long frames = 0;
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) {
    driver.runFrame();
    ++frames;
  }
  const double cpuSeconds = timer.stopCpuSeconds();
  const long allocations = hw::bench::allocationCount() - before;  // before the counters' own
  hw::bench::reportPerItem(state, family, timer.stopSeconds(), count);
  hw::bench::reportCpuPerItem(state, family, cpuSeconds, count);
  state.counters["allocations_per_frame"] = double(allocations) / double(frames ? frames : 1);
}

void BM_FrameWithLongWaits(benchmark::State& state) { runWaiting<&Host::longWait>(state, "long waits"); }
BENCHMARK(BM_FrameWithLongWaits)->Arg(100)->Arg(1000)->Arg(10000);

void BM_FrameWithCooldowns(benchmark::State& state) { runWaiting<&Host::cooldown>(state, "cooldowns"); }
BENCHMARK(BM_FrameWithCooldowns)->Arg(100)->Arg(1000)->Arg(10000);

// Sequences that resume every frame (movement and path upkeep loops): each frame puts all of them
// in start order and resumes them.
void BM_FrameWithEveryFrameSequences(benchmark::State& state) { runWaiting<&Host::everyFrame>(state, "every frame"); }
BENCHMARK(BM_FrameWithEveryFrameSequences)->Arg(100)->Arg(1000)->Arg(10000);

// A crowd that has only ever waited for the next frame turns at once to timed waits and waits for
// the end of the frame (monsters that chase every frame and then all start their cooldowns): no
// more sequences wait than before, so the queues that take them now must not grow in the timed
// frames. The first timed frame is the first with the new mix; allocations_per_frame is 0 when none
// of its queues grew.
struct Turner : Component {
  bool timed = false;
  Sequence run(bool endOfFrame) {
    for (;;) {
      if (!timed)
        co_await NextFrame{};
      else if (endOfFrame)
        co_await EndOfFrame{};
      else
        co_await WaitSeconds{0.05f};
    }
  }
};

void BM_FrameAfterACrowdTurnsToTimedWaits(benchmark::State& state) {
  World world;
  FixedStepDriver driver(world);
  auto* host = world.createObject("host")->addComponent<Turner>();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) host->startSequence(host->run(i % 2 == 1));
  driver.runFrames(120);
  host->timed = true;
  const long before = hw::bench::allocationCount();
  long frames = 0;
  for (auto _ : state) {
    driver.runFrame();
    ++frames;
  }
  state.counters["allocations_per_frame"] = double(hw::bench::allocationCount() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_FrameAfterACrowdTurnsToTimedWaits)->Arg(1000)->Arg(10000);

// Stopping every sequence of one host (what destroying or deactivating a component does) while
// 100 / 1,000 / 10,000 sequences of other hosts wait: the cost must not grow with the others.
void BM_StopAllOnOneHostAmongMany(benchmark::State& state) {
  World world;
  FixedStepDriver driver(world);
  const int others = static_cast<int>(state.range(0));
  for (int i = 0; i < others; ++i) {
    auto* h = world.createObject("other")->addComponent<Host>();
    h->startSequence(h->longWait());
  }
  auto* host = world.createObject("host")->addComponent<Host>();
  driver.runFrames(2);
  for (auto _ : state) {
    host->startSequence(host->longWait());
    host->startSequence(host->cooldown());
    host->stopAllSequences();
  }
  state.counters["others"] = others;  // the time per iteration (two starts and the stop) must stay flat
}
BENCHMARK(BM_StopAllOnOneHostAmongMany)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

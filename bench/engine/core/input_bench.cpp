// Input: heap allocations of the frame's input phase while a finger drags (one move a frame) and
// while fingers tap (down and up pushed in one frame, so the up waits a frame). Once warm the
// goal is none.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "engine/core/input.h"

namespace {

using namespace engine;

void frame(Input& in) {
  in.beginFrame();
  in.applyQueued();
}

void BM_InputFingerDrag(benchmark::State& state) {
  Input in;
  in.fingerDown(0, {100, 100});
  frame(in);
  float x = 100;
  for (int i = 0; i < 64; ++i) {  // warm
    in.fingerMove(0, {x += 1, 100});
    frame(in);
  }
  const long before = hw::bench::allocationCount();
  long frames = 0;
  for (auto _ : state) {
    in.fingerMove(0, {x += 1, 100});
    frame(in);
    benchmark::DoNotOptimize(in.touches().data());
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      double(hw::bench::allocationCount() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_InputFingerDrag);

void BM_InputTaps(benchmark::State& state) {
  Input in;
  auto tap = [&](int finger) {
    in.fingerDown(finger, {10.0f * float(finger), 50});
    in.fingerUp(finger, {10.0f * float(finger), 50});
  };
  int finger = 0;
  for (int i = 0; i < 64; ++i) {  // warm, in the same pattern the loop goes on with
    tap(finger);
    finger = (finger + 1) % 3;
    frame(in);
  }
  const long before = hw::bench::allocationCount();
  long frames = 0;
  for (auto _ : state) {
    tap(finger);
    finger = (finger + 1) % 3;
    frame(in);
    benchmark::DoNotOptimize(in.touches().data());
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      double(hw::bench::allocationCount() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_InputTaps);

}  // namespace

// Runs one world frame per benchmark iteration and reports the heap allocations per frame as the
// counter "allocs_per_frame". For benchmark programs of one source file that include
// bench/allocation_counter.h (this header includes it too). Under callgrind (--instr-atstart=no) only
// the counted frames are instrumented.
#pragma once

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include "bench/allocation_counter.h"

namespace hw::bench {

template <class W>
void runCountedFrames(benchmark::State& state, W& w) {
  long allocations = 0;
  long frames = 0;
  CALLGRIND_START_INSTRUMENTATION;
  for (auto _ : state) {
    const long before = allocationCount();
    w.run(1);
    allocations += allocationCount() - before;
    ++frames;
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

}  // namespace hw::bench

// Helpers for benchmarks that scale a workload over sizes (100 / 1,000 / 10,000): each case reports
// its cost per item and that cost as a ratio of the same benchmark's smallest size, so one run
// prints whether the cost per item stays flat. Sizes must be registered smallest first.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <map>
#include <string>

namespace hw::bench {

/// Times the loop body of a benchmark with a steady clock (the loop's own overhead included), and
/// with the thread's CPU clock: on a machine shared with other work the CPU time is the steadier
/// figure (time spent waiting for a core does not count).
class LoopTimer {
 public:
  void start() {
    start_ = std::chrono::steady_clock::now();
    cpuStart_ = threadCpuSeconds();
  }
  double stopSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  double stopCpuSeconds() const { return threadCpuSeconds() - cpuStart_; }

  static double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  }

 private:
  std::chrono::steady_clock::time_point start_;
  double cpuStart_ = 0;
};

/// Sets the counters "items", "ns_per_item" and "vs_smallest" (ns per item divided by the figure
/// of the same `family` at its smallest size, the first size it ran) from `seconds` spent over
/// the state's iterations, each handling `items` items. Google Benchmark runs a case several
/// times while it settles the iteration count; the smallest size's last run is the one kept.
inline void reportPerItem(benchmark::State& state, const std::string& family, double seconds, double items) {
  const double iterations = static_cast<double>(state.iterations());
  if (iterations <= 0 || items <= 0) return;
  const double nsPerItem = seconds * 1e9 / iterations / items;
  struct Smallest {
    double items;
    double nsPerItem;
  };
  static std::map<std::string, Smallest> smallest;
  auto it = smallest.try_emplace(family, Smallest{items, nsPerItem}).first;
  if (it->second.items == items) it->second.nsPerItem = nsPerItem;
  state.counters["items"] = items;
  state.counters["ns_per_item"] = nsPerItem;
  state.counters["vs_smallest"] = it->second.nsPerItem > 0 ? nsPerItem / it->second.nsPerItem : 0;
}

/// The same from the loop's CPU time: "cpu_ns_per_item" and "cpu_vs_smallest".
inline void reportCpuPerItem(benchmark::State& state, const std::string& family, double cpuSeconds, double items) {
  const double iterations = static_cast<double>(state.iterations());
  if (iterations <= 0 || items <= 0) return;
  const double nsPerItem = cpuSeconds * 1e9 / iterations / items;
  struct Smallest {
    double items;
    double nsPerItem;
  };
  static std::map<std::string, Smallest> smallest;
  auto it = smallest.try_emplace(family, Smallest{items, nsPerItem}).first;
  if (it->second.items == items) it->second.nsPerItem = nsPerItem;
  state.counters["cpu_ns_per_item"] = nsPerItem;
  state.counters["cpu_vs_smallest"] = it->second.nsPerItem > 0 ? nsPerItem / it->second.nsPerItem : 0;
}

}  // namespace hw::bench

// Look-ups by name and world walks for benchmark programs (engine/core/lookup_counts.h counts
// them): counters for the part measured, and a tracer. With the environment variable
// HW_TRACE_LOOKUPS=n, `armLookupTraceFromEnvironment()` prints the call stack (glibc's backtrace,
// to stderr) of each of the next n look-ups; read the frames with addr2line (RelWithDebInfo).
#pragma once

#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/lookup_counts.h"

namespace hw::bench {

inline std::atomic<long>& lookupTraceBudget() {
  static std::atomic<long> budget{0};
  return budget;
}

namespace detail {
inline void traceLookup(engine::LookupKind kind) {
  if (lookupTraceBudget().fetch_sub(1, std::memory_order_relaxed) <= 0) {
    engine::setLookupHook(nullptr);
    return;
  }
  const char* head = "--- look-up of ";
  (void)!write(2, head, std::strlen(head));
  const char* what = engine::lookupKindName(kind);
  (void)!write(2, what, std::strlen(what));
  (void)!write(2, "\n", 1);
  void* frames[48];
  const int depth = backtrace(frames, 48);
  backtrace_symbols_fd(frames, depth, 2);
}
}  // namespace detail

/// Prints the call stacks of the next `count` look-ups (0 disarms).
inline void armLookupTrace(long count) {
  lookupTraceBudget().store(count, std::memory_order_relaxed);
  engine::setLookupHook(count > 0 ? &detail::traceLookup : nullptr);
}
/// Arms the tracer with the count in HW_TRACE_LOOKUPS, when set.
inline void armLookupTraceFromEnvironment() {
  if (const char* n = std::getenv("HW_TRACE_LOOKUPS")) armLookupTrace(std::strtol(n, nullptr, 10));
}

/// Reports `counts` (the look-ups of the part measured) as `<prefix>lookups_per_frame` over
/// `frames` (or the plain count `<prefix>lookups` when frames is 0), and each kind met as
/// `<prefix>lookups_<kind>`, a count.
inline void reportLookups(benchmark::State& state, const engine::LookupCounts& counts, double frames,
                          const std::string& prefix) {
  const double total = static_cast<double>(counts.total());
  if (frames > 0)
    state.counters[prefix + "lookups_per_frame"] = total / frames;
  else
    state.counters[prefix + "lookups"] = total;
  for (size_t k = 0; k < engine::kLookupKinds; ++k)
    if (counts.byKind[k])
      state.counters[prefix + "lookups_" + engine::lookupKindName(static_cast<engine::LookupKind>(k))] =
          static_cast<double>(counts.byKind[k]);
}

}  // namespace hw::bench

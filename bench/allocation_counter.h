// Counts heap allocations for a benchmark program: include it in exactly one source file of the
// program (it replaces the global operator new and delete) and read `allocationCount()` around the
// part measured. The counter is atomic, so allocations on other threads count too.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace hw::bench {
inline std::atomic<long>& allocationCounter() {
  static std::atomic<long> count{0};
  return count;
}
/// Heap allocations made by the program so far.
inline long allocationCount() { return allocationCounter().load(std::memory_order_relaxed); }
}  // namespace hw::bench

void* operator new(std::size_t n) {
  hw::bench::allocationCounter().fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

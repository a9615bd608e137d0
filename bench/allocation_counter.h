// Counts heap allocations for a benchmark program: include it in exactly one source file of the
// program (it replaces the global operator new and delete and the C allocation calls) and read `allocationCount()` around the
// part measured. It counts the main thread's allocations only (the thread that ran the program's
// static initialisers): what a frame costs. Worker threads (the save writer, the audio device, the
// driver's own threads) are counted apart in `otherThreadAllocationCount()`.
//
// To find where the allocations come from, arm the tracer around the part measured:
// `armAllocationTrace(n)` prints the call stack (glibc's backtrace, to stderr) of each of the next
// n allocations; build with -g (RelWithDebInfo) and read the frames with addr2line, or run the
// program with the environment variable HW_TRACE_ALLOCATIONS=n, which benchmarks that call
// `armAllocationTraceFromEnvironment()` pass on.
#pragma once

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace hw::bench {
inline std::atomic<long>& allocationCounter() {
  static std::atomic<long> count{0};
  return count;
}
inline std::atomic<long>& otherThreadAllocationCounter() {
  static std::atomic<long> count{0};
  return count;
}
/// Heap allocations made by the main thread so far.
inline long allocationCount() { return allocationCounter().load(std::memory_order_relaxed); }
/// Heap allocations made by every other thread so far.
inline long otherThreadAllocationCount() { return otherThreadAllocationCounter().load(std::memory_order_relaxed); }

inline std::atomic<long>& allocationTraceBudget() {
  static std::atomic<long> budget{0};
  return budget;
}
/// Prints the call stack of each of the next `count` allocations (0 disarms).
inline void armAllocationTrace(long count) { allocationTraceBudget().store(count, std::memory_order_relaxed); }
/// Arms the tracer with the count in HW_TRACE_ALLOCATIONS, when set.
inline void armAllocationTraceFromEnvironment() {
  if (const char* n = std::getenv("HW_TRACE_ALLOCATIONS")) armAllocationTrace(std::strtol(n, nullptr, 10));
}

namespace detail {
inline void traceAllocation(std::size_t n) {
  // No allocation in here: the stack goes straight to stderr; a flag keeps the tracer from
  // tracing itself (backtrace may allocate on its first call).
  static thread_local bool inside = false;
  if (inside || allocationTraceBudget().load(std::memory_order_relaxed) <= 0) return;
  inside = true;
  if (allocationTraceBudget().fetch_sub(1, std::memory_order_relaxed) > 0) {
    char line[64];
    int len = 0;
    const char head[] = "--- allocation of ";
    for (char c : head)
      if (c) line[len++] = c;
    char digits[24];
    int d = 0;
    do {
      digits[d++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n && d < 24);
    while (d) line[len++] = digits[--d];
    line[len++] = '\n';
    (void)!write(2, line, static_cast<size_t>(len));
    void* frames[48];
    const int depth = backtrace(frames, 48);
    backtrace_symbols_fd(frames, depth, 2);
  }
  inside = false;
}
}  // namespace detail
}  // namespace hw::bench

// Every way onto the heap counts once: the plain and aligned operator new (new[] goes through
// them) and the C allocation calls that libraries make directly (Bullet, Detour, SDL, stb). glibc's
// own entry points do the work, so an operator new is not counted again as a malloc.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace hw::bench::detail {
// The main thread runs the static initialisers; before this one has run (allocations of earlier
// initialisers) nothing is told apart, and those count as the main thread's.
inline const pthread_t mainThread = pthread_self();
inline bool onMainThread() {
  static const pthread_t none{};
  return pthread_equal(mainThread, none) || pthread_equal(pthread_self(), mainThread);
}
inline void countAllocation(std::size_t n) {
  if (!onMainThread()) {
    otherThreadAllocationCounter().fetch_add(1, std::memory_order_relaxed);
    return;
  }
  allocationCounter().fetch_add(1, std::memory_order_relaxed);
  traceAllocation(n);
}
}  // namespace hw::bench::detail

extern "C" {
void* malloc(std::size_t n) {
  hw::bench::detail::countAllocation(n);
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
  hw::bench::detail::countAllocation(count * n);
  return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) {
  hw::bench::detail::countAllocation(n);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t n) {
  hw::bench::detail::countAllocation(n);
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t align) {
  hw::bench::detail::countAllocation(n);
  if (void* p = __libc_memalign(static_cast<std::size_t>(align), n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }

// WorkerPool: a fixed set of threads, started once, that run one parallel-for at a time beside the
// thread that asks for it.
//
// - A World holds one as a service (`WorkerPool pool(world);`, found with
//   world.service<WorkerPool>()); made before play, so nothing is made or started in a frame.
// - `parallelFor(count, minPerPart, body)` splits [0, count) into contiguous parts of nearly equal
//   size, one per participant (part 0 on the calling thread, part i on worker i), in a fixed way
//   that depends only on `count`, `minPerPart` and the thread count: `body(begin, end, part)`.
//   It returns when every part has run. A count below 2 * minPerPart runs in one part on the
//   calling thread and wakes nobody.
// - Idle workers sleep (a futex wait on their own word), they do not spin.
// - One caller at a time: the thread that made the pool (the main thread). A parallelFor asked
//   from inside a body runs inline as one part. A body must not throw.
// - The thread count: `defaultThreadCount()` is HW_WORKER_THREADS when that is set to a number
//   0..kMaxThreads (0: everything runs on the calling thread), else the hardware threads minus
//   one, at most kDefaultMaxThreads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class World;

class WorkerPool {
 public:
  /// The most threads a pool is made with (an asked count above is cut to it).
  static constexpr int kMaxThreads = 16;
  /// The most threads the default count gives.
  static constexpr int kDefaultMaxThreads = 4;

  /// HW_WORKER_THREADS when set to a whole number 0..kMaxThreads; else the hardware threads minus
  /// one, at most kDefaultMaxThreads (0 on a one-thread machine). A bad value is logged once per
  /// pool made and the hardware's count used.
  static int defaultThreadCount();

  /// A pool of `threads` workers (cut to 0..kMaxThreads), not attached to any world.
  explicit WorkerPool(int threads);
  /// The same, attached to `world` as its service (detached again when the pool goes).
  explicit WorkerPool(World& world, int threads = defaultThreadCount());
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// The worker threads (0: every part runs on the caller).
  int threadCount() const { return int(workers_.size()); }
  /// The most parts a parallelFor splits into: the workers and the caller.
  int participants() const { return threadCount() + 1; }

  /// How many parts parallelFor(count, minPerPart, ...) uses: as many participants as give each
  /// at least `minPerPart` items (at least 1 part).
  int partsFor(size_t count, size_t minPerPart) const;
  /// The items of part `part` of `parts` over [0, count): [begin, end).
  static std::pair<size_t, size_t> partRange(size_t count, int parts, int part) {
    return {count * size_t(part) / size_t(parts), count * size_t(part + 1) / size_t(parts)};
  }

  /// Runs body(begin, end, part) over [0, count) in partsFor(count, minPerPart) parts (see above)
  /// and waits for all of them.
  template <class Body>
  void parallelFor(size_t count, size_t minPerPart, Body&& body) {
    using B = std::remove_reference_t<Body>;
    run(count, minPerPart, const_cast<void*>(static_cast<const void*>(&body)),
        [](void* b, size_t begin, size_t end, int part) { (*static_cast<B*>(b))(begin, end, part); });
  }

 private:
  using Trampoline = void (*)(void*, size_t, size_t, int);
  struct Worker;
  void run(size_t count, size_t minPerPart, void* body, Trampoline call);
  void loop(Worker& w, int part);

  std::vector<std::unique_ptr<Worker>> workers_;
  std::atomic<uint32_t> remaining_{0};  // parts still running on workers
  bool busy_ = false;                   // a parallelFor is under way (set by the caller only)
  World* world_ = nullptr;
};

}  // namespace engine

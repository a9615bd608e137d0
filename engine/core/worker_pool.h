// WorkerPool: a fixed set of threads, started once, that run one parallel-for at a time beside the
// thread that asks for it.
//
// - A World holds one as a service (`WorkerPool pool(world);`, found with
//   world.service<WorkerPool>()); made before play, so nothing is made or started in a frame.
// - `parallelFor(count, minPerPart, body)` splits [0, count) into contiguous parts of nearly equal
//   size, one per participant (part 0 on the calling thread, part i on worker i), in a fixed way
//   that depends only on `count`, `minPerPart` and the thread count: `body(begin, end, part)`.
//   With a `chunk` size, the range is cut into chunks of that many instead, taken in order by
//   whichever participant is free (the caller starts at once, the workers as they wake; body is
//   called once per chunk): which part runs an item then varies from run to run, so a body that
//   wants the same results every time writes only each item's own result and its part's own
//   scratch. Waking a sleeping thread can take longer than a small job (a few hundred
//   microseconds on a virtual machine), and taking chunks keeps the caller from waiting for the
//   latest: it returns when every item has run, without waiting for a worker that has not woken
//   yet. A job of fixed parts returns when every worker has answered it. A count below
//   2 * minPerPart runs in one part on the calling thread and wakes nobody.
// - Idle workers sleep (a futex wait on one shared word, woken together), they do not spin.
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
  /// Limits of a job taken in chunks.
  static constexpr size_t kMaxChunk = 255;
  static constexpr size_t kMaxCount = size_t(1) << 21;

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
  /// and waits for all of them; with `chunk` > 0 the participants take chunks of that size in
  /// turn as they come free (a chunk is cut to kMaxChunk; a count of kMaxCount or more runs in
  /// fixed parts).
  template <class Body>
  void parallelFor(size_t count, size_t minPerPart, Body&& body, size_t chunk = 0) {
    using B = std::remove_reference_t<Body>;
    run(count, minPerPart, chunk, const_cast<void*>(static_cast<const void*>(&body)),
        [](void* b, size_t begin, size_t end, int part) { (*static_cast<B*>(b))(begin, end, part); });
  }

 private:
  using Trampoline = void (*)(void*, size_t, size_t, int);
  struct Worker;
  void run(size_t count, size_t minPerPart, size_t chunk, void* body, Trampoline call);
  void loop(Worker& w, int part);
  /// Takes chunks of the job in `claim_` (generation `generation`) until none is left.
  void takeChunks(uint32_t generation, int part);

  std::vector<std::unique_ptr<Worker>> workers_;
  // The job: its body, written by the caller before it opens the job in claim_, read by a worker
  // only while the job is open to it (see worker_pool.cpp).
  void* body_ = nullptr;
  Trampoline call_ = nullptr;
  size_t count_ = 0;  // a job of fixed parts' count
  alignas(64) std::atomic<uint64_t> claim_{0};     // the job's generation, kind and progress
  alignas(64) std::atomic<uint32_t> generation_{0};  // bumped for each job (and to stop); workers wait on it
  alignas(64) std::atomic<uint32_t> inFlight_{0};    // workers between looking at claim_ and done with it
  std::atomic<uint32_t> answered_{0};                // workers done with a job of fixed parts
  bool busy_ = false;                                // a parallelFor is under way (set by the caller only)
  World* world_ = nullptr;
};

}  // namespace engine

#include "engine/core/worker_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// Each worker's word and part on a line of its own, so waking one touches no other's.
struct alignas(64) WorkerPool::Worker {
  std::atomic<uint32_t> go{0};  // bumped by the caller for each part given (or to stop)
  uint32_t seen = 0;            // the last go this worker answered (its own thread only)
  bool stop = false;
  size_t begin = 0, end = 0;
  void* body = nullptr;
  Trampoline call = nullptr;
  std::thread thread;
};

int WorkerPool::defaultThreadCount() {
  const unsigned hardware = std::thread::hardware_concurrency();
  const int fromHardware = std::min(kDefaultMaxThreads, hardware > 1 ? int(hardware) - 1 : 0);
  const char* set = std::getenv("HW_WORKER_THREADS");
  if (!set) return fromHardware;
  char* stop = nullptr;
  errno = 0;
  const long n = std::strtol(set, &stop, 10);
  if (*set == '\0' || *stop != '\0' || errno != 0 || n < 0 || n > kMaxThreads) {
    log::error(std::string("WorkerPool: HW_WORKER_THREADS=\"") + set + "\" is not a whole number 0 to " +
               std::to_string(kMaxThreads) + "; using " + std::to_string(fromHardware));
    return fromHardware;
  }
  return int(n);
}

WorkerPool::WorkerPool(int threads) {
  threads = std::clamp(threads, 0, kMaxThreads);
  workers_.reserve(size_t(threads));
  for (int i = 0; i < threads; ++i) workers_.push_back(std::make_unique<Worker>());
  for (int i = 0; i < threads; ++i) {
    Worker& w = *workers_[size_t(i)];
    w.thread = std::thread([this, &w, part = i + 1] { loop(w, part); });
  }
}

WorkerPool::WorkerPool(World& world, int threads) : WorkerPool(threads) {
  if (world.service<WorkerPool>()) log::error("WorkerPool: this World already has a worker pool; the newer one replaces it");
  world_ = &world;
  world.attachService(this);
}

WorkerPool::~WorkerPool() {
  if (world_) world_->detachService(this);
  for (auto& w : workers_) {
    w->stop = true;
    w->go.fetch_add(1, std::memory_order_release);
    w->go.notify_one();
  }
  for (auto& w : workers_)
    if (w->thread.joinable()) w->thread.join();
}

void WorkerPool::loop(Worker& w, int part) {
  for (;;) {
    uint32_t go = w.go.load(std::memory_order_acquire);
    while (go == w.seen) {
      w.go.wait(go, std::memory_order_acquire);
      go = w.go.load(std::memory_order_acquire);
    }
    w.seen = go;
    if (w.stop) return;
    w.call(w.body, w.begin, w.end, part);
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) remaining_.notify_one();
  }
}

int WorkerPool::partsFor(size_t count, size_t minPerPart) const {
  const size_t least = std::max<size_t>(minPerPart, 1);
  return int(std::clamp<size_t>(count / least, 1, size_t(participants())));
}

void WorkerPool::run(size_t count, size_t minPerPart, void* body, Trampoline call) {
  if (count == 0) return;
  const int parts = busy_ ? 1 : partsFor(count, minPerPart);
  if (parts == 1) {
    call(body, 0, count, 0);
    return;
  }
  busy_ = true;
  remaining_.store(uint32_t(parts - 1), std::memory_order_relaxed);
  for (int part = 1; part < parts; ++part) {
    Worker& w = *workers_[size_t(part - 1)];
    const auto [begin, end] = partRange(count, parts, part);
    w.begin = begin;
    w.end = end;
    w.body = body;
    w.call = call;
    w.go.fetch_add(1, std::memory_order_release);
    w.go.notify_one();
  }
  const auto [begin, end] = partRange(count, parts, 0);
  call(body, begin, end, 0);
  for (uint32_t left = remaining_.load(std::memory_order_acquire); left != 0;
       left = remaining_.load(std::memory_order_acquire))
    remaining_.wait(left, std::memory_order_acquire);
  busy_ = false;
}

}  // namespace engine

#include "engine/core/worker_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

struct WorkerPool::Worker {
  uint32_t seen = 0;  // the last generation this worker answered (its own thread only)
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

// The job word claim_: its generation's low 12 bits, its kind, and for a job taken in chunks the
// chunk size, the count and the next item to take (for a job of fixed parts: the count and the
// parts). A worker adds itself to inFlight_ before it reads the word and leaves when done with
// the job; the caller closes the job in the word before it waits for inFlight_ to drain. So a
// worker that took a chunk (a compare-exchange on the open word, which also makes the caller's
// body_ and call_ visible to it) holds the caller in the job until it is done, and one that comes
// late finds the job closed or a later one in the word and leaves it alone. (A worker would have
// to stall between reading generation_ and claim_ for 4,096 jobs to mistake an old job for its
// own.)
namespace {
enum Kind : uint64_t { kClosed = 0, kChunks = 1, kParts = 2, kStop = 3 };
constexpr uint64_t kFieldBits = 21, kFieldMask = (uint64_t(1) << kFieldBits) - 1;
uint64_t pack(uint32_t generation, Kind kind, uint64_t chunk, uint64_t count, uint64_t next) {
  return (uint64_t(generation & 0xfffu) << 52) | (uint64_t(kind) << 50) | (chunk << 42) | (count << kFieldBits) | next;
}
uint32_t generationOf(uint64_t w) { return uint32_t(w >> 52); }
Kind kindOf(uint64_t w) { return Kind((w >> 50) & 3u); }
uint64_t chunkOf(uint64_t w) { return (w >> 42) & 0xffu; }
uint64_t countOf(uint64_t w) { return (w >> kFieldBits) & kFieldMask; }
uint64_t nextOf(uint64_t w) { return w & kFieldMask; }

// The caller's wait for the workers still on its job: they are running (a chunk, a part), so the
// wait is short, and a sleeping caller can take far longer to wake than that (a few hundred
// microseconds on a virtual machine). It polls for a while, then sleeps.
template <class Done>
void awaitWorkers(std::atomic<uint32_t>& word, Done done) {
  for (int i = 0; i < 20000; ++i) {
    if (done(word.load())) return;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  for (uint32_t n = word.load(); !done(n); n = word.load()) word.wait(n);
}
}  // namespace

WorkerPool::~WorkerPool() {
  if (world_) world_->detachService(this);
  const uint32_t g = generation_.load() + 1;
  claim_.store(pack(g, kStop, 0, 0, 0));
  generation_.store(g);
  generation_.notify_all();
  for (auto& w : workers_)
    if (w->thread.joinable()) w->thread.join();
}

void WorkerPool::takeChunks(uint32_t generation, int part) {
  uint64_t w = claim_.load();
  while (generationOf(w) == (generation & 0xfffu) && kindOf(w) == kChunks && nextOf(w) < countOf(w)) {
    const uint64_t begin = nextOf(w), end = std::min(countOf(w), begin + chunkOf(w));
    if (!claim_.compare_exchange_weak(w, (w & ~kFieldMask) | end)) continue;
    call_(body_, size_t(begin), size_t(end), part);
    w = claim_.load();
  }
}

void WorkerPool::loop(Worker& w, int part) {
  for (;;) {
    uint32_t generation = generation_.load();
    while (generation == w.seen) {
      generation_.wait(generation);
      generation = generation_.load();
    }
    w.seen = generation;
    inFlight_.fetch_add(1);
    const uint64_t word = claim_.load();
    if (generationOf(word) == (generation & 0xfffu)) {
      if (kindOf(word) == kStop) {
        inFlight_.fetch_sub(1);
        return;
      }
      if (kindOf(word) == kChunks) takeChunks(generation, part);
      if (kindOf(word) == kParts) {
        // The caller waits for every worker's answer, so the job stays as it is until then.
        const int parts = int(nextOf(word));
        if (part < parts) {
          const auto [begin, end] = partRange(count_, parts, part);
          if (begin < end) call_(body_, begin, end, part);
        }
        if (answered_.fetch_add(1) + 1 == uint32_t(workers_.size())) answered_.notify_one();
      }
    }
    if (inFlight_.fetch_sub(1) == 1) inFlight_.notify_one();
  }
}

int WorkerPool::partsFor(size_t count, size_t minPerPart) const {
  const size_t least = std::max<size_t>(minPerPart, 1);
  return int(std::clamp<size_t>(count / least, 1, size_t(participants())));
}

void WorkerPool::run(size_t count, size_t minPerPart, size_t chunk, void* body, Trampoline call) {
  if (count == 0) return;
  const int parts = busy_ ? 1 : partsFor(count, minPerPart);
  if (parts == 1) {
    call(body, 0, count, 0);
    return;
  }
  busy_ = true;
  body_ = body;
  call_ = call;
  const uint32_t g = generation_.load() + 1;
  const bool chunks = chunk > 0 && count < kMaxCount;
  if (chunks) {
    claim_.store(pack(g, kChunks, std::min(chunk, kMaxChunk), count, 0));
  } else {
    count_ = count;
    answered_.store(0);
    claim_.store(pack(g, kParts, 0, 0, uint64_t(parts)));
  }
  generation_.store(g);
  generation_.notify_all();
  if (chunks) {
    takeChunks(g, 0);
  } else {
    const auto [begin, end] = partRange(count, parts, 0);
    call(body, begin, end, 0);
    const uint32_t all = uint32_t(workers_.size());
    awaitWorkers(answered_, [all](uint32_t n) { return n == all; });
  }
  claim_.store(pack(g, kClosed, 0, 0, 0));
  awaitWorkers(inFlight_, [](uint32_t n) { return n == 0; });
  busy_ = false;
}

}  // namespace engine

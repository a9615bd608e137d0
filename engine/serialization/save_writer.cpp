#include "engine/serialization/save_writer.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"
#include "engine/serialization/save_file.h"

namespace engine::serialization {

namespace fs = std::filesystem;

namespace {

std::atomic<SaveWriter*>& installed() {
  static std::atomic<SaveWriter*> writer{nullptr};
  return writer;
}

constexpr std::chrono::milliseconds kLongestRetryDelay{60000};

}  // namespace

void setSaveWriter(SaveWriter* writer) { installed() = writer; }
SaveWriter* saveWriter() { return installed(); }

void waitForPendingSaves() {
  if (SaveWriter* w = saveWriter()) w->drain();
}

SaveWriter::SaveWriter(WriteFn write) : write_(std::move(write)) {
  if (!write_) write_ = [](const fs::path& file, std::span<const uint8_t> bytes) { return storeSaveFile(file, bytes); };
  worker_ = std::thread([this] { workerLoop(); });
}

SaveWriter::~SaveWriter() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
    retryNow(nullptr);
  }
  wake_.notify_one();
  worker_.join();
}

SaveWriter::Lane* SaveWriter::findLane(const fs::path& file) const {
  // Compared as texts: a path's own comparison walks its parts.
  for (const auto& lane : lanes_)
    if (lane->file.native() == file.native()) return lane.get();
  return nullptr;
}

SaveWriter::Lane& SaveWriter::laneOf(const fs::path& file) {
  if (Lane* lane = findLane(file)) return *lane;
  lanes_.push_back(std::make_unique<Lane>());
  lanes_.back()->file = file;
  return *lanes_.back();
}

void SaveWriter::queue(Lane& lane) {
  // The newer bytes hold the whole record: a write of the file still waiting is replaced, and
  // with it its failure state (the newer write is a first attempt).
  lane.queued = true;
  lane.notBefore = {};
  lane.delay = std::chrono::milliseconds{0};
  lane.failed = false;
  lane.serial = nextSerial_++;
}

void SaveWriter::submit(const fs::path& file, std::span<const uint8_t> bytes) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    Lane& lane = laneOf(file);
    lane.bytes.assign(bytes.begin(), bytes.end());
    lane.source.reset();
    queue(lane);
  }
  wake_.notify_one();
}

void SaveWriter::submit(const fs::path& file, std::shared_ptr<Source> source) {
  if (!source) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    Lane& lane = laneOf(file);
    lane.bytes.clear();
    lane.source = std::move(source);
    queue(lane);
  }
  wake_.notify_one();
}

void SaveWriter::prepare(const fs::path& file) {
  std::lock_guard<std::mutex> guard(lock_);
  (void)laneOf(file);
}

void SaveWriter::waitFor(const fs::path& file) {
  std::unique_lock<std::mutex> guard(lock_);
  Lane* lane = findLane(file);
  if (!lane) return;
  auto busy = [&] { return running_ == lane || lane->queued; };
  if (!busy()) return;
  ++lane->givingUp;
  retryNow(lane);
  wake_.notify_one();
  done_.wait(guard, [&] { return !busy(); });
  --lane->givingUp;
}

void SaveWriter::drain() {
  std::unique_lock<std::mutex> guard(lock_);
  const uint64_t upTo = nextSerial_ - 1;
  const uint64_t attemptsBefore = attempts_;
  retryNow(nullptr);
  wake_.notify_one();
  done_.wait(guard, [&] {
    if (running_ && runningSerial_ <= upTo) return false;
    // Done: every write handed over before the call landed, or failed again since the call.
    return std::all_of(lanes_.begin(), lanes_.end(), [&](const std::unique_ptr<Lane>& l) {
      return !l->queued || l->serial > upTo || (l->failed && l->lastAttempt > attemptsBefore);
    });
  });
}

std::size_t SaveWriter::pending() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::size_t n = running_ ? 1 : 0;
  for (const auto& l : lanes_) n += l->queued ? 1 : 0;
  return n;
}

void SaveWriter::retryNow(Lane* lane) {
  for (const auto& l : lanes_)
    if (!lane || l.get() == lane) l->notBefore = {};
}

SaveWriter::Lane* SaveWriter::nextReady(Clock::time_point now) const {
  Lane* next = nullptr;
  for (const auto& l : lanes_)
    if (l->queued && l.get() != running_ && l->notBefore <= now && (!next || l->serial < next->serial)) next = l.get();
  return next;
}

void SaveWriter::workerLoop() {
  std::unique_lock<std::mutex> guard(lock_);
  std::string reason;
  for (;;) {
    Lane* lane = nextReady(Clock::now());
    if (!lane) {
      const bool anyQueued =
          std::any_of(lanes_.begin(), lanes_.end(), [](const std::unique_ptr<Lane>& l) { return l->queued; });
      if (!anyQueued && stop_) return;
      if (!anyQueued) {
        wake_.wait(guard);
      } else {
        Clock::time_point soonest = Clock::time_point::max();
        for (const auto& l : lanes_)
          if (l->queued) soonest = std::min(soonest, l->notBefore);
        wake_.wait_until(guard, soonest);
      }
      continue;
    }
    // The lane's waiting write becomes the running one; the lane can take a newer one meanwhile.
    lane->queued = false;
    work_.swap(lane->bytes);
    std::shared_ptr<Source> source = std::move(lane->source);
    lane->source.reset();
    const bool wasFailed = lane->failed;
    const std::chrono::milliseconds delay = lane->delay;
    const uint64_t serial = lane->serial;
    running_ = lane;
    runningSerial_ = serial;
    lane->lastAttempt = ++attempts_;
    guard.unlock();

    reason.clear();
    const bool made = !source || source->produce(work_, reason);
    const bool ok = made && write_(lane->file, work_);
    source.reset();

    guard.lock();
    running_ = nullptr;
    const bool superseded = lane->queued;
    if (!made) {
      // A snapshot that would not read back: the old file stays; the holder hears of it through
      // its source and keeps its record to write again.
      log::error("Save file " + lane->file.string() + " is not written: the record would not read back: " + reason);
    } else if (ok) {
      if (wasFailed) log::info("Save file " + lane->file.string() + " was written at last");
    } else if (superseded) {
      // A newer write of the file is queued: it replaces these bytes.
    } else if (stop_ || lane->givingUp > 0) {
      log::error("Save file " + lane->file.string() + " is not saved: its last change could not be written" +
                 (stop_ ? " before the game closed" : " before the file was read again"));
    } else {
      if (!wasFailed)
        log::error("Save file " + lane->file.string() +
                   ": the write failed; the previous file is kept and the write is tried again until it lands");
      // Waits again with the bytes made (a source is not asked twice for one write).
      lane->queued = true;
      lane->bytes.swap(work_);
      lane->serial = serial;
      lane->delay = wasFailed ? std::min(kLongestRetryDelay, delay * 2)
                              : std::chrono::duration_cast<std::chrono::milliseconds>(kRetryDelay);
      lane->failed = true;
      lane->notBefore = Clock::now() + lane->delay;
    }
    done_.notify_all();
  }
}

}  // namespace engine::serialization

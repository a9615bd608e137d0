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

void SaveWriter::submit(fs::path file, std::vector<uint8_t> bytes) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The newer bytes hold the whole record: a write of the file still waiting is dropped.
    std::erase_if(queue_, [&](const Job& j) { return j.file == file; });
    Job job;
    job.file = std::move(file);
    job.bytes = std::move(bytes);
    job.serial = nextSerial_++;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SaveWriter::waitFor(const fs::path& file) {
  std::unique_lock<std::mutex> guard(lock_);
  auto busy = [&] {
    if (running_ && runningFile_ == file) return true;
    return std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.file == file; });
  };
  if (!busy()) return;
  givingUp_.push_back(file);
  retryNow(&file);
  wake_.notify_one();
  done_.wait(guard, [&] { return !busy(); });
  givingUp_.erase(std::find(givingUp_.begin(), givingUp_.end(), file));
}

void SaveWriter::drain() {
  std::unique_lock<std::mutex> guard(lock_);
  const uint64_t upTo = nextSerial_ - 1;
  const uint64_t attemptsBefore = attempts_;
  retryNow(nullptr);
  wake_.notify_one();
  done_.wait(guard, [&] {
    if (running_ && runningSerial_ <= upTo) return false;
    // Done: every job handed over before the call landed, or failed again since the call.
    return std::all_of(queue_.begin(), queue_.end(),
                       [&](const Job& j) { return j.serial > upTo || (j.failed && j.lastAttempt > attemptsBefore); });
  });
}

std::size_t SaveWriter::pending() const {
  std::lock_guard<std::mutex> guard(lock_);
  return queue_.size() + (running_ ? 1 : 0);
}

void SaveWriter::retryNow(const fs::path* file) {
  for (Job& j : queue_)
    if (!file || j.file == *file) j.notBefore = {};
}

std::size_t SaveWriter::nextReady(Clock::time_point now) const {
  for (std::size_t i = 0; i < queue_.size(); ++i)
    if (queue_[i].notBefore <= now) return i;
  return queue_.size();
}

void SaveWriter::workerLoop() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    std::size_t next = nextReady(Clock::now());
    if (next == queue_.size()) {
      if (queue_.empty() && stop_) return;
      if (queue_.empty()) {
        wake_.wait(guard);
      } else {
        auto soonest = std::min_element(queue_.begin(), queue_.end(), [](const Job& a, const Job& b) {
                         return a.notBefore < b.notBefore;
                       })->notBefore;
        wake_.wait_until(guard, soonest);
      }
      continue;
    }
    Job job = std::move(queue_[next]);
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(next));
    running_ = true;
    runningFile_ = job.file;
    runningSerial_ = job.serial;
    job.lastAttempt = ++attempts_;
    guard.unlock();

    const bool ok = write_(job.file, job.bytes);

    guard.lock();
    running_ = false;
    runningFile_.clear();
    const bool superseded =
        std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.file == job.file; });
    if (ok) {
      if (job.failed) log::info("Save file " + job.file.string() + " was written at last");
    } else if (superseded) {
      // A newer write of the file is queued: it replaces these bytes.
    } else if (stop_ || std::find(givingUp_.begin(), givingUp_.end(), job.file) != givingUp_.end()) {
      log::error("Save file " + job.file.string() + " is not saved: its last change could not be written" +
                 (stop_ ? " before the game closed" : " before the file was read again"));
    } else {
      if (!job.failed)
        log::error("Save file " + job.file.string() +
                   ": the write failed; the previous file is kept and the write is tried again until it lands");
      job.delay = job.failed ? std::min(kLongestRetryDelay, job.delay * 2)
                             : std::chrono::duration_cast<std::chrono::milliseconds>(kRetryDelay);
      job.failed = true;
      job.notBefore = Clock::now() + job.delay;
      queue_.push_back(std::move(job));
    }
    done_.notify_all();
  }
}

}  // namespace engine::serialization

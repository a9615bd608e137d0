// SaveWriter: the worker thread that puts record files on the disk, so a frame that saves only
// serialises and hands the bytes over.
//
// Rules:
// - One worker thread per writer, started by the constructor. It owns nothing of the game: it is
//   handed a file name and the finished bytes, and writes them as storeSaveFile does (temporary
//   file, flush to the device, rename, flush of the folder), so a crash, a kill or a full disk
//   leaves the old or the new file whole.
// - Writes of one file land in the order they were handed over. A write still waiting when a newer
//   one of the same file arrives is dropped (the newer bytes hold the whole record), so the file
//   ends with the last bytes handed over. Writes of different files keep their order too.
// - A failed write is logged and tried again after kRetryDelay, the delay doubling up to a minute,
//   until it lands or a newer write of the same file replaces it (the old file stays meanwhile).
// - waitFor(file) and drain() block until the writes handed over so far are done; a failed write
//   waiting for its retry is tried at once. waitFor gives up a write that fails again (its bytes
//   are not saved: logged, naming the file), since the caller is about to read the file; drain
//   keeps it for its next retry. The destructor drains, gives up what still fails (logged) and
//   joins the thread: the game's exit waits for its saves.
// - submit, waitFor, drain and pending may be called from any thread; the app calls them from
//   the main thread.
//
// The app owns one writer for the run and installs it with setSaveWriter; SaveFile::store then
// hands its checked bytes to it and SaveFile::load waits for the file's writes before reading.
// Without an installed writer (tests, tools) stores write at once on the calling thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace engine::serialization {

class SaveWriter {
 public:
  /// Writes the bytes to the file; true when they landed. The default is storeSaveFile.
  using WriteFn = std::function<bool(const std::filesystem::path&, std::span<const uint8_t>)>;

  static constexpr std::chrono::milliseconds kRetryDelay{1000};

  explicit SaveWriter(WriteFn write = {});
  /// Drains (see above) and stops the worker.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  /// Hands `bytes` over to be written to `file`; returns at once.
  void submit(std::filesystem::path file, std::vector<uint8_t> bytes);
  /// Blocks until no write of `file` is queued or running (a failed one is tried once more, then given up).
  void waitFor(const std::filesystem::path& file);
  /// Blocks until every write handed over is done or failed again (failed ones stay for their retry).
  void drain();
  /// Writes queued or running, failed ones waiting for a retry included.
  std::size_t pending() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Job {
    std::filesystem::path file;
    std::vector<uint8_t> bytes;
    Clock::time_point notBefore{};  ///< a failed write waits for its retry
    std::chrono::milliseconds delay{0};  ///< the wait before the next retry
    bool failed = false;                 ///< failed at least once
    uint64_t serial = 0;                 ///< order of submission, for waiting
    uint64_t lastAttempt = 0;            ///< attempts_ when it was last written
  };

  void workerLoop();
  /// Index of the next job the worker may start now; npos when none.
  std::size_t nextReady(Clock::time_point now) const;
  /// Moves the retry of every failed job (of `file`, or all when empty) to now.
  void retryNow(const std::filesystem::path* file);

  WriteFn write_;
  mutable std::mutex lock_;
  std::condition_variable wake_;  ///< the worker: work arrived or a retry is due
  std::condition_variable done_;  ///< waiters: a job finished
  std::deque<Job> queue_;
  bool running_ = false;           ///< a job is being written
  std::filesystem::path runningFile_;
  uint64_t runningSerial_ = 0;
  uint64_t nextSerial_ = 1;
  uint64_t attempts_ = 0;  ///< writes started so far
  /// Failed jobs of these waits are given up after one more try.
  std::vector<std::filesystem::path> givingUp_;
  bool stop_ = false;
  std::thread worker_;
};

/// The writer SaveFile::store hands its bytes to; null clears it (stores then write at once).
/// Process-wide, like the data folder: the app sets it after choosing the data folder and clears
/// it before the writer is destroyed.
void setSaveWriter(SaveWriter* writer);
SaveWriter* saveWriter();

/// Blocks until the installed writer's writes are done (nothing without one). A new scene's
/// frame driver calls it before the records are read again.
void waitForPendingSaves();

}  // namespace engine::serialization

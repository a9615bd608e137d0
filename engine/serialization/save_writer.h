// SaveWriter: the worker thread that puts record files on the disk, so a frame that saves only
// hands the bytes over, or a snapshot of the record that the worker serialises.
//
// Rules:
// - One worker thread per writer, started by the constructor. It owns nothing of the game: it is
//   handed a file name and the finished bytes (or a source that makes them from a snapshot the
//   holder copied, never the live record), and writes them as storeSaveFile does (temporary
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
//   the main thread. Once a file was written, handing its next write over allocates nothing:
//   each file keeps its own lane with its buffers, and a record's bytes may be made on the
//   worker from a snapshot its holder refreshes in the frame (Source), so the frame does not
//   serialise either. A write made from a source is read back before it is written; when it
//   would not read back it is dropped (logged) and the old file stays.
//
// The app owns one writer for the run and installs it with setSaveWriter; SaveFile::store then
// hands its checked bytes to it and SaveFile::load waits for the file's writes before reading.
// Without an installed writer (tests, tools) stores write at once on the calling thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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

  /// Makes a file's bytes on the writer's thread: a record's snapshot, refreshed by its holder in
  /// the frame, serialised and read back there. Shared by the holder and the writer.
  class Source {
   public:
    virtual ~Source() = default;
    /// Puts the bytes in `bytes` (storage the writer keeps) and reads them back; false, with the
    /// reason, when they would not read back: nothing is written then (logged by the writer).
    virtual bool produce(std::vector<uint8_t>& bytes, std::string& reason) = 0;
  };

  static constexpr std::chrono::milliseconds kRetryDelay{1000};

  explicit SaveWriter(WriteFn write = {});
  /// Drains (see above) and stops the worker.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  /// Hands `bytes` over to be written to `file`; returns at once.
  void submit(const std::filesystem::path& file, std::span<const uint8_t> bytes);
  void submit(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    submit(file, std::span<const uint8_t>(bytes));
  }
  /// Hands over a write of `file` whose bytes `source` makes on the writer's thread.
  void submit(const std::filesystem::path& file, std::shared_ptr<Source> source);
  /// Makes the file's lane ahead of its first write (a record's load), so that the first write in
  /// play allocates nothing either.
  void prepare(const std::filesystem::path& file);
  /// Blocks until no write of `file` is queued or running (a failed one is tried once more, then given up).
  void waitFor(const std::filesystem::path& file);
  /// Blocks until every write handed over is done or failed again (failed ones stay for their retry).
  void drain();
  /// Writes queued or running, failed ones waiting for a retry included.
  std::size_t pending() const;

 private:
  using Clock = std::chrono::steady_clock;
  /// One file's writes: at most one waiting (a newer one replaces it) besides the one running.
  /// Kept for the writer's life with its storage, so that a file written before hands its next
  /// write over without allocating.
  struct Lane {
    std::filesystem::path file;           ///< never changed once made (the worker reads it unlocked)
    bool queued = false;                  ///< a write waits
    std::vector<uint8_t> bytes;           ///< the waiting write's bytes (when no source)
    std::shared_ptr<Source> source;       ///< the waiting write's bytes are made from it
    Clock::time_point notBefore{};        ///< a failed write waits for its retry
    std::chrono::milliseconds delay{0};   ///< the wait before the next retry
    bool failed = false;                  ///< the waiting write failed at least once
    uint64_t serial = 0;                  ///< order of submission, for waiting
    uint64_t lastAttempt = 0;             ///< attempts_ when it was last written
    int givingUp = 0;                     ///< waits that give a failed write up after one more try
  };

  void workerLoop();
  Lane& laneOf(const std::filesystem::path& file);  ///< lock_ held
  Lane* findLane(const std::filesystem::path& file) const;
  /// The queued lane the worker may start now (the oldest); null when none.
  Lane* nextReady(Clock::time_point now) const;
  /// Moves the retry of every failed write (of `lane`, or all when null) to now.
  void retryNow(Lane* lane);
  void queue(Lane& lane);  ///< lock_ held; the lane's bytes or source are set

  WriteFn write_;
  mutable std::mutex lock_;
  std::condition_variable wake_;  ///< the worker: work arrived or a retry is due
  std::condition_variable done_;  ///< waiters: a write finished
  std::vector<std::unique_ptr<Lane>> lanes_;
  Lane* running_ = nullptr;  ///< the lane whose write is being made or written
  uint64_t runningSerial_ = 0;
  uint64_t nextSerial_ = 1;
  uint64_t attempts_ = 0;  ///< writes started so far
  bool stop_ = false;
  std::vector<uint8_t> work_;  ///< the running write's bytes (the worker's, kept)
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

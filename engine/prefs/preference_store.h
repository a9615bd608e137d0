// PreferenceStore: the persistent key-value store of the player's preferences (integers, 32-bit
// floats, strings), one small readable JSON file in the data folder.
//
// Rules:
// - Loaded when the store is constructed. A missing file is an empty store. A file whose content
//   is not a preference file of this version (or that is not a regular file) gives an empty store
//   and one error line; the file is moved aside ("<name>.unreadable-<time>"), never overwritten.
//   A file that cannot be opened or read now (out of file descriptors, an I/O error, no
//   permission) is left where it is and never written over: the store answers the fallbacks,
//   tries the load again every kRetryFlushes background flushes and at every flush, and once the
//   file reads its values replace the ones in memory (changes made meanwhile are dropped, logged),
//   as the record files do (engine/serialization/save_file.h).
// - Changes live in memory and reach the disk at flush() (written now) or flushInBackground()
//   (written by the store's writer thread, so the frame does not wait for the device): the app
//   calls the latter once after each frame, and the destructor finishes any background write and
//   flushes. A write replaces the whole file atomically (temporary file, flush to the device,
//   rename), so the file is always either the old or the new one.
// - A key holds one value of one kind; setting another kind replaces it. Reading a key of another
//   kind, or a missing key, answers the fallback.
// - Called from one thread (the writer thread is the store's own). Owned by the app; whoever is handed a pointer
//   must not keep it beyond the store's life.
// - Storage: the store keeps a few entries aside from its construction (kSpareEntries, keys and texts of up
//   to kSpareTextRoom characters) for keys set later, and the entries handed to the writer keep theirs
//   between hand-overs, so a first key set in play (a fresh data folder's) and its background write take
//   no storage on the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace engine::prefs {

/// How the file looked when the store was constructed.
enum class LoadStatus {
  NoFile,      ///< no file yet: empty store
  Loaded,      ///< read and used
  Empty,       ///< a zero-byte file: empty store
  SetAside,    ///< unreadable or not a preference file: moved aside, empty store
  Unreadable,  ///< unreadable and could not be moved aside either: empty store, the file is left alone
  Unavailable, ///< could not be opened or read now: fallbacks until a later load reads it; never written over
};

class PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.json";
  static constexpr const char* kFormatName = "hearthward-prefs";
  static constexpr int kFormatVersion = 1;
  /// Background flushes (one a frame) between two loads of a file that could not be read.
  static constexpr int kRetryFlushes = 60;

  /// Opens (and loads) `folder`/`fileName`, creating the folder when missing. When the folder
  /// cannot be created the store still works in memory and every flush fails with a log line.
  explicit PreferenceStore(std::filesystem::path folder, std::string fileName = kFileName);
  /// Flushes pending changes.
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  LoadStatus loadStatus() const { return loadStatus_; }
  const std::filesystem::path& file() const { return file_; }

  bool hasKey(std::string_view key) const;
  /// Removes the key (nothing when absent).
  void deleteKey(std::string_view key);

  /// The integer under `key`, or `fallback` when absent or of another kind.
  int32_t getInt(std::string_view key, int32_t fallback = 0) const;
  /// The float under `key`, or `fallback` when absent or of another kind.
  float getFloat(std::string_view key, float fallback = 0) const;
  /// The string under `key`, or `fallback` when absent or of another kind.
  std::string getString(std::string_view key, std::string_view fallback = {}) const;

  void setInt(std::string_view key, int32_t value);
  /// Refuses (false, logged, nothing changes) a value that is not finite: the file could not hold it.
  bool setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  /// Writes the file when something changed since the last successful write. True when the file
  /// is up to date afterwards. After a failed write (logged) the next attempt waits for the next
  /// change (or the destructor), so a full disk does not log every frame.
  bool flush();
  /// Like flush(), but the write happens on the store's writer thread (started on first use):
  /// the caller only copies the entries out when something changed, and never waits for the
  /// disk. A newer state replaces one still waiting to be written. Failures are logged as by
  /// flush() and, like there, the next attempt waits for the next change.
  void flushInBackground();
  /// Changes not yet on disk.
  bool dirty() const { return changes_ != writtenChanges_.load(); }

  /// Entries kept aside for new keys, made with the store (and the room of their keys and texts).
  static constexpr size_t kSpareEntries = 8;
  static constexpr size_t kSpareTextRoom = 32;

 private:
  using Value = std::variant<int32_t, float, std::string>;
  using Entries = std::map<std::string, Value, std::less<>>;
  using Spares = std::vector<Entries::node_type>;

  /// Fills `spares` to `count` entries of kSpareTextRoom room (at the construction).
  static void makeSpares(Spares& spares, size_t count);
  /// The value of a new key put in `into` (absent there), in a kept entry when there is one.
  static Value& addEntry(Entries& into, Spares& spares, std::string_view key);
  /// Keeps an entry taken out of a map for a later key while `spares` has room for it.
  static void keepSpare(Spares& spares, Entries::node_type&& entry);
  /// Makes `to` hold what `from` holds: the entries of keys both hold take their values in place
  /// (texts in the storage they have), entries of keys gone go to `spares`, new keys come from them.
  static void copyEntries(const Entries& from, Entries& to, Spares& spares);
  static void setText(Value& value, std::string_view text);

  void load();
  /// While the file could not be read: loads it again; true when it is no longer unavailable.
  bool retryLoad();
  /// Reads the file into `into`; the outcome's status (Unavailable when it could not be read now).
  LoadStatus readFile(std::map<std::string, std::variant<int32_t, float, std::string>, std::less<>>& into);
  void changed() { ++changes_; }
  std::string serialize() const;
  static std::string serializeEntries(const std::map<std::string, Value, std::less<>>& entries);

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> entries_;
  Spares spareEntries_;  ///< for new keys of entries_
  LoadStatus loadStatus_ = LoadStatus::NoFile;
  bool writeText(const std::string& text);  // the atomic write itself; true on success
  void writerLoop();
  void waitForWriter();

  uint64_t changes_ = 0;                               ///< counts changes made in memory
  std::atomic<uint64_t> writtenChanges_{0};            ///< changes_ at the last successful write
  std::atomic<uint64_t> failedChanges_{~uint64_t{0}};  ///< changes_ at the last failed write
  uint64_t handedChanges_ = ~uint64_t{0};              ///< changes_ last handed to the writer thread
  int retryCountdown_ = 0;                             ///< background flushes until the next load

  // The writer thread and what it is handed (guarded by writerLock_).
  std::thread writer_;
  std::mutex writerLock_;
  std::condition_variable writerWake_;
  std::condition_variable writerIdle_;
  std::map<std::string, Value, std::less<>> pendingEntries_;  ///< the entries of the write handed over
  bool pendingBlank_ = false;  ///< the write handed over is empty (nothing written while unreadable)
  /// The writer thread's entries: traded with pendingEntries_ as a write is taken, so the two
  /// take turns at holding the next hand-over (and both keep their entries' storage).
  std::map<std::string, Value, std::less<>> writingEntries_;
  Spares sparePending_;  ///< for new keys of the two maps above (taken under writerLock_)
  uint64_t pendingChanges_ = 0;
  bool hasPending_ = false;
  bool writing_ = false;
  bool stopWriter_ = false;
};

}  // namespace engine::prefs

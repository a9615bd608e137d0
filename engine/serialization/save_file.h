// Loading and storing one record file: read, parse, bind; or check, serialise and write atomically.
//
// Rules: a file whose content cannot be read (not MS-NRBF, not the shape the binder expects, not
// a regular file, larger than kMaxSaveFileBytes) gives Unreadable, one error line naming the file
// and the reason, and the file moved aside (data_folder.h); the caller then uses a fresh record.
// A file that could not be opened or read (too many open files, an I/O error, no permission)
// gives Unavailable: the file stays where it is, nothing may be written over it until a later
// load reads it, and the caller tries the load again. A missing file is created empty, as the
// game has always left one behind at its first read. With a save writer installed, stores are
// written on its thread and a load first waits for the writes of its file (save_writer.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/serialization/object_reader.h"
#include "engine/serialization/save_writer.h"

namespace engine::serialization {

enum class LoadOutcome { Missing, Empty, Loaded, Unreadable, Unavailable };

using Binder = std::function<void(ObjectReader&)>;

/// One record file and what its last load allows a store to do.
class SaveFile {
 public:
  explicit SaveFile(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& path() const { return file_; }

  /// Reads the file and calls `bind` with a reader over its graph; `bind` reads the record and
  /// the reader's state decides whether the file was readable. The first load of a name removes
  /// a stale temporary file. Unreadable: moved aside; when that fails, the set-aside is tried
  /// again before the next store. Unavailable: left in place and stores refuse (awaitingLoad).
  LoadOutcome load(const Binder& bind);
  /// Does now what the first load does before reading (the save writer's lane for the file, the
  /// stale temporary file's removal) and keeps the file's folder, so that a load made later, in
  /// a scene's first frames, makes no paths of its own.
  void prepareLoad();

  /// Writes `bytes` atomically once they are known to read back: they are parsed and bound with
  /// `bind` first. False (logged) when they would not read back, while the last load could not
  /// read the file, while an unreadable file still cannot be moved aside, or when the write fails.
  /// With a save writer installed (save_writer.h) the checked bytes are handed to it and the call
  /// returns at once: true then means the write is queued, and the writer retries a failed one.
  bool store(std::span<const uint8_t> bytes, const Binder& bind);
  /// As above for a record whose bytes `source` makes from a snapshot (save_writer.h): with a
  /// save writer installed the source is handed over, and its bytes are made, read back and
  /// written on the writer's thread (true: queued; bytes that would not read back are dropped
  /// there, logged, and the source hears of it); without one, made, checked and written at once.
  /// Refused (false, logged) on the same terms as above, before anything is made.
  bool store(const std::shared_ptr<SaveWriter::Source>& source);
  /// Deletes the file, once the writes of it handed to the save writer are done.
  void remove();

  /// True while the last load could not read the file: a store would replace the player's record.
  bool awaitingLoad() const { return awaitingLoad_; }
  /// True while an unreadable file could not be moved aside.
  bool asidePending() const { return asidePending_; }

 private:
  std::filesystem::path file_;
  std::filesystem::path folder_;  ///< the file's folder ("." for a bare name), kept by prepareLoad
  /// The first load's check for a stale temporary file, once.
  void checkTempFile();
  /// The store's checks of the file's state (an unread file, an unreadable one still to be moved aside).
  bool readyToStore();

  bool awaitingLoad_ = false;
  bool asidePending_ = false;
  bool tempChecked_ = false;
};

/// A one-off load of `file` (SaveFile::load without the state).
LoadOutcome loadSaveFile(const std::filesystem::path& file, const Binder& bind);

/// Parses and binds bytes already in memory; returns the reason when they cannot be read.
std::string bindBytes(std::span<const uint8_t> bytes, const Binder& bind);

/// Creates the folder when needed and writes the bytes atomically, unchecked. False (logged) on failure.
bool storeSaveFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

}  // namespace engine::serialization

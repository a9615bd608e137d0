// The folder that holds the player's save files, and the file operations on it.
//
// Rules: every write goes to "<name>.tmp" in the same folder, is flushed to the device and then
// replaces the old file by rename, so a crash or a full disk leaves either the old or the new
// file, never a mix. Reads never follow the temporary file; a stale one is removed before the
// first read of its name. Reads open without blocking and accept only regular files, so a pipe
// or a device at a save path cannot hang the game. A file whose content cannot be read is moved
// aside as "<name>.unreadable-<time>" so that the player's bytes survive a fresh record being
// written over the name; a file that could not be opened or read (out of descriptors, an I/O
// error, no permission) is left where it is. Failures are logged with the file name; nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine::serialization {

/// The override when set (setDataFolderOverride), else HW_DATA_DIR when set, else
/// $XDG_DATA_HOME/hearthward, else $HOME/.local/share/hearthward; without HOME the account's home
/// from the password database, else a per-user folder under the temporary folder (never the
/// working folder). Not created here (see ensureFolder).
std::filesystem::path dataFolder();

/// Makes dataFolder() answer `folder` (the apps' command-line option); an empty path clears it.
/// Process-wide, like the environment variables it takes precedence over; set it before anything
/// opens a file in the data folder.
void setDataFolderOverride(std::filesystem::path folder);

/// A number that changes whenever dataFolder() answers another folder than it did at the call
/// before (the override set or cleared, the environment changed). Builds nothing while the folder
/// stays: what keeps a path in the data folder compares it instead of building the path again.
uint64_t dataFolderGeneration();

/// A file's path in the data folder, built at its first use and again only after the data folder
/// changed (dataFolderGeneration), so a holder that saves often builds no path per save.
class DataFolderPath {
 public:
  explicit DataFolderPath(std::string fileName) : fileName_(std::move(fileName)) {}
  /// dataFolder() / the file name.
  const std::filesystem::path& get();
  const std::string& fileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::filesystem::path path_;
  uint64_t generation_ = 0;  // 0: not built yet (the generations start at 1)
};

/// Creates the folder and its parents when missing. False (logged) when that fails.
bool ensureFolder(const std::filesystem::path& folder);

enum class FileReadStatus { Missing, Empty, Read, Failed };

struct FileBytes {
  FileReadStatus status = FileReadStatus::Missing;
  std::vector<uint8_t> bytes;
  std::string error;  // Failed only
  /// Failed only: true when the file could not be opened or read (the error may pass: too many
  /// open files, an I/O error, no permission), false when the file itself is refused (not a
  /// regular file, larger than kMaxSaveFileBytes).
  bool transient = false;
};

/// Largest save file accepted (the real records are a few kB).
inline constexpr size_t kMaxSaveFileBytes = 1u << 20;

/// Reads a whole regular file without blocking. Larger than kMaxSaveFileBytes, or not a regular
/// file, is Failed and not transient.
FileBytes readWholeFile(const std::filesystem::path& file);

/// Writes `bytes` to "<file>.tmp" and flushes it. Returns false (logged) on any failure.
bool writeTempFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);
/// Replaces `file` by its flushed "<file>.tmp" (rename, then flush of the folder).
bool replaceWithTempFile(const std::filesystem::path& file);
/// writeTempFile then replaceWithTempFile; the old file stays intact when either fails.
bool writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);

std::filesystem::path tempFileFor(const std::filesystem::path& file);

/// Renames an unreadable file to "<file>.unreadable-<UTC time>" (a counter is added when that
/// exists; an existing aside copy is never replaced). Returns the new path, or empty (logged)
/// when the rename fails.
std::filesystem::path setFileAside(const std::filesystem::path& file);

/// Removes a "<file>.tmp" left behind by an interrupted write (anything but a folder). True when
/// one was removed.
bool removeStaleTempFile(const std::filesystem::path& file);

/// Creates an empty file when none exists (the game leaves one behind at its first read).
void touchFile(const std::filesystem::path& file);

}  // namespace engine::serialization

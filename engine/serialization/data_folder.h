// The folder that holds the player's save files, and the file operations on it.
//
// Rules: every write goes to "<name>.tmp" in the same folder, is flushed to the device and then
// replaces the old file by rename, so a crash or a full disk leaves either the old or the new
// file, never a mix. Reads never follow the temporary file. A file that exists but cannot be read
// is moved aside as "<name>.unreadable-<time>" so that the player's bytes survive a fresh record
// being written over the name. Failures are logged with the file name; nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine::serialization {

/// The override when set (setDataFolderOverride), else HW_DATA_DIR when set, else
/// $XDG_DATA_HOME/hearthward, else $HOME/.local/share/hearthward. Not created here (see ensureFolder).
std::filesystem::path dataFolder();

/// Makes dataFolder() answer `folder` (the apps' command-line option); an empty path clears it.
/// Process-wide, like the environment variables it takes precedence over; set it before anything
/// opens a file in the data folder.
void setDataFolderOverride(std::filesystem::path folder);

/// Creates the folder and its parents when missing. False (logged) when that fails.
bool ensureFolder(const std::filesystem::path& folder);

enum class FileReadStatus { Missing, Empty, Read, Failed };

struct FileBytes {
  FileReadStatus status = FileReadStatus::Missing;
  std::vector<uint8_t> bytes;
  std::string error;  // Failed only
};

/// Largest save file accepted (far above any real record).
inline constexpr size_t kMaxSaveFileBytes = 16u << 20;

/// Reads a whole file. Larger than kMaxSaveFileBytes counts as Failed.
FileBytes readWholeFile(const std::filesystem::path& file);

/// Writes `bytes` to "<file>.tmp" and flushes it. Returns false (logged) on any failure.
bool writeTempFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);
/// Replaces `file` by its flushed "<file>.tmp" (rename, then flush of the folder).
bool replaceWithTempFile(const std::filesystem::path& file);
/// writeTempFile then replaceWithTempFile; the old file stays intact when either fails.
bool writeFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);

std::filesystem::path tempFileFor(const std::filesystem::path& file);

/// Renames an unreadable file to "<file>.unreadable-<UTC time>" (a counter is added when that
/// exists). Returns the new path, or empty (logged) when the rename fails.
std::filesystem::path setFileAside(const std::filesystem::path& file);

/// Creates an empty file when none exists (the game leaves one behind at its first read).
void touchFile(const std::filesystem::path& file);

}  // namespace engine::serialization

// Loading and storing one record file: read, parse, bind; or serialise and write atomically.
//
// Rules: an unreadable file (I/O error, not MS-NRBF, or not the shape the binder expects) gives
// Unreadable, one error line naming the file and the reason, and the file moved aside
// (data_folder.h); the caller then uses a fresh record. A missing file is created empty, as the
// game has always left one behind at its first read.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "engine/serialization/object_reader.h"

namespace engine::serialization {

enum class LoadOutcome { Missing, Empty, Loaded, Unreadable };

/// Reads `file` and calls `bind` with a reader over its graph; `bind` reads the record and the
/// reader's state decides whether the file was readable.
LoadOutcome loadSaveFile(const std::filesystem::path& file, const std::function<void(ObjectReader&)>& bind);

/// Parses and binds bytes already in memory; returns the reason when they cannot be read.
std::string bindBytes(std::span<const uint8_t> bytes, const std::function<void(ObjectReader&)>& bind);

/// Creates the folder when needed and writes the bytes atomically. False (logged) on failure.
bool storeSaveFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

}  // namespace engine::serialization

// A fresh temporary folder per test run, so parallel runs never share files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace hw::test {

/// A new, empty folder under the system's temporary folder, unique to this run; empty on failure.
inline std::filesystem::path uniqueTempDir(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return std::filesystem::path(pattern);
}

/// A named folder under the system's temporary folder, emptied when made and removed with its
/// contents when it goes out of scope.
struct ScopedTempFolder {
  std::filesystem::path path;
  explicit ScopedTempFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
  }
  ~ScopedTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;
};

}  // namespace hw::test

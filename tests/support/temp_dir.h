// A fresh temporary folder per test run, so parallel runs never share files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace hw::test {

/// A new, empty folder under the system's temporary folder, unique to this run; empty on failure.
inline std::filesystem::path uniqueTempDir(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return std::filesystem::path(pattern);
}

}  // namespace hw::test

// A scratch content folder for a test process: the content reader is pointed at it through
// HW_CONTENT_DIR, and put() writes authored files into it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hw::test {

/// The content folder of this test process: made under the system's temporary folder with the
/// stem of the first caller, and kept for every later caller in the same process.
inline std::filesystem::path scratchContentDir(const std::string& stem) {
  static const std::filesystem::path dir = [&] {
    std::filesystem::path d =
        std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    ::setenv("HW_CONTENT_DIR", d.c_str(), 1);
    return d;
  }();
  return dir;
}

/// Writes `text` to `relative` inside `dir`, making the folders on the way.
inline void putContentFile(const std::filesystem::path& dir, const std::string& relative,
                           const std::string& text) {
  const std::filesystem::path file = dir / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace hw::test

// A private data folder per test and a fresh application run of the class-wide scene records.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"
#include "game/scenes/SwitchingScenes.h"
#include "tests/support/file_conditions.h"

namespace hw::test {

// Gives each test an empty-handed start: its own folder, published through HW_DATA_DIR, with
// class-wide scene state reset and the random seed fixed. SetUp leaves coreStartup to the test,
// which can first place files with writeFile, then start up and inspect the folder.
class SceneFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = freshTestFolder("hw_scenes");
    setenv("HW_DATA_DIR", dir_.c_str(), 1);
    SceneLoading::SwitchingScenes::ResetClassWide_forTests();
    SceneDifficulty::ResetClassWide_forTests();
    SceneNeighbours::hooks() = SceneNeighbours{};
    engine::Random::shared().seed(1234);
  }
  void TearDown() override {
    unsetenv("HW_DATA_DIR");
    // Hooks outlive the fixture object, so a test's replacements must not reach later tests.
    SceneNeighbours::hooks() = SceneNeighbours{};
    std::filesystem::remove_all(dir_);
  }

  /// Core's two start-up steps of the scene records, as at every scene load.
  static void coreStartup() {
    SceneLoading::SwitchingScenes::InitByCore_duringAwake();
    SceneDifficulty::InitByCore_duringAwake();
  }
  std::filesystem::path file(const std::string& name) const { return dir_ / name; }
  void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are readable on
    // return; existing content is replaced.
    std::ofstream(file(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A missing file gives an empty vector, just like an empty file.
  std::vector<uint8_t> readFile(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int filesSetAside(const std::string& name) const {
    int n = 0;
    // rfind from position 0 is a prefix test: for "a.dat", "a.dat.unreadable-1" counts, "a.dat"
    // does not.
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().rfind(name + ".unreadable-", 0) == 0) ++n;
    return n;
  }

  std::filesystem::path dir_;
};

}  // namespace hw::test

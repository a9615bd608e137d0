// A fresh data folder per test, reached through HW_DATA_DIR, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/serialization/save_file.h"
#include "tests/support/file_conditions.h"

namespace hw::test {

class DataFolderTest : public ::testing::Test {
 protected:
  explicit DataFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    dir_ = freshTestFolder(prefix_);
    setenv("HW_DATA_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("HW_DATA_DIR");
    std::filesystem::remove_all(dir_);
  }
  std::string prefix_;
  std::filesystem::path dir_;
};

/// The record a save file holds (a fresh one, with a test failure, when it cannot be read).
template <class T>
T recordOnDisk(const std::filesystem::path& file) {
  T s;
  auto outcome =
      engine::serialization::loadSaveFile(file, [&](engine::serialization::ObjectReader& r) { s = T::Deserialize(r); });
  EXPECT_EQ(outcome, engine::serialization::LoadOutcome::Loaded) << file;
  return s;
}

}  // namespace hw::test

// A fresh data folder per test, reached through HW_DATA_DIR, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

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

}  // namespace hw::test

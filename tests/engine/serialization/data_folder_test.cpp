#include "engine/serialization/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "codec_sample.h"
#include "engine/core/log.h"
#include "engine/serialization/save_file.h"

namespace engine::serialization {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hw_data_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".unreadable-") != std::string::npos) out.push_back(e.path());
    return out;
  }

  fs::path dir_;
};

TEST_F(DataFolderTest, FolderComesFromTheEnvironmentInOrderOfPrecedence) {
  const char* saved[3] = {getenv("HW_DATA_DIR"), getenv("XDG_DATA_HOME"), getenv("HOME")};
  std::string keep[3];
  for (int k = 0; k < 3; ++k) keep[k] = saved[k] ? saved[k] : "";
  setenv("HW_DATA_DIR", "/tmp/a", 1);
  setenv("XDG_DATA_HOME", "/tmp/x", 1);
  setenv("HOME", "/tmp/h", 1);
  EXPECT_EQ(dataFolder(), fs::path("/tmp/a"));
  unsetenv("HW_DATA_DIR");
  EXPECT_EQ(dataFolder(), fs::path("/tmp/x/hearthward"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(dataFolder(), fs::path("/tmp/h/.local/share/hearthward"));
  const char* names[3] = {"HW_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  for (int k = 0; k < 3; ++k)
    if (saved[k]) setenv(names[k], keep[k].c_str(), 1);
}

TEST_F(DataFolderTest, StoringCreatesTheFolderAndReplacesTheWholeFile) {
  fs::path file = dir_ / "sub" / "a.dat";
  ASSERT_TRUE(storeSaveFile(file, bytesOf("first, longer content")));
  ASSERT_TRUE(storeSaveFile(file, bytesOf("second")));
  EXPECT_EQ(contents(file), "second");
  EXPECT_FALSE(fs::exists(tempFileFor(file)));
}

TEST_F(DataFolderTest, AWriteInterruptedBeforeTheRenameLeavesTheOldFileReadable) {
  fs::path file = dir_ / "pgsinf.dat";
  auto good = testing::writeSample(testing::Sample{});
  ASSERT_TRUE(storeSaveFile(file, good));
  // The process dies after the temporary file was written, before it replaced the old one.
  ASSERT_TRUE(writeTempFile(file, bytesOf("half-written")));
  testing::Sample read;
  EXPECT_EQ(loadSaveFile(file, [&](ObjectReader& r) { read = testing::readSample(r); }), LoadOutcome::Loaded);
  EXPECT_EQ(read, testing::Sample{});
  // The next write goes through over the stale temporary file.
  EXPECT_TRUE(storeSaveFile(file, bytesOf("next")));
  EXPECT_EQ(contents(file), "next");
}

TEST_F(DataFolderTest, AFailedWriteIsLoggedAndKeepsTheOldFile) {
  fs::path file = dir_ / "csdif.dat";
  ASSERT_TRUE(storeSaveFile(file, bytesOf("old")));
  fs::create_directories(tempFileFor(file) / "blocker");  // the temporary file cannot be created
  LogCapture capture;
  EXPECT_FALSE(storeSaveFile(file, bytesOf("new")));
  EXPECT_TRUE(capture.contains("csdif.dat"));
  EXPECT_EQ(contents(file), "old");
  fs::remove_all(tempFileFor(file));
  EXPECT_TRUE(storeSaveFile(file, bytesOf("new")));  // retried at the next request
  EXPECT_EQ(contents(file), "new");
}

TEST_F(DataFolderTest, MissingEmptyAndUnreadableFilesAreToldApart) {
  fs::path file = dir_ / "pcgrh.dat";
  auto bind = [](ObjectReader& r) { testing::readSample(r); };
  EXPECT_EQ(loadSaveFile(file, bind), LoadOutcome::Missing);
  EXPECT_TRUE(fs::exists(file)) << "the first read leaves an empty file behind";
  EXPECT_EQ(loadSaveFile(file, bind), LoadOutcome::Empty);

  ASSERT_TRUE(storeSaveFile(file, bytesOf("not a save file")));
  LogCapture capture;
  EXPECT_EQ(loadSaveFile(file, bind), LoadOutcome::Unreadable);
  EXPECT_TRUE(capture.contains("pcgrh.dat")) << "the log line names the file";
  auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(contents(aside[0]), "not a save file") << "the player's bytes are kept aside";
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace engine::serialization

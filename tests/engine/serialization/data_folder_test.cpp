/*
 * Checks where save files live and how they are stored, loaded and kept from being lost, using
 * real files in a folder of the test's own. An encoded sample record serves as the good file, and
 * a binder that reads it decides whether bytes count as readable. Free functions cover single
 * stores and loads, while SaveFile remembers between calls whether a load is still due or a bad
 * file still has to be moved aside. Several tests change the environment, permissions or open
 * descriptors of the whole process, so they must put these back before they end.
 */
#include "engine/serialization/data_folder.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <memory>

#include "codec_sample.h"
#include "engine/core/log.h"
#include "engine/serialization/save_file.h"
#include "tests/support/file_conditions.h"

namespace engine::serialization {
namespace {

namespace fs = std::filesystem;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The helper leaves a folder in place, and removing it lets each test start with none. Tests
    // that place files by hand therefore create it themselves, while storeSaveFile has to do so on
    // its own.
    dir_ = hw::test::freshTestFolder("hw_data");
    fs::remove_all(dir_);  // the tests create it as they need it
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }
  // A file that cannot be opened reads as an empty string, so a test that must tell missing from
  // empty asks fs::exists as well.
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Finds the copies by the mark in their names, only directly inside the test folder and in no
  // fixed order. The folder must exist, or the iterator throws.
  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".unreadable-") != std::string::npos) out.push_back(e.path());
    return out;
  }

  // Writes straight to the path, without a temporary file or any check, to plant whatever a test
  // needs. It does not create the folder.
  static void put(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }

  fs::path dir_;
};

// Drops the record it reads, as only the state left in the reader matters to a load or a store.
const Binder kBindSample = [](ObjectReader& r) { testing::readSample(r); };

TEST_F(DataFolderTest, FolderComesFromTheEnvironmentInOrderOfPrecedence) {
  const char* saved[3] = {getenv("HW_DATA_DIR"), getenv("XDG_DATA_HOME"), getenv("HOME")};
  std::string keep[3];
  // Copies the texts, because setenv may change or release what getenv pointed to. After this, the
  // saved pointers only tell whether a variable was set.
  for (int k = 0; k < 3; ++k) keep[k] = saved[k] ? saved[k] : "";
  setenv("HW_DATA_DIR", "/tmp/a", 1);
  setenv("XDG_DATA_HOME", "/tmp/x", 1);
  setenv("HOME", "/tmp/h", 1);
  // HW_DATA_DIR is taken as it is, while the two fallbacks below get a folder of the game's own
  // appended.
  EXPECT_EQ(dataFolder(), fs::path("/tmp/a"));
  unsetenv("HW_DATA_DIR");
  EXPECT_EQ(dataFolder(), fs::path("/tmp/x/hearthward"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(dataFolder(), fs::path("/tmp/h/.local/share/hearthward"));
  unsetenv("HOME");
  EXPECT_TRUE(dataFolder().is_absolute()) << dataFolder() << ": without HOME never the working folder";
  const char* names[3] = {"HW_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  // A variable that was not set at the start needs nothing here, since the test has unset all
  // three by now.
  for (int k = 0; k < 3; ++k)
    if (saved[k]) setenv(names[k], keep[k].c_str(), 1);
}

TEST_F(DataFolderTest, AKeptPathFollowsEveryChangeOfTheFolderAndIsNotBuiltAgainWhileItStays) {
  const char* savedDir = getenv("HW_DATA_DIR");
  const std::string keepDir = savedDir ? savedDir : "";
  // The folder in force, including any override, which is put back as an override at the end.
  const fs::path before = dataFolder();
  setDataFolderOverride({});
  setenv("HW_DATA_DIR", "/tmp/hw-kept-a", 1);
  DataFolderPath kept("rec.dat");
  // The steps build on each other, so their order matters: the folder set in the environment while
  // the override is active shows up only when the override is cleared two steps later.
  struct Step {
    std::function<void()> change;
    const char* folder;
    bool sameGeneration;  // the folder answered is the one before: nothing to build
  } steps[] = {
      {[] {}, "/tmp/hw-kept-a", false},  // the first use builds it
      {[] {}, "/tmp/hw-kept-a", true},
      {[] { setenv("HW_DATA_DIR", "/tmp/hw-kept-b", 1); }, "/tmp/hw-kept-b", false},
      {[] { setDataFolderOverride("/tmp/hw-kept-c"); }, "/tmp/hw-kept-c", false},
      {[] { setenv("HW_DATA_DIR", "/tmp/hw-kept-d", 1); }, "/tmp/hw-kept-c", true},  // the override wins
      {[] { setDataFolderOverride("/tmp/hw-kept-c"); }, "/tmp/hw-kept-c", true},     // set again, same folder
      {[] { setDataFolderOverride({}); }, "/tmp/hw-kept-d", false},
      {[] { unsetenv("HW_DATA_DIR"); }, nullptr, false},  // from XDG_DATA_HOME or HOME now
  };
  uint64_t generation = dataFolderGeneration();
  // Null until the first step has run, so the generation is not compared there, when the path is
  // built for the first time.
  const char* built = nullptr;
  for (const Step& step : steps) {
    step.change();
    // Asked before dataFolder() is called below, so the kept path has to notice the change by
    // itself.
    const fs::path& path = kept.get();
    const fs::path expected = dataFolder() / "rec.dat";
    if (step.folder) {
      EXPECT_EQ(expected, fs::path(step.folder) / "rec.dat");
    }
    EXPECT_EQ(path, expected);
    const uint64_t now = dataFolderGeneration();
    if (step.sameGeneration) {
      EXPECT_EQ(now, generation) << expected;
      // An equal path could still have been built again, so the address of its text is compared
      // too.
      EXPECT_EQ(path.c_str(), built) << expected << ": the same path, not built again";
    } else if (built) {
      EXPECT_NE(now, generation) << expected;
    }
    generation = now;
    built = path.c_str();
  }
  if (savedDir) setenv("HW_DATA_DIR", keepDir.c_str(), 1);
  // Comes after the variable is restored, so the kept path is checked against the folder from
  // before the test.
  setDataFolderOverride(before);
  EXPECT_EQ(kept.get(), before / "rec.dat");
}

TEST_F(DataFolderTest, StoringCreatesTheFolderAndReplacesTheWholeFile) {
  // Neither the test folder nor the one inside it exists yet, so both must be created.
  fs::path file = dir_ / "sub" / "a.dat";
  ASSERT_TRUE(storeSaveFile(file, bytesOf("first, longer content")));
  // Shorter than the first content, so writing in place without cutting the file would leave a
  // visible tail.
  ASSERT_TRUE(storeSaveFile(file, bytesOf("second")));
  EXPECT_EQ(contents(file), "second");
  EXPECT_FALSE(fs::exists(tempFileFor(file)));
}

TEST_F(DataFolderTest, AWriteInterruptedBeforeTheRenameLeavesTheOldFileReadable) {
  fs::path file = dir_ / "pgsinf.dat";
  // Real sample bytes and not just any text, because the load below has to read the old file
  // fully.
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
  // A folder with something inside it sits at the temporary name, so it can neither be opened as a
  // file nor cleared by a plain remove.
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
  // One path goes through all the outcomes in turn: the first load finds nothing and creates an
  // empty file, the second finds that file, and the third finds bytes that do not decode.
  fs::path file = dir_ / "pcgrh.dat";
  auto bind = [](ObjectReader& r) { testing::readSample(r); };
  EXPECT_EQ(loadSaveFile(file, bind), LoadOutcome::Missing);
  EXPECT_TRUE(fs::exists(file)) << "the first read leaves an empty file behind";
  EXPECT_EQ(loadSaveFile(file, bind), LoadOutcome::Empty);

  // storeSaveFile does not look at the bytes, unlike SaveFile::store with its binder, so it can
  // plant a bad file.
  ASSERT_TRUE(storeSaveFile(file, bytesOf("not a save file")));
  LogCapture capture;
  EXPECT_EQ(loadSaveFile(file, bind), LoadOutcome::Unreadable);
  EXPECT_TRUE(capture.contains("pcgrh.dat")) << "the log line names the file";
  auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(contents(aside[0]), "not a save file") << "the player's bytes are kept aside";
  EXPECT_FALSE(fs::exists(file));
}

// Regression: out of file descriptors, a good file was judged corrupt, moved aside and replaced.
TEST_F(DataFolderTest, AFileThatCannotBeOpenedNowIsLeftInPlaceAndNotWrittenOver) {
  // The stage function returns shared_ptr<void> so that guards of different types fit one table.
  // Such a pointer still runs the destructor of the real type, which ends the condition.
  struct Case {
    const char* what;
    std::function<std::shared_ptr<void>(const fs::path&)> stage;  // the condition lasts while held
    bool usesUpDescriptors = false;
  };
  const Case cases[] = {
      {"out of file descriptors", [](const fs::path&) { return std::make_shared<hw::test::FileDescriptorsUsedUp>(); },
       true},
      {"no permission to read",
       [](const fs::path& file) {
         ::chmod(file.c_str(), 0);
         // Permission bits do not stop root, so the chmod alone would not stage this case for
         // every user running the tests.
         return std::make_shared<hw::test::PermissionBitsApply>();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.usesUpDescriptors && !hw::test::kDescriptorsCanBeUsedUp) {
      // Printed so that a run without this case shows it in its output.
      std::cout << "left out: " << c.what << " (" << hw::test::kNoDescriptorsUnderSanitizers << ")\n";
      continue;
    }
    // SetUp runs once for the whole test, so each case clears the folder itself.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path file = dir_ / "pablsvb.dat";
    const auto good = testing::writeSample(testing::Sample{});
    ASSERT_TRUE(storeSaveFile(file, good));
    SaveFile save(file);
    LogCapture capture;
    {
      // Held only for this block, because the checks after it list folders and open files
      // themselves.
      auto staged = c.stage(file);
      // Unavailable says nothing about the content: the file stays where it is, the load remains
      // due, and stores are refused until one has succeeded.
      EXPECT_EQ(save.load(kBindSample), LoadOutcome::Unavailable);
      EXPECT_TRUE(save.awaitingLoad());
      EXPECT_FALSE(save.store(good, kBindSample)) << "nothing is written over a file that was not read";
    }
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(capture.contains("pablsvb.dat"));
    EXPECT_TRUE(asideFiles().empty()) << "an I/O failure is not a corrupt file";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(contents(file), std::string(good.begin(), good.end()));
    testing::Sample read;
    // The same SaveFile reads the file once the condition is gone, and only then is a store let
    // through.
    EXPECT_EQ(save.load([&](ObjectReader& r) { read = testing::readSample(r); }), LoadOutcome::Loaded) << "tried again";
    EXPECT_EQ(read, testing::Sample{});
    EXPECT_TRUE(save.store(good, kBindSample));
  }
}

// Regression: a named pipe at a save path made the load wait forever for a writer.
TEST_F(DataFolderTest, APipeAtASavePathIsRefusedAtOnceAndMovedAside) {
  fs::create_directories(dir_);
  const fs::path file = dir_ / "citms.dat";
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  LogCapture capture;
  // Opening a pipe to read waits for a writer, so the load runs on a thread of its own where the
  // wait can be timed.
  auto load = std::async(std::launch::async, [&] { return loadSaveFile(file, kBindSample); });
  // The future of std::async waits in its destructor, so on a timeout the stuck read has to be
  // released before the test can leave.
  if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::ofstream(file) << "x";  // a writer lets the stuck read finish
    load.wait();
    FAIL() << "the load waited on the pipe";
  }
  EXPECT_EQ(load.get(), LoadOutcome::Unreadable);
  EXPECT_TRUE(capture.contains("not a regular file"));
  ASSERT_EQ(asideFiles().size(), 1u);
  // The pipe itself was moved, which frees its name for the store below.
  EXPECT_TRUE(fs::is_fifo(asideFiles()[0]));
  EXPECT_TRUE(storeSaveFile(file, bytesOf("fresh")));
  EXPECT_EQ(contents(file), "fresh");
}

TEST_F(DataFolderTest, AFileLargerThanAnySaveFileIsRefusedAndKeptAside) {
  fs::create_directories(dir_);
  const fs::path file = dir_ / "pgsinf.dat";
  // One byte over the limit. The content is no save file either, so the log text below shows that
  // the size was the reason for the refusal.
  put(file, std::string(kMaxSaveFileBytes + 1, 'x'));
  LogCapture capture;
  EXPECT_EQ(loadSaveFile(file, kBindSample), LoadOutcome::Unreadable);
  EXPECT_TRUE(capture.contains("larger than any save file"));
  ASSERT_EQ(asideFiles().size(), 1u);
  // The full size shows that the file was moved whole, not cut to the limit.
  EXPECT_EQ(fs::file_size(asideFiles()[0]), kMaxSaveFileBytes + 1);
}

TEST_F(DataFolderTest, AStaleTemporaryFileIsRemovedAtTheFirstRead) {
  fs::create_directories(dir_);
  const fs::path file = dir_ / "sscnes.dat";
  put(tempFileFor(file), "left by a write that never finished");
  SaveFile save(file);
  // The outcome is Missing because a leftover temporary file never stands in for the real one.
  EXPECT_EQ(save.load(kBindSample), LoadOutcome::Missing);
  EXPECT_FALSE(fs::exists(tempFileFor(file)));
}

// A load prepared ahead (with the scene) removes the stale temporary file then, and the load made
// later, in the scene's first frames, makes no paths: a missing file is created in its folder
// with nothing taken from the heap (a file that is there still reads into storage of its own).
TEST_F(DataFolderTest, APreparedLoadDoesItsFirstChecksAheadAndReadsAMissingFileWithoutTheHeap) {
  // With a path this long, building it anywhere during the load would need heap storage and show
  // in the count.
  fs::create_directories(dir_ / "a folder whose path is longer than a string holds");
  const fs::path file = dir_ / "a folder whose path is longer than a string holds" / "pcgrh.dat";
  put(tempFileFor(file), "left by a write that never finished");
  SaveFile save(file);
  save.prepareLoad();
  EXPECT_FALSE(fs::exists(tempFileFor(file))) << "removed when prepared";
  const Binder bind = kBindSample;
  // The two fields summed below are the bytes in use in the ordinary heap and in separately mapped
  // blocks, so together they cover small and large allocations.
  const struct mallinfo2 before = mallinfo2();
  // Only the load runs between the two readings. Its outcome is kept and checked afterwards, as
  // the test macros could allocate memory too.
  const LoadOutcome outcome = save.load(bind);
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(outcome, LoadOutcome::Missing);
  EXPECT_EQ(after.uordblks + after.hblkhd, before.uordblks + before.hblkhd);
  EXPECT_TRUE(fs::exists(file)) << "a missing file is created empty, as a first read leaves it";
  // A temporary file appearing later is left to the writes (the check is made once), as after a
  // first load.
  put(tempFileFor(file), "a write of this run");
  EXPECT_EQ(save.load(bind), LoadOutcome::Empty);
  EXPECT_TRUE(fs::exists(tempFileFor(file)));
}

TEST_F(DataFolderTest, SetAsidesInTheSameSecondKeepEveryCopy) {
  fs::create_directories(dir_);
  const fs::path file = dir_ / "pprkssvb.dat";
  // The three moves follow each other at once, so names made from the second alone would clash,
  // and a rename replaces a file that already has the name.
  for (const char* text : {"first", "second", "third"}) {
    put(file, text);
    EXPECT_FALSE(setFileAside(file).empty());
  }
  std::vector<std::string> kept;
  for (const auto& p : asideFiles()) kept.push_back(contents(p));
  // Sorted because the folder lists its files in no particular order.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(DataFolderTest, BytesThatWouldNotReadBackAreNotWritten) {
  fs::create_directories(dir_);
  const fs::path file = dir_ / "csdif.dat";
  const auto good = testing::writeSample(testing::Sample{});
  SaveFile save(file);
  ASSERT_TRUE(save.store(good, kBindSample));
  LogCapture capture;
  // A store reads the bytes back through the binder before it writes. The first refusal comes from
  // the bytes themselves, the second from a binder that fails on a good stream, and its reason has
  // to reach the log.
  EXPECT_FALSE(save.store(bytesOf("not a stream"), kBindSample));
  EXPECT_FALSE(save.store(good, [](ObjectReader& r) { r.fail("a key stored twice"); }));
  EXPECT_TRUE(capture.contains("a key stored twice"));
  EXPECT_EQ(contents(file), std::string(good.begin(), good.end()));
}

// Regression: an unreadable file that could not be moved aside was written over later.
TEST_F(DataFolderTest, AnUnreadableFileIsMovedAsideBeforeTheFirstWriteOverIt) {
  fs::create_directories(dir_);
  const fs::path file = dir_ / "pgsinf.dat";
  put(file, "the player's unreadable bytes");
  SaveFile save(file);
  const auto good = testing::writeSample(testing::Sample{});
  {
    // Moving a file changes its folder, so taking write permission from the folder stops the move
    // while the file can still be read.
    hw::test::PermissionBitsApply asUser;
    ::chmod(dir_.c_str(), 0555);
    LogCapture capture;
    EXPECT_EQ(save.load(kBindSample), LoadOutcome::Unreadable);
    // The load still answers Unreadable, and the failed move is remembered. While it is pending, a
    // store is refused, because writing would destroy the only copy.
    EXPECT_TRUE(save.asidePending());
    EXPECT_FALSE(save.store(good, kBindSample));
    ::chmod(dir_.c_str(), 0755);
  }
  EXPECT_TRUE(asideFiles().empty());
  // This store first makes up for the pending move and then writes, so the old bytes end up aside
  // and the new ones in place.
  ASSERT_TRUE(save.store(good, kBindSample)) << "the folder is writable again";
  ASSERT_EQ(asideFiles().size(), 1u);
  EXPECT_EQ(contents(asideFiles()[0]), "the player's unreadable bytes");
  EXPECT_EQ(contents(file), std::string(good.begin(), good.end()));
}

}  // namespace
}  // namespace engine::serialization

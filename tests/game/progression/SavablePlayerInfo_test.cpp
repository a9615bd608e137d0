/*
 * Drives a SavablePlayerInfo holder through start-up, change, write and retry, and checks the
 * result both in the holder and in the file on disk. InitMe_duringAwake loads the record at once;
 * the rest happens as w_.run(n) advances frames, and a dirty record is written during a later
 * frame. The fixture plants files with store() and reads them with goldOnDisk(), both of which
 * bypass the holder, so the disk checks do not rely on what the holder believes.
 */
#include "game/progression/SavablePlayerInfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/serialization/save_file.h"
#include "engine/serialization/save_writer.h"
#include "game/progression/PlayerGameplay_Savable.h"
#include "tests/support/file_conditions.h"
#include "tests/support/game_world.h"

namespace hw {
// Outside the unnamed namespace: for a record type local to the file, GCC 12 reports the holder's
// optional record as maybe used uninitialised (a false warning).
/// Gold that does not read back at 666 (as a record with a repeated key or a broken text).
struct RefusableGold : PlayerSavableData {
  int32_t _gold = 0;
  void OnAfterLoadFromDisk(bool& /*shouldResave*/) override {}
  // Parses with the reader of PlayerGameplay_Savable and then fails it for 666, so bytes that are
  // well formed are still refused. Serialize has no such check: the problem shows only when the
  // bytes are read back.
  static RefusableGold Deserialize(engine::serialization::ObjectReader& r) {
    RefusableGold g;
    g._gold = PlayerGameplay_Savable::Deserialize(r)._gold;
    if (g._gold == 666) r.fail("gold the record refuses");
    return g;
  }
  std::vector<uint8_t> Serialize() const {
    PlayerGameplay_Savable s;
    s._gold = _gold;
    return s.Serialize();
  }
};
struct RefusableGoldHolder : SavablePlayerInfo<RefusableGold> {
  using SavablePlayerInfo::SavablePlayerInfo;
  // Replaces the gold instead of adding to it, so setting 7 after a refused 666 makes the next
  // write readable again.
  void setGold(int32_t g) {
    _s->_gold = g;
    markDirty();
  }
  bool dirty() const { return _shouldResave; }
};

namespace {

namespace fs = std::filesystem;

struct GoldHolder : SavablePlayerInfo<PlayerGameplay_Savable> {
  using SavablePlayerInfo::SavablePlayerInfo;
  // Tell a start-up that ran twice from one that ran once or was skipped.
  int awakeInits = 0, nextFrameInits = 0;
  void OnInit_DuringAwake() override { ++awakeInits; }
  void OnInit_NextFrameAfterAwake() override { ++nextFrameInits; }
  // Changes the record in memory and raises the flag, but writes nothing itself. Calls within one
  // frame add up: 40 and then 17 leave 57 for a single write.
  void addGold(int32_t g) {
    _s->_gold += g;
    _shouldResave = true;
  }
  int32_t gold() const { return _s->_gold; }
  bool dirty() const { return _shouldResave; }
};

class SavablePlayerInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::freshTestFolder("hw_holder");
    // Set before a test body constructs its holder, because the holder is given only a file name
    // and the checks look for that file in this folder.
    setenv("HW_DATA_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // Cleared so that the next test does not inherit the path of a deleted folder.
    unsetenv("HW_DATA_DIR");
    fs::remove_all(dir_);
  }
  fs::path file() const { return dir_ / "pgsinf.dat"; }
  std::string contents() const {
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> out;
    // Starting rfind at position 0 makes it a prefix test: "pgsinf.dat.unreadable-1" counts,
    // "pgsinf.dat" and "pgsinf.dat.tmp" do not.
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind("pgsinf.dat.unreadable-", 0) == 0) out.push_back(e.path());
    return out;
  }
  // Parses the file afresh. A parse error records a failure but does not stop the test, so the
  // returned value means something only when that check passed.
  int32_t goldOnDisk() const {
    PlayerGameplay_Savable s;
    std::ifstream in(file(), std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(engine::serialization::bindBytes(b, [&](auto& r) { s = PlayerGameplay_Savable::Deserialize(r); }), "");
    return s._gold;
  }
  // A fatal assertion here leaves only this helper; the calling test runs on.
  void store(int32_t gold) const {
    PlayerGameplay_Savable s;
    s._gold = gold;
    ASSERT_TRUE(engine::serialization::storeSaveFile(file(), s.Serialize()));
  }

  // Outlives the holders, which are locals of the test bodies and so are gone before the world is.
  test::GameWorld w_;
  fs::path dir_;
};

TEST_F(SavablePlayerInfoTest, AFirstStartGivesAFreshRecordAndWritesOnlyAfterAChange) {
  GoldHolder h("pgsinf.dat");
  h.InitMe_duringAwake();
  EXPECT_EQ(h.gold(), 0);
  // Start-up leaves a zero-length file where there was none, and three idle frames must not fill
  // it.
  EXPECT_TRUE(fs::exists(file()));
  w_.run(3);
  EXPECT_EQ(fs::file_size(file()), 0u) << "nothing is written until a change";
  h.addGold(40);
  h.addGold(17);
  w_.run(1);
  EXPECT_FALSE(h.dirty());
  EXPECT_EQ(goldOnDisk(), 57) << "both changes of the frame in one write";
}

TEST_F(SavablePlayerInfoTest, TheStartUpFinishesTwoFramesLaterAndRunsOnce) {
  store(5);
  GoldHolder h("pgsinf.dat");
  h.InitMe_duringAwake();
  EXPECT_EQ(h.gold(), 5);
  EXPECT_EQ(h.awakeInits, 1);
  w_.run(1);
  EXPECT_FALSE(h.init_complete());
  w_.run(1);
  EXPECT_TRUE(h.init_complete());
  EXPECT_EQ(h.nextFrameInits, 1);
  // Planted behind the holder's back: a second load would show up as 99.
  store(99);
  h.InitMe_duringAwake();
  EXPECT_EQ(h.gold(), 5) << "no reload once initialised";
  EXPECT_EQ(h.awakeInits, 1);
}

TEST_F(SavablePlayerInfoTest, CallingInitAgainBeforeItCompletesLoadsAgain) {
  store(5);
  GoldHolder h("pgsinf.dat");
  h.InitMe_duringAwake();
  store(6);
  // No frame has run, so the start-up is not complete and this call loads again.
  h.InitMe_duringAwake();
  EXPECT_EQ(h.gold(), 6);
  EXPECT_EQ(h.awakeInits, 2);
  w_.run(2);
  // Each of the two calls leads to its own late step, and both have run after two frames.
  EXPECT_EQ(h.nextFrameInits, 2);
}

TEST_F(SavablePlayerInfoTest, DeleteFileIfExistsStartsFresh) {
  store(5);
  GoldHolder h("pgsinf.dat", true);
  // The file is gone as soon as the constructor returns, before any load.
  EXPECT_FALSE(fs::exists(file()));
  h.InitMe_duringAwake();
  EXPECT_EQ(h.gold(), 0);
}

TEST_F(SavablePlayerInfoTest, AnUnreadableFileGivesAFreshRecordAndIsKeptAside) {
  std::ofstream(file(), std::ios::binary) << "garbage";
  engine::LogCapture log;
  GoldHolder h("pgsinf.dat");
  h.InitMe_duringAwake();
  EXPECT_EQ(h.gold(), 0);
  EXPECT_TRUE(log.contains("pgsinf.dat"));
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("pgsinf.dat.unreadable-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
}

TEST_F(SavablePlayerInfoTest, AFailedWriteKeepsTheChangeAndIsRetried) {
  store(1);
  GoldHolder h("pgsinf.dat");
  h.InitMe_duringAwake();
  w_.run(1);  // the late-phase registration takes effect
  h.addGold(10);
  // A directory at the temporary file's path makes the write fail without touching pgsinf.dat. The
  // entry inside keeps it non-empty, so a plain remove would not clear the way.
  fs::create_directories(fs::path(file().string() + ".tmp") / "blocker");
  engine::LogCapture log;
  w_.run(1);
  EXPECT_TRUE(log.contains("pgsinf.dat"));
  EXPECT_TRUE(h.dirty()) << "the change is still pending";
  EXPECT_EQ(goldOnDisk(), 1) << "the old file is intact";
  fs::remove_all(fs::path(file().string() + ".tmp"));
  // Waits out the retry interval with one frame to spare. The file then holds the stored 1 plus
  // the pending 10.
  w_.run(GoldHolder::kRetryFrames + 1);
  EXPECT_FALSE(h.dirty());
  EXPECT_EQ(goldOnDisk(), 11);
}

TEST_F(SavablePlayerInfoTest, WithTheSaveWriterAWriteThatWouldNotReadBackKeepsTheChangeToWriteAgain) {
  // The writer's thread makes and checks the bytes; the holder hears of the refusal a frame later.
  store(1);
  engine::serialization::SaveWriter writer;
  engine::serialization::setSaveWriter(&writer);
  RefusableGoldHolder h("pgsinf.dat");
  h.InitMe_duringAwake();
  w_.run(1);
  engine::LogCapture log;
  h.setGold(666);
  w_.run(1);  // handed over
  // Waits for the writer's thread, so that the outcome is there before the next frame runs;
  // otherwise the checks would depend on timing.
  writer.drain();
  w_.run(1);  // the refusal is heard of
  EXPECT_TRUE(log.contains("would not read back"));
  EXPECT_TRUE(h.dirty()) << "the change is still pending";
  EXPECT_EQ(goldOnDisk(), 1) << "the old file is intact";
  h.setGold(7);
  w_.run(1);
  writer.drain();
  w_.run(1);
  EXPECT_FALSE(h.dirty());
  EXPECT_EQ(goldOnDisk(), 7);
  // The global pointer refers to a local, so it must be cleared before the writer is destroyed.
  engine::serialization::setSaveWriter(nullptr);
}

TEST_F(SavablePlayerInfoTest, AHolderDroppedDuringItsStartUpIsNeverTouchedAgain) {
  auto h = std::make_unique<GoldHolder>("pgsinf.dat");
  h->InitMe_duringAwake();
  // Destroyed before any frame has run, so the queued start-up work comes due without its holder.
  // Passing means getting through those frames without a crash.
  h.reset();
  w_.run(4);  // the start-up sequence and the late phase find the holder gone
  SUCCEED();
}

// Regression: out of file descriptors, the holder judged a good file corrupt and replaced it.
TEST_F(SavablePlayerInfoTest, AFileThatCannotBeOpenedIsNeverWrittenOverAndIsReadOnceItCanBe) {
  if (!test::kDescriptorsCanBeUsedUp) GTEST_SKIP() << test::kNoDescriptorsUnderSanitizers;
  store(250);
  GoldHolder h("pgsinf.dat");
  engine::LogCapture log;
  auto usedUp = std::make_unique<test::FileDescriptorsUsedUp>();
  h.InitMe_duringAwake();
  EXPECT_EQ(h.gold(), 0) << "a stand-in record to play with";
  EXPECT_TRUE(h.awaitingLoad());
  w_.run(1);
  h.addGold(3);
  w_.run(GoldHolder::kRetryFrames + 2);  // the load is tried again and fails again
  // The checks below open the folder and the file themselves, so the descriptors must be free
  // again first.
  usedUp.reset();
  EXPECT_TRUE(asideFiles().empty()) << "an I/O failure is not a corrupt file";
  EXPECT_EQ(goldOnDisk(), 250) << "nothing was written over the file";
  w_.run(GoldHolder::kRetryFrames + 1);
  EXPECT_FALSE(h.awaitingLoad());
  EXPECT_EQ(h.gold(), 250) << "the file's record replaces the stand-in";
  EXPECT_TRUE(log.contains("dropped"));
  h.addGold(5);
  w_.run(1);
  EXPECT_EQ(goldOnDisk(), 255);
}

// Regression: an unreadable file that could not be moved aside was overwritten once the folder
// became writable in the same session.
TEST_F(SavablePlayerInfoTest, AnUnreadableFileThatCouldNotBeMovedAsideIsKeptBeforeTheFirstWrite) {
  std::ofstream(file(), std::ios::binary) << "the player's bytes";
  GoldHolder h("pgsinf.dat");
  engine::LogCapture log;
  {
    test::PermissionBitsApply asUser;
    // Without the write bit the file can still be read, but nothing in the folder can be created
    // or renamed, so moving it aside and writing both fail.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    h.InitMe_duringAwake();
    w_.run(1);
    h.addGold(7);
    w_.run(1);
    EXPECT_TRUE(h.dirty()) << "the write failed in the read-only folder";
    // The retry needs a writable folder, and so does the clean-up in TearDown.
    fs::permissions(dir_, fs::perms::owner_all);
  }
  EXPECT_TRUE(asideFiles().empty());
  w_.run(GoldHolder::kRetryFrames + 1);
  EXPECT_FALSE(h.dirty());
  EXPECT_EQ(goldOnDisk(), 7);
  auto aside = asideFiles();
  ASSERT_EQ(aside.size(), 1u) << "the unreadable file was moved aside before the write";
  std::ifstream in(aside[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's bytes");
}

}  // namespace
}  // namespace hw

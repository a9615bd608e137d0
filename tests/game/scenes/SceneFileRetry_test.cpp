// The class-wide scene files keep a change that could not be written, and never write over a file
// that could not be read, until the disk lets them.
#include "game/scenes/SceneFileRetry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/log.h"
#include "engine/serialization/save_file.h"
#include "scene_files_fixture.h"
#include "tests/support/file_conditions.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
namespace es = engine::serialization;
using SceneLoading::ScenesDat_savable;
using SceneLoading::SwitchingScenes;

class SceneFileRetryTest : public test::SceneFilesTest {
 protected:
  // Binds the file's bytes directly instead of going through `SwitchingScenes`, so looking at the
  // disk does not disturb the record or a pending write.
  std::string latestOnDisk() const {
    ScenesDat_savable s({});
    EXPECT_EQ(
        es::bindBytes(readFile("sscnes.dat"), [&](es::ObjectReader& r) { s = ScenesDat_savable::Deserialize(r); }), "");
    return s.latestScene;
  }
  // Gives -1 for a scene the file does not list, which keeps "absent" apart from a stored 0.
  int32_t difficultyOnDisk(const std::string& scene) const {
    std::vector<std::pair<std::string, int32_t>> map;
    EXPECT_EQ(es::bindBytes(readFile("csdif.dat"), [&](es::ObjectReader& r) { map = SceneDifficulty::Deserialize(r); }),
              "");
    for (const auto& [k, v] : map)
      if (k == scene) return v;
    return -1;
  }
  /// Each scene file: a change written at once, how to read its effect back, whether it waits.
  struct File {
    const char* name;
    std::function<void()> change;
    // Takes the fixture as a parameter because `files()` is static and its lambdas have no `this`.
    std::function<bool(const SceneFileRetryTest&)> changedOnDisk;
    std::function<bool()> pending;
  };
  // The difficulty check expects exactly 1, so `change` must run once on a stored 0; `writeBoth()`
  // sets that up.
  static std::vector<File> files() {
    return {
        {"sscnes.dat", [] { SwitchingScenes::StoreScene_asLatest_andUnstable("Mushroom Grove", true); },
         [](const SceneFileRetryTest& t) { return t.latestOnDisk() == "Mushroom Grove"; },
         [] { return SwitchingScenes::writePending(); }},
        {"csdif.dat", [] { SceneDifficulty::increment_classicDifficulty("Immured Vault", true); },
         [](const SceneFileRetryTest& t) { return t.difficultyOnDisk("Immured Vault") == 1; },
         [] { return SceneDifficulty::writePending(); }},
    };
  }
  /// Both files written once, as after a first played scene.
  void writeBoth() {
    // The starting values differ from what the changes write: the latest scene is "Immured Vault"
    // against "Mushroom Grove", and the difficulty is 0 against 1.
    coreStartup();
    SwitchingScenes::Store_scene_asLatest("Immured Vault", true);
    SceneDifficulty::Save_ClassicSceneDifficulties();
    ASSERT_EQ(latestOnDisk(), "Immured Vault");
    ASSERT_EQ(difficultyOnDisk("Immured Vault"), 0);
  }

  test::GameWorld w_;
};

// Regression: after a read-only spell the disk still held the old values frames later.
TEST_F(SceneFileRetryTest, AWriteThatFailedIsRetriedUntilTheFolderIsWritableAgain) {
  for (const File& f : files()) {
    SCOPED_TRACE(f.name);
    writeBoth();
    engine::LogCapture log;
    {
      test::PermissionBitsApply asUser;
      // Without its write bit a folder refuses to have files created, renamed or removed in it.
      // Root is not bound by such bits, and then the save would go through with nothing left
      // pending.
      fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
      f.change();
      EXPECT_TRUE(f.pending());
      // Runs past the retry interval while the folder is still read-only, so a retry that fails
      // must leave the change pending.
      w_.run(SceneFileRetry::kRetryFrames + 2);
      EXPECT_TRUE(f.pending());
      fs::permissions(dir_, fs::perms::owner_all);
    }
    EXPECT_TRUE(log.contains(f.name));
    // The folder is writable again, but no frame has run since, so the old value is still on disk.
    EXPECT_FALSE(f.changedOnDisk(*this));
    // Nothing calls `change` again; passing frames alone must bring the write about.
    w_.run(SceneFileRetry::kRetryFrames + 1);
    EXPECT_FALSE(f.pending());
    EXPECT_TRUE(f.changedOnDisk(*this)) << "the change reached the disk";
  }
}

// Regression: a file that could not be opened was treated as unreadable and replaced.
TEST_F(SceneFileRetryTest, AFileThatCannotBeOpenedIsNotWrittenOverAndItsRecordWinsOnceRead) {
  if (!test::kDescriptorsCanBeUsedUp) GTEST_SKIP() << test::kNoDescriptorsUnderSanitizers;
  writeBoth();
  // Forgets the records in memory, so that the start-up below depends on reading the files.
  SwitchingScenes::ResetClassWide_forTests();
  SceneDifficulty::ResetClassWide_forTests();
  // Read before the descriptors run out, since opening a file takes one.
  const auto progress = readFile("sscnes.dat"), difficulty = readFile("csdif.dat");
  {
    test::FileDescriptorsUsedUp usedUp;
    coreStartup();
    // These changes land on records that were never read from disk. Saving them would replace the
    // player's stored values with fresh ones.
    for (const File& f : files()) f.change();
    w_.run(SceneFileRetry::kRetryFrames + 2);
  }
  EXPECT_EQ(readFile("sscnes.dat"), progress) << "nothing was written over the file";
  EXPECT_EQ(readFile("csdif.dat"), difficulty);
  // A file that cannot be opened may be perfectly good, so it must not be set aside as a corrupt
  // one is.
  EXPECT_EQ(filesSetAside("sscnes.dat") + filesSetAside("csdif.dat"), 0);
  w_.run(SceneFileRetry::kRetryFrames + 1);
  // The change made in the meantime is dropped: the latest scene goes back from "Mushroom Grove"
  // to "Immured Vault", and the difficulty below to 0.
  EXPECT_EQ(SwitchingScenes::record().latestScene, "Immured Vault") << "the file's record replaced the stand-in";
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based("Immured Vault"), 0);
  for (const File& f : files()) {
    EXPECT_FALSE(f.pending());
    f.change();
    EXPECT_TRUE(f.changedOnDisk(*this));
  }
}

TEST_F(SceneFileRetryTest, ARecordThatWouldNotReadBackIsNotWrittenAndKeepsTheOldFile) {
  writeBoth();
  engine::LogCapture log;
  // The byte 0xff never occurs in UTF-8. The space after it also ends the hex escape.
  SwitchingScenes::Store_scene_asLatest("Mushroom \xff Grove", true);  // not UTF-8
  EXPECT_TRUE(SwitchingScenes::writePending());
  EXPECT_TRUE(log.contains("would not read back"));
  EXPECT_EQ(latestOnDisk(), "Immured Vault");
  // A good record saves at once and clears the pending state without waiting for a frame.
  SwitchingScenes::Store_scene_asLatest("Mushroom Grove", true);
  EXPECT_FALSE(SwitchingScenes::writePending());
  EXPECT_EQ(latestOnDisk(), "Mushroom Grove");
}

}  // namespace
}  // namespace hw

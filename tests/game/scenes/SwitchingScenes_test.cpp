/*
 * Checks how the next scenes are dealt after a win or a loss, how the latest scene and the
 * recently decreased marks change, and how that record survives in sscnes.dat. The tests call
 * `coreStartup()` to load the record, some after writing a file of their own, then act through
 * static functions of `SwitchingScenes`. A final true argument saves at once, while false leaves
 * the change in memory until a later save. Results are read from `record()` for memory and
 * `onDisk()` for the file. Because the record is class-wide, tests that need a second read from
 * disk reset it first.
 */
#include "game/scenes/SwitchingScenes.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/serialization/save_file.h"
#include "scene_files_fixture.h"

namespace hw::SceneLoading {
namespace {

using Names = std::vector<std::string>;
const std::string IV = "Immured Vault", MG = "Mushroom Grove", SF = "Suspense Fields";

class SwitchingScenesTest : public test::SceneFilesTest {
 protected:
  /// The record as the file holds it now.
  ScenesDat_savable onDisk() const {
    // Starts as a placeholder without scenes. If the bytes cannot be bound, the expectation below
    // fails and the placeholder is returned, so later checks on it fail too.
    ScenesDat_savable s({});
    auto reason = engine::serialization::bindBytes(
        readFile("sscnes.dat"), [&](engine::serialization::ObjectReader& r) { s = ScenesDat_savable::Deserialize(r); });
    EXPECT_EQ(reason, "");
    return s;
  }
};

TEST_F(SwitchingScenesTest, AFirstRunHasTheFreshRecordAndLeavesAnEmptyFile) {
  coreStartup();
  const auto& r = SwitchingScenes::record();
  EXPECT_EQ(r.scenes_forWhenWin, (Names{IV, MG, SF}));
  EXPECT_EQ(r.scenes_forWhenLoss, (Names{IV, MG, SF}));
  // With nothing stored, the latest scene is the last of the three listed ones.
  EXPECT_EQ(r.latestScene, SF);
  EXPECT_FALSE(r.latestScene_isUnstable);
  EXPECT_EQ(r.recentlyDecreased_scenes, Names{});
  EXPECT_TRUE(readFile("sscnes.dat").empty()) << "a fresh record is not written by the read";
}

TEST_F(SwitchingScenesTest, DealingTheWinListNeverOffersTheCurrentSceneFirst) {
  coreStartup();
  struct Case {
    std::string current;
    std::set<Names> allowed;
  };
  // The current scene goes to the end and the other two take the first places in either order,
  // which leaves two possible lists for a known scene.
  const Case cases[] = {
      {IV, {{MG, SF, IV}, {SF, MG, IV}}},
      {SF, {{IV, MG, SF}, {MG, IV, SF}}},
      // The unknown name is last in the copy and never drawn: any order of the three listed names.
      {"Unknown Place", {{IV, MG, SF}, {IV, SF, MG}, {MG, IV, SF}, {MG, SF, IV}, {SF, IV, MG}, {SF, MG, IV}}},
  };
  for (const Case& c : cases) {
    std::set<Names> seen;
    // The lists are dealt at random, so many rounds are collected. Comparing whole sets fails both
    // on a list that is not allowed and on an allowed one that never turns up.
    for (int k = 0; k < 40; ++k) {
      SwitchingScenes::Store_NextScenes_forWhenWin(c.current, false);
      seen.insert(SwitchingScenes::get_nextScenes_forWhenWin());
    }
    EXPECT_EQ(seen, c.allowed) << c.current;
  }
}

TEST_F(SwitchingScenesTest, DealingTheLossListPutsTheCurrentSceneInTheMiddle) {
  coreStartup();
  struct Case {
    std::string current;
    std::set<Names> allowed;
  };
  // SF stays last unless it is the current scene, so IV and MG have one possible list each. For SF
  // the other two may swap around it. An unknown name still takes the middle, and either IV or MG
  // is left out to keep the list at three.
  const Case cases[] = {
      {IV, {{MG, IV, SF}}},
      {MG, {{IV, MG, SF}}},
      {SF, {{IV, SF, MG}, {MG, SF, IV}}},
      {"Unknown Place", {{IV, "Unknown Place", SF}, {MG, "Unknown Place", SF}}},
  };
  for (const Case& c : cases) {
    std::set<Names> seen;
    for (int k = 0; k < 40; ++k) {
      SwitchingScenes::Store_NextScenes_forWhenLoss(c.current, false);
      seen.insert(SwitchingScenes::get_nextScenes_forWhenLoss());
    }
    EXPECT_EQ(seen, c.allowed) << c.current;
  }
}

TEST_F(SwitchingScenesTest, ALossAboveZeroLowersTheDifficultyAndMarksTheLostScene) {
  coreStartup();
  // Two raises bring MG to 2, so the loss has room to lower it to 1.
  SceneDifficulty::increment_classicDifficulty(MG, false);
  SceneDifficulty::increment_classicDifficulty(MG, false);
  std::vector<std::string> shopHeard;
  SceneNeighbours::hooks().onSceneDifficultyDecreased = [&](const std::string& s) { shopHeard.push_back(s); };
  // Makes the latest scene differ from the lost one, so marking the wrong scene would be noticed.
  SwitchingScenes::StoreScene_asLatest_andUnstable(IV, false);

  // The first name is the scene that was lost, the second becomes the latest scene. The call saves
  // both files itself, including what was changed above with false.
  SwitchingScenes::OnSceneLost(MG, SF);

  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based(MG), 1);
  EXPECT_TRUE(SwitchingScenes::IsScene_recentlyDecreased(MG)) << "the lost scene, not the latest one";
  EXPECT_FALSE(SwitchingScenes::IsScene_recentlyDecreased(IV));
  EXPECT_EQ(shopHeard, Names{MG});
  ScenesDat_savable disk = onDisk();
  EXPECT_EQ(disk.latestScene, SF);
  EXPECT_FALSE(disk.latestScene_isUnstable);
  EXPECT_EQ(disk.recentlyDecreased_scenes, Names{MG});
  EXPECT_FALSE(readFile("csdif.dat").empty());
}

TEST_F(SwitchingScenesTest, ALossAtZeroRewritesTheDifficultiesAndMarksNothing) {
  coreStartup();
  bool shopHeard = false;
  // The hook must stay silent here: a difficulty already at 0 cannot go down, so there is no
  // decrease to report or mark, though the file is still written.
  SceneNeighbours::hooks().onSceneDifficultyDecreased = [&](const std::string&) { shopHeard = true; };
  SwitchingScenes::OnSceneLost(SF, IV);
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based(SF), 0);
  EXPECT_FALSE(readFile("csdif.dat").empty());
  EXPECT_FALSE(SwitchingScenes::IsScene_recentlyDecreased(SF));
  EXPECT_FALSE(shopHeard);
  EXPECT_EQ(onDisk().latestScene, IV);
}

TEST_F(SwitchingScenesTest, AWinClearsTheRecentlyDecreasedMarkAndTellsTheShop) {
  coreStartup();
  SceneNeighbours::hooks().currentSceneName = [] { return MG; };
  std::string shopHeard;
  SceneNeighbours::hooks().onSceneWon = [&](const std::string& s) { shopHeard = s; };
  // `LatestScene_asRecentlyDecreased` takes no scene name, so the latest scene has to be set
  // before it is called.
  SwitchingScenes::StoreScene_asLatest_andUnstable(MG, false);
  SwitchingScenes::LatestScene_asRecentlyDecreased(false);
  SwitchingScenes::LatestScene_asRecentlyDecreased(false);
  EXPECT_EQ(SwitchingScenes::record().recentlyDecreased_scenes, Names{MG}) << "marked once";

  // Saves with the mark and the unstable flag cleared; neither had been written before, as the
  // calls above passed false.
  SwitchingScenes::OnCurrSceneWon(true);

  ScenesDat_savable disk = onDisk();
  EXPECT_EQ(disk.latestScene, MG);
  EXPECT_FALSE(disk.latestScene_isUnstable);
  EXPECT_EQ(disk.recentlyDecreased_scenes, Names{});
  EXPECT_EQ(shopHeard, MG);
}

TEST_F(SwitchingScenesTest, ChoosingTheNextSceneDealsBothListsAndWritesOnce) {
  coreStartup();
  SwitchingScenes::StoreScene_asLatest_andUnstable(SF, false);
  SwitchingScenes::OnNextSceneChosen_forLoad(IV);
  ScenesDat_savable disk = onDisk();
  EXPECT_EQ(disk.latestScene, IV);
  EXPECT_FALSE(disk.latestScene_isUnstable);
  // Only the last place is certain in the win list, since the other two are shuffled. The loss
  // list for IV has a single possible order and can be compared whole.
  EXPECT_EQ(disk.scenes_forWhenWin.back(), IV);
  EXPECT_EQ(disk.scenes_forWhenLoss, (Names{MG, IV, SF}));
}

TEST_F(SwitchingScenesTest, TheGettersReturnCopies) {
  coreStartup();
  auto win = SwitchingScenes::get_nextScenes_forWhenWin();
  // Clearing the returned list would empty the record if the getter handed out a reference to it.
  win.clear();
  EXPECT_EQ(SwitchingScenes::get_nextScenes_forWhenWin().size(), 3u);
}

TEST_F(SwitchingScenesTest, AStoredRecordIsReadBackAtTheNextSceneLoad) {
  coreStartup();
  SwitchingScenes::StoreScene_asLatest_andUnstable(MG, false);
  SwitchingScenes::LatestScene_asRecentlyDecreased(false);
  // The only saving call of the three. It writes the whole record, so the earlier changes to the
  // latest scene and the mark go with it.
  SwitchingScenes::Store_NextScenes_forWhenLoss(MG, true);
  // A copy taken before the reset; a reference would follow the record as it is reloaded and
  // compare it with itself.
  ScenesDat_savable before = SwitchingScenes::record();
  SwitchingScenes::ResetClassWide_forTests();
  coreStartup();
  EXPECT_EQ(SwitchingScenes::record(), before);
}

TEST_F(SwitchingScenesTest, SavesAfterTheDataFolderMovedGoToTheNewFolderAndLeaveTheOldOneAsItWas) {
  coreStartup();
  SwitchingScenes::Store_scene_asLatest(MG, true);
  SceneDifficulty::increment_classicDifficulty(MG, true);
  const std::vector<uint8_t> oldScenes = readFile("sscnes.dat"), oldDifficulties = readFile("csdif.dat");
  ASSERT_FALSE(oldScenes.empty());
  ASSERT_FALSE(oldDifficulties.empty());

  const std::filesystem::path moved = dir_ / "moved";
  std::filesystem::create_directories(moved);
  // No start-up follows, so the saves below must look up the folder when they write and not keep
  // the one used before.
  setenv("HW_DATA_DIR", moved.c_str(), 1);
  SwitchingScenes::Store_scene_asLatest(IV, true);
  SceneDifficulty::increment_classicDifficulty(IV, true);
  EXPECT_EQ(readFile("sscnes.dat"), oldScenes) << "the old folder's record is not written over";
  EXPECT_EQ(readFile("csdif.dat"), oldDifficulties);
  // `readFile` still looks in the first folder, so the new files are found by their full path.
  EXPECT_TRUE(std::filesystem::exists(moved / "sscnes.dat"));
  EXPECT_TRUE(std::filesystem::exists(moved / "csdif.dat"));

  // And back: the first folder's files take the next saves again.
  setenv("HW_DATA_DIR", dir_.c_str(), 1);
  // SF was stored in neither folder before, so finding it proves that this save reached the first
  // folder.
  SwitchingScenes::Store_scene_asLatest(SF, true);
  EXPECT_EQ(onDisk().latestScene, SF);
}

TEST_F(SwitchingScenesTest, ReadingRepairsWhatTheFileCannotMean) {
  ScenesDat_savable stored({IV, MG});  // a card list of two
  // One unknown name is enough to discard the whole list: it comes back as IV, MG, SF and not with
  // only "Old Scene" replaced. The win list, one scene short, is reset in the same way.
  stored.scenes_forWhenLoss = {MG, "Old Scene", SF};
  stored.latestScene = "Old Scene";
  stored.latestScene_isUnstable = true;
  // The unknown name and the repeat are dropped, which leaves a single MG.
  stored.recentlyDecreased_scenes = Names{"Old Scene", MG, MG};
  writeFile("sscnes.dat", stored.Serialize());
  coreStartup();
  const auto& r = SwitchingScenes::record();
  EXPECT_EQ(r.scenes_forWhenWin, (Names{IV, MG, SF}));
  EXPECT_EQ(r.scenes_forWhenLoss, (Names{IV, MG, SF}));
  EXPECT_EQ(r.latestScene, SF);
  EXPECT_TRUE(r.latestScene_isUnstable) << "an open run stays open";
  EXPECT_EQ(r.recentlyDecreased_scenes, Names{MG});
}

TEST_F(SwitchingScenesTest, AFileWithoutTheRecentlyDecreasedListStartsItEmpty) {
  ScenesDat_savable stored({IV, MG, SF});
  // An absent list and an empty one are different values in the record; reading turns the first
  // into the second.
  stored.recentlyDecreased_scenes.reset();  // written as null
  writeFile("sscnes.dat", stored.Serialize());
  coreStartup();
  EXPECT_EQ(SwitchingScenes::record().recentlyDecreased_scenes, Names{});
}

TEST_F(SwitchingScenesTest, CorruptFilesGiveAFreshRecordAndAreKeptAside) {
  // Both the card order and the latest scene differ from a fresh record, so values taken from a
  // damaged file would show.
  ScenesDat_savable stored({MG, SF, IV});
  stored.latestScene = MG;
  std::vector<uint8_t> good = stored.Serialize();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
      {"trailing bytes", good},
      {"another record's class", SceneDifficulty::Serialize({{IV, 2}})},
      {"not a save file", {'h', 'e', 'l', 'l', 'o'}},
  };
  // The case holds its own copy of `good`; one extra byte after a complete record must be enough
  // to reject the file.
  cases[1].bytes.push_back(0);
  for (const Case& c : cases) {
    // Without the reset, the record from the previous round would still be in memory, and the
    // check for a fresh one would prove nothing.
    SwitchingScenes::ResetClassWide_forTests();
    writeFile("sscnes.dat", c.bytes);
    // Files set aside pile up from case to case in the same folder, so the count is compared with
    // the one before this load.
    int asideBefore = filesSetAside("sscnes.dat");
    engine::LogCapture log;
    coreStartup();
    EXPECT_EQ(SwitchingScenes::record().latestScene, SF) << c.what;
    EXPECT_EQ(SwitchingScenes::record().scenes_forWhenWin, (Names{IV, MG, SF})) << c.what;
    EXPECT_TRUE(log.contains("sscnes.dat")) << c.what;
    EXPECT_EQ(filesSetAside("sscnes.dat"), asideBefore + 1) << c.what;
  }
}

}  // namespace
}  // namespace hw::SceneLoading

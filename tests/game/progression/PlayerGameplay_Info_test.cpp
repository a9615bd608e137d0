/*
 * Follows gold through its two stores: an amount gathered during the scene, kept in memory, and
 * the saved amount that goes to the file. Scene gold joins the saved amount when the save is asked
 * for, while direct changes go there at once. The file is read back after the world has run a
 * frame or more, because writing doesn't happen within the call.
 */
#include "game/progression/PlayerGameplay_Info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <limits>

#include "data_folder_fixture.h"
#include "engine/serialization/save_file.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

class PlayerGameplayInfoTest : public test::DataFolderTest {
 protected:
  PlayerGameplayInfoTest() : DataFolderTest("hw_gold") {}
  // A missing or empty file gives no value, which keeps "nothing written yet" apart from a stored
  // zero. The empty text expected from bindBytes means the bytes were read without an error.
  std::optional<int32_t> goldOnDisk() const {
    std::ifstream in(dir_ / "pgsinf.dat", std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    if (b.empty()) return std::nullopt;
    PlayerGameplay_Savable s;
    EXPECT_EQ(engine::serialization::bindBytes(b, [&](auto& r) { s = PlayerGameplay_Savable::Deserialize(r); }), "");
    return s._gold;
  }

  test::GameWorld w_;
};

TEST_F(PlayerGameplayInfoTest, SceneGoldReachesTheFileOnlyWhenSaved) {
  PlayerGameplay_Info gold;
  gold.InitMe_duringAwake();
  EXPECT_EQ(gold._goldFromDisk(), 0);
  w_.run(3);
  gold.plusSceneGold_dontSaveYet(60);
  gold.plusSceneGold_dontSaveYet(-3);
  w_.run(1);
  EXPECT_EQ(goldOnDisk(), std::nullopt) << "scene gold writes nothing";
  gold.save_SceneGold_toDisk();
  EXPECT_EQ(gold._sceneGold(), 0);
  w_.run(1);
  // 60 - 3 = 57, the sum of both scene amounts added to a saved amount of 0.
  EXPECT_EQ(goldOnDisk(), 57);
}

TEST_F(PlayerGameplayInfoTest, NegativeSceneGoldAndASpendInTheSameFrameMakeOneWrite) {
  PlayerGameplay_Info gold;
  gold.InitMe_duringAwake();
  gold.plusGold_directlyToSavable(100, true);
  w_.run(3);
  ASSERT_EQ(goldOnDisk(), 100);
  // Called with an argument, _sceneGold sets the amount; without one it reads it. Together with
  // the spend below, the saved gold becomes 100 - 30 - 20 = 50.
  gold._sceneGold(-20);
  gold.plusGold_directlyToSavable(-30, false);
  gold.save_SceneGold_toDisk();
  w_.run(1);
  EXPECT_EQ(goldOnDisk(), 50);
  EXPECT_EQ(gold._goldFromDisk(), 50);
}

TEST_F(PlayerGameplayInfoTest, SceneGoldStartsEmptyAfterTheStartUpAndAmountsDoNotWrap) {
  PlayerGameplay_Info gold;
  // Added before the start-up, these 5 are dropped by it, so the scene amount is 0 two frames
  // later.
  gold.plusSceneGold_dontSaveYet(5);
  gold.InitMe_duringAwake();
  w_.run(2);
  EXPECT_EQ(gold._sceneGold(), 0);
  gold.plusGold_directlyToSavable(std::numeric_limits<int32_t>::max(), true);
  // The sum would not fit in 32 bits, so it stays at the largest value.
  gold.plusGold_directlyToSavable(10, true);
  EXPECT_EQ(gold._goldFromDisk(), std::numeric_limits<int32_t>::max());
}

TEST_F(PlayerGameplayInfoTest, AnotherFileLeavesTheRealOneAlone) {
  {
    PlayerGameplay_Info real;
    real.InitMe_duringAwake();
    real.plusGold_directlyToSavable(7, true);
    w_.run(3);
    ASSERT_EQ(goldOnDisk(), 7);
  }
  // The first holder is gone by now, but its file with 7 gold remains in the folder. This one
  // works on a file of its own name, so its 1000 must leave the 7 untouched.
  PlayerGameplay_Info copy("bctpgsinf.dat", true);
  copy.InitMe_duringAwake();
  copy.plusGold_directlyToSavable(1000, true);
  w_.run(1);
  EXPECT_EQ(copy._goldFromDisk(), 1000);
  EXPECT_EQ(goldOnDisk(), 7);
}

}  // namespace
}  // namespace hw

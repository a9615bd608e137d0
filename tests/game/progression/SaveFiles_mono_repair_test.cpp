// Repaired files and tutorial copies against the independent implementation: Mono writes damaged
// player files into a fresh data folder, our holders load and repair them through the inventory,
// a scene is completed, a tutorial is played and left; Mono then reads every file our holders
// wrote and compares it with the records it expects. Without mono the test fails: CI installs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/progression/CraftRecipes.h"
#include "game/progression/HwrdUpdates.h"
#include "interop/mono_twin.h"
#include "player_records_world.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

class MonoRepairInterop : public test::PlayerRecordsWorld {
 protected:
  MonoRepairInterop() : PlayerRecordsWorld("hw_mono_repair") {}
  static void SetUpTestSuite() {
    twinDir_ = new fs::path(fs::temp_directory_path() / ("hw_mono_repair_twin_" + std::to_string(::getpid())));
    fs::remove_all(*twinDir_);
    fs::create_directories(*twinDir_);
    buildError_ = new std::string(interop::buildMonoTwin(*twinDir_, HW_SOURCE_ROOT));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*twinDir_);
    delete twinDir_;
    delete buildError_;
  }
  void SetUp() override {
    PlayerRecordsWorld::SetUp();
    ASSERT_EQ(*buildError_, "") << "the C# twin of the save files could not be built";
  }
  interop::CommandResult twin(const std::string& mode) {
    return interop::runMonoTwin(*twinDir_, mode + " '" + dir_.string() + "'");
  }

  static fs::path* twinDir_;
  static std::string* buildError_;
};
fs::path* MonoRepairInterop::twinDir_ = nullptr;
std::string* MonoRepairInterop::buildError_ = nullptr;

TEST_F(MonoRepairInterop, MonoReadsWhatOurHoldersWriteAfterRepairingItsDamagedFilesAndAfterATutorial) {
  interop::CommandResult wrote = twin("damaged");
  ASSERT_EQ(wrote.exitCode, 0) << wrote.output;

  startScene();
  EXPECT_EQ(inv()._playerGameplay_info()._goldFromDisk(), 500);
  EXPECT_EQ(inv()._playerAbilities_info().get_equipped_inGameNames_copy()[3], "Future Hopes");
  EXPECT_EQ(inv()._playerPerks_info().get_equipped_inGameNames_copy()[0], "");
  EXPECT_EQ(inv()._craftItems_ofPlayer().getQuickCount(5), 5);
  EXPECT_EQ(inv()._craftItems_ofPlayer().getQuickCount(9), 2);
  inv()._playerGameplay_info().plusSceneGold_dontSaveYet(57);
  inv()._playerGameplay_info().save_SceneGold_toDisk();
  inv()._craftItems_ofPlayer().AddItem_orAppend_inNewSlot(12, 4);
  w_->run(1);

  enterTutorial();
  w_->run(2);
  ASSERT_TRUE(inv().isInBasicTutorialMode());
  inv()._playerGameplay_info().plusGold_directlyToSavable(25, true);
  inv()._playerAbilities_info().EquipAbility_ontoIndex("Cold Reproach", 0);
  inv()._playerPerks_info().Unlock_Perk_ifNeeded("Test Perk 2");
  inv()._playerPerks_info().EquipPerk_ontoIndex(std::string("Test Perk 2"), 0);
  inv()._craftItems_ofPlayer().AddItem_orAppend_inNewSlot(111, 6);
  w_->run(1);
  inv().Exit_BasicTutorialMode();
  w_->run(2);
  EXPECT_EQ(inv()._playerGameplay_info()._goldFromDisk(), 557);

  interop::CommandResult r = twin("repaired");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("OK 8"), std::string::npos) << r.output;

  // The recipe book and the version keeper answer in the same run.
  const std::vector<Crafting::CraftTokenAmount> rhythmOfFury = {{113, 2}, {111, 7}, {115, 1}};
  const Crafting::CraftCombin* recipe = Crafting::CCC::tryGetCombination(rhythmOfFury);
  ASSERT_NE(recipe, nullptr);
  EXPECT_EQ(recipe->result()->_lootItemEnum, LIE::RhythmOfFury_AbilToken);
  EXPECT_EQ(HwrdUpdates::try_getPrev_gameVersion(), HwrdUpdates::kGameVersion) << "a first install";
  EXPECT_LT(HwrdUpdates::compareVersions("1.0.4", "1.0.5.5"), 0);
}

}  // namespace
}  // namespace hw

// The inventory: its holders' start-up and flushes through the scene component, and the tutorial
// copies swapped in and out.
#include "game/progression/Inventory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "game/scenes/SceneBegin_Manager.h"
#include "player_records_world.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

// The files in dir_ are the evidence here: helpers write a record before the scene starts, or read
// one back after the frames in which the holders flush.
class InventoryTest : public test::PlayerRecordsWorld {
 protected:
  InventoryTest() : PlayerRecordsWorld("hw_inventory") {}
  void storeGold(int32_t gold) {
    PlayerGameplay_Savable s;
    s._gold = gold;
    // ASSERT_TRUE leaves just this helper on failure; the calling test runs on.
    ASSERT_TRUE(engine::serialization::storeSaveFile(dir_ / PlayerGameplay_Info::kFileName, s.Serialize()));
  }
  // Without an argument this reads the real record; tests pass the tutorial copy's file name to
  // look at that one instead.
  int32_t goldOnDisk(const char* file = PlayerGameplay_Info::kFileName) {
    return test::recordOnDisk<PlayerGameplay_Savable>(dir_ / file)._gold;
  }
  std::optional<std::string> slotOnDisk(const char* file, int slot) {
    return test::recordOnDisk<PlayerAbil_Savable>(dir_ / file)._equipped[static_cast<std::size_t>(slot)];
  }
  /// Enters the tutorial and runs until its swap is done.
  void enterTutorialFully() {
    enterTutorial();
    // Entering takes two frames: the first writes pending changes of the real records, the second
    // swaps in the copies.
    w_->run(2);
    ASSERT_TRUE(inv().isInBasicTutorialMode());
  }
};

TEST_F(InventoryTest, TheSceneComponentInitialisesEveryHolderAndFlushesWhatChanged) {
  storeGold(120);
  startScene();
  EXPECT_EQ(inv()._playerGameplay_info()._goldFromDisk(), 120);
  EXPECT_TRUE(inv()._playerGameplay_info().init_complete());
  EXPECT_TRUE(inv()._playerAbilities_info().init_complete());
  EXPECT_TRUE(inv()._playerPerks_info().init_complete());
  EXPECT_EQ(slotOnDisk(PlayerAbils_Info::kFileName, 0), "Rhythm of Fury") << "the repaired record is written";
  for (const char* f : {"citms.dat", "pprkssvb.dat"}) EXPECT_TRUE(fs::exists(dir_ / f)) << f;

  // 120 - 20 leaves the 100 expected on disk, and the file holds it after the next frame's flush.
  inv()._playerGameplay_info().plusGold_directlyToSavable(-20, true);
  inv()._craftItems_ofPlayer().AddItem_orAppend_inNewSlot(5, 3);
  w_->run(1);
  EXPECT_EQ(goldOnDisk(), 100);
  EXPECT_EQ(test::recordOnDisk<CraftItem_records>(dir_ / "citms.dat")._craftScrollerSlots.size(), 2u);
}

// startScene() is left out on purpose: frames alone must neither load a holder nor create a file.
TEST_F(InventoryTest, WithoutTheSceneComponentNothingIsLoadedOrWritten) {
  w_->run(3);
  EXPECT_FALSE(inv()._playerGameplay_info().init_complete());
  EXPECT_FALSE(fs::exists(dir_ / "pablsvb.dat"));
}

TEST_F(InventoryTest, TheTutorialPlaysOnFreshCopiesAndLeavingBringsBackTheRealRecords) {
  storeGold(75);
  startScene();
  // This change is still unsaved when the tutorial begins. If the swap came before the flush,
  // "Apathy" would be missing from the real file.
  inv()._playerAbilities_info().EquipAbility_ontoIndex("Apathy", 0);  // in the frame the tutorial is entered
  enterTutorial();
  w_->run(1);
  EXPECT_EQ(slotOnDisk("pablsvb.dat", 0), "Apathy") << "the real change is written before the swap";
  w_->run(1);
  ASSERT_TRUE(inv().isInBasicTutorialMode());
  // A fresh copy starts from the defaults, so neither the 75 gold nor "Apathy" carries over.
  EXPECT_EQ(inv()._playerGameplay_info()._goldFromDisk(), 0);
  EXPECT_EQ(inv()._playerAbilities_info().get_equipped_inGameNames_copy()[0], "Rhythm of Fury");
  // Scene gold first gathers outside the saved record; the next call moves the 30 into it, and the
  // frames below write the copy's file.
  inv()._playerGameplay_info().plusSceneGold_dontSaveYet(30);
  inv()._playerGameplay_info().save_SceneGold_toDisk();
  inv()._craftItems_ofPlayer().AddItem_orAppend_inNewSlot(7, 2);
  w_->run(3);
  EXPECT_EQ(goldOnDisk("bctpgsinf.dat"), 30);
  EXPECT_EQ(slotOnDisk("bctcpablsvb.dat", 0), "Rhythm of Fury");
  EXPECT_EQ(goldOnDisk(), 75) << "the real file is untouched";

  inv().Exit_BasicTutorialMode();
  w_->run(3);
  EXPECT_FALSE(inv().isInBasicTutorialMode());
  EXPECT_EQ(inv()._playerGameplay_info()._goldFromDisk(), 75);
  EXPECT_EQ(inv()._playerAbilities_info().get_equipped_inGameNames_copy()[0], "Apathy");
  // Item 7 was added to the tutorial copy, so the real holder has none of it.
  EXPECT_EQ(inv()._craftItems_ofPlayer().getQuickCount(7), 0);
  EXPECT_TRUE(fs::exists(dir_ / "bctpgsinf.dat")) << "the copies stay until the next tutorial";

  // Only the current holders react to scene begins: one notice per equipped ability.
  test::equipNotices().clear();
  // The event is raised by hand after clearing the notices. Eight equipped abilities give 8
  // notices; tutorial holders that still listened would add their own and raise the count.
  SceneBegin_Manager::onSceneWithPlayer_Start()(false);
  EXPECT_EQ(test::equipNotices().size(), 8u);
  EXPECT_EQ(test::noticeNames()[0], "+Apathy");
}

TEST_F(InventoryTest, EnteringTwiceMakesFreshCopiesAgainAndLeavingKeepsTheGoldFromBeforeTheFirstEntry) {
  storeGold(40);
  startScene();
  enterTutorialFully();
  inv()._playerGameplay_info().plusGold_directlyToSavable(9, true);
  w_->run(1);
  EXPECT_EQ(goldOnDisk("bctpgsinf.dat"), 9);
  // The second entry happens while the first copies are still in use. The real holders set aside
  // at the first entry must stay the ones to return to; setting aside the current holders instead
  // would bring back a tutorial copy on leaving, not the 40 gold.
  enterTutorialFully();  // a restarted tutorial
  EXPECT_EQ(inv()._playerGameplay_info()._goldFromDisk(), 0) << "the copy was deleted";
  inv().Exit_BasicTutorialMode();
  EXPECT_EQ(inv()._playerGameplay_info()._goldFromDisk(), 40);
}

TEST_F(InventoryTest, ASecondTutorialRunStartsFreshThoughTheFirstLeftItsCopiesBehind) {
  startScene();
  enterTutorialFully();
  // The 11 gold and item 9 reach the copies' files, which leaving does not delete. The next entry
  // must therefore discard them and not load them.
  inv()._playerGameplay_info().plusGold_directlyToSavable(11, true);
  inv()._craftItems_ofPlayer().AddItem_orAppend_inNewSlot(9, 1);
  w_->run(1);
  inv().Exit_BasicTutorialMode();
  w_->run(1);
  enterTutorialFully();
  EXPECT_EQ(inv()._playerGameplay_info()._goldFromDisk(), 0);
  EXPECT_EQ(inv()._craftItems_ofPlayer().getQuickCount(9), 0);
}

TEST_F(InventoryTest, EveryPlayerIsTheLocalPlayerAndTheGearIsTheKnights) {
  EXPECT_EQ(Inventory::getInventory_ofSomePlayer(*knight_->knight), &inv());
  EXPECT_EQ(inv().playerEquippedGear(), nullptr) << "the stand-in knight wears no gear holder";
  // With no knight set, the gear lookup has to answer null without touching a knight.
  PlayerKnight::set(nullptr);
  EXPECT_EQ(inv().playerEquippedGear(), nullptr);
}

TEST_F(InventoryTest, LeavingTheTutorialWithoutEnteringItKeepsEveryHolder) {
  startScene();
  // Addresses are compared, not contents, so a holder rebuilt with equal values would also fail
  // the test.
  PlayerGameplay_Info* gold = &inv()._playerGameplay_info();
  PlayerAbils_Info* abilities = &inv()._playerAbilities_info();
  engine::LogCapture log;
  inv().Exit_BasicTutorialMode();
  EXPECT_TRUE(log.contains("nothing changes"));
  EXPECT_EQ(&inv()._playerGameplay_info(), gold);
  EXPECT_EQ(&inv()._playerAbilities_info(), abilities);
}

}  // namespace
}  // namespace hw

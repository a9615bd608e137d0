// The shop page on screen, played through touches: the gem bags and their panel, the popups and
// the blocker, the gold counter following the saved gold.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"

#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "shop_page_world.h"

namespace hw::GameShopPage {
namespace {

class ShopPageOnScreen : public test::ShopPageWorld {
 protected:
  ShopBuyGems_Panel& panel() { return *ShopBuyGems_Panel::instance(); }
  bool panelShown() { return find("Whole Panel")->activeSelf(); }
  bool blockerShown() { return find("Touch Blocker")->activeSelf(); }
  /// Presses the small bag and lifts the finger; the panel opens.
  void openSmallBag() { tap(*rectOf("Small Pack")); }
};

TEST_F(ShopPageOnScreen, ACounterRollsFromZeroToTheSavedGoldAtTheFirstLatePhase) {
  setGold(700);
  buildPage();
  ShopPage_goldHUD_UI* counter = ShopPage_goldHUD_UI::instance();
  ASSERT_TRUE(counter);
  EXPECT_TRUE(counter->isRolling());
  EXPECT_EQ(counter->currGoldNum(), 700);
  const int shown = std::stoi(std::string(counter->text()));
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 700);
  runSeconds(0.7);
  EXPECT_EQ(counter->_goldNumText->text(), "700");
}

TEST_F(ShopPageOnScreen, ABagBoughtByTouchesAddsTheGemsAndSpendsTheGoldBothSavedBeforeTheReveal) {
  setGold(500);
  buildPage();
  runSeconds(0.8);
  openSmallBag();
  ASSERT_TRUE(panelShown());
  EXPECT_EQ(panel()._headerText->text(), "Buy Small Pack of Gems");
  EXPECT_EQ(panel()._buyButtonTxt->text(), "400");
  EXPECT_TRUE(panel()._canAfford);
  EXPECT_EQ(panel()._buyButtonTxt->color.r, panel()._canAfford_color.r);
  EXPECT_GE(panel()._numGemTypes, 3);
  EXPECT_LE(panel()._numGemTypes, 4);
  run(1);
  EXPECT_TRUE(blockerShown());
  EXPECT_TRUE(scroller->_lock.isLocked()) << "the panel holds the main scroller";

  world().input().fingerDown(6, centreOf(*rectOf("Buy Button")));
  run(2);
  world().input().fingerUp(6, centreOf(*rectOf("Buy Button")));
  run(1);
  // The purchase is complete in the frame of the click; both files are written in its late phase.
  EXPECT_EQ(savedGold(), 100);
  EXPECT_EQ(gemTotal(), 60);
  EXPECT_TRUE(panel().isRevealing());
  EXPECT_EQ(test::recordOnDisk<PlayerGameplay_Savable>(dir_ / PlayerGameplay_Info::kFileName)._gold, 100);
  int32_t onDisk = 0;
  for (const auto& slot : test::recordOnDisk<CraftItem_records>(dir_ / CraftItems_ofPlayer::kFileName)._craftScrollerSlots)
    if (slot.itemId >= 111 && slot.itemId <= 116) onDisk += slot.quantity;
  EXPECT_EQ(onDisk, 60);
  // The counter rolls down in the same late phase.
  ShopPage_goldHUD_UI* counter = ShopPage_goldHUD_UI::instance();
  EXPECT_TRUE(counter->isRolling());
  EXPECT_EQ(counter->currGoldNum(), 100);
  run(1);

  // The close button does nothing while the gems are revealed.
  panel().OnClosePanel_Button();
  EXPECT_TRUE(panel().isRevealing());
  // Each gem: its token and name glide in, then a touch goes on; the touch after the last closes.
  std::set<std::string> names;
  const size_t kinds = panel().boughtKinds().size();
  for (size_t i = 0; i < kinds; ++i) {
    ASSERT_TRUE(runUntil([&] { return panel().revealWaitsForTouch(); })) << i;
    ASSERT_TRUE(panel().revealToken());
    EXPECT_EQ(panel().revealToken()->_quantity_txt->text(), std::to_string(panel().boughtAmounts()[i]));
    EXPECT_FLOAT_EQ(panel().revealToken()->canvGrp()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(panel()._gemNameTxt->color.a, 1.0f);
    names.emplace(panel()._gemNameTxt->text());
    tapNowhere();
  }
  EXPECT_EQ(names.size(), kinds) << "one name per kind";
  ASSERT_TRUE(runUntil([&] { return !panel().isRevealing(); }));
  runSeconds(0.5);
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(blockerShown());
  EXPECT_FALSE(scroller->_lock.isLocked());
  EXPECT_FALSE(panel().revealToken());
  EXPECT_EQ(counter->_goldNumText->text(), "100");
}

TEST_F(ShopPageOnScreen, ATouchDuringAGemsGlideCompletesItAtOnce) {
  setGold(400);
  buildPage();
  openSmallBag();
  panel().OnBuyButton();
  // 0.85 s for the bag to move aside, then the first gem starts gliding.
  ASSERT_TRUE(runUntil([&] { return panel().revealToken() != nullptr; }));
  run(1);
  ASSERT_LT(panel().revealToken()->canvGrp()->alpha, 1.0f);
  world().input().fingerDown(7, {5, 5});
  run(2);
  EXPECT_FLOAT_EQ(panel().revealToken()->canvGrp()->alpha, 1.0f);
  EXPECT_TRUE(panel().revealWaitsForTouch()) << "the hurrying touch does not also go on to the next gem";
  world().input().fingerUp(7, {5, 5});
  run(1);
}

TEST_F(ShopPageOnScreen, BelowThePriceTheBuyButtonDoesNothingAndCloseClosesThePanel) {
  setGold(399);
  buildPage();
  openSmallBag();
  ASSERT_TRUE(panelShown());
  EXPECT_FALSE(panel()._canAfford);
  EXPECT_EQ(panel()._buyButtonTxt->color.r, panel()._cantAfford_color.r);
  tap(*rectOf("Buy Button"));
  EXPECT_EQ(savedGold(), 399);
  EXPECT_EQ(gemTotal(), 0);
  EXPECT_FALSE(panel().isRevealing());
  tap(*rectOf("Close Button"));
  runSeconds(0.4);
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(blockerShown());
  EXPECT_FALSE(scroller->_lock.isLocked());
}

TEST_F(ShopPageOnScreen, GoldSpentAfterThePanelOpenedIsCheckedAgainAtBuy) {
  setGold(400);
  buildPage();
  openSmallBag();
  ASSERT_TRUE(panel()._canAfford);
  setGold(100);  // spent elsewhere while the panel showed
  panel().OnBuyButton();
  EXPECT_EQ(savedGold(), 100);
  EXPECT_EQ(gemTotal(), 0);
  EXPECT_FALSE(panel().isRevealing());
  EXPECT_TRUE(find("Buy Button")->activeSelf()) << "nothing bought: the button stays";
}

TEST_F(ShopPageOnScreen, AFingerThatSlidesOffTheBagOpensNothing) {
  setGold(500);
  buildPage();
  // 0.2 inch at the tracker's dpi.
  const float px = 0.2f * world().input().dpi;
  tapAt(centreOf(*rectOf("Small Pack")), {px, 0});
  run(2);
  EXPECT_FALSE(panelShown());
  // 0.05 inch still buys.
  tapAt(centreOf(*rectOf("Small Pack")), {0.05f * world().input().dpi, 0});
  EXPECT_TRUE(panelShown());
}

TEST_F(ShopPageOnScreen, DuringTheTutorialABagShowsThePopupUntilTheNextTouchAnywhere) {
  setGold(5000);
  buildPage();
  BasicTutorialManager::isShowingTutorial(true);
  openSmallBag();
  EXPECT_FALSE(panelShown());
  engine::GameObject* popup = find("Tutorial Popup");
  ASSERT_TRUE(popup->activeSelf());
  EXPECT_TRUE(blockerShown());
  EXPECT_TRUE(ShopPage_Manager::instance()->popupWaitsForTouch());
  world().input().fingerDown(8, {5, 5});
  run(1);
  EXPECT_FALSE(blockerShown()) << "the blocker goes at the touch, while the hide clip plays";
  EXPECT_TRUE(popup->activeSelf());
  world().input().fingerUp(8, {5, 5});
  runSeconds(0.4);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_EQ(savedGold(), 5000);
}

TEST_F(ShopPageOnScreen, AGoldChangeWhileTheCounterIsLockedIsNotRolledUntilTheNextChange) {
  setGold(300);
  buildPage();
  runSeconds(0.8);
  ShopPage_Manager* m = ShopPage_Manager::instance();
  ShopPage_goldHUD_UI* counter = ShopPage_goldHUD_UI::instance();
  int owner = 0;
  m->lock_autoUpdateGoldNum_text().Lock(LockOwner(static_cast<const void*>(&owner)));
  setGold(900);
  run(2);
  EXPECT_EQ(counter->currGoldNum(), 300);
  m->lock_autoUpdateGoldNum_text().quit_the_lock(LockOwner(static_cast<const void*>(&owner)));
  run(2);
  EXPECT_EQ(counter->currGoldNum(), 300);
  setGold(950);
  run(1);
  EXPECT_EQ(counter->currGoldNum(), 950);
}

}  // namespace
}  // namespace hw::GameShopPage

namespace hw::GameShopPage {
namespace {

TEST_F(ShopPageOnScreen, TheCoinLoopPlaysOverARisingRollAndItsStopEndsItOnUnscaledTimeWhilePaused) {
  setGold(0);
  buildPage();
  ShopPage_goldHUD_UI* counter = ShopPage_goldHUD_UI::instance();
  setGold(2000);
  run(1);
  ASSERT_TRUE(counter->isRolling());
  EXPECT_TRUE(counter->coinsLoopPlaying()) << "coins pour in while the number rises";
  EXPECT_TRUE(counter->_audioSrc_a->isPlaying() || counter->_audioSrc_b->isPlaying());
  // The roll ends at 0.7 s and asks the loop to stop: 0.7 s more, then a 0.4 s fade, all while
  // paused (game time nearly stands still then).
  ASSERT_TRUE(Core::isPaused());
  runSeconds(0.7 + 0.5);
  EXPECT_TRUE(counter->coinsLoopPlaying());
  runSeconds(0.8);
  EXPECT_FALSE(counter->coinsLoopPlaying());
  EXPECT_FLOAT_EQ(counter->_audioSrc_a->volume(), 0.0f);
  // A falling roll plays no coins, and its end leaves alone a loop it did not start; a loop never
  // asked to stop ends at 9 s.
  setGold(100);
  run(1);
  EXPECT_FALSE(counter->coinsLoopPlaying());
  counter->KeepPlaying_coinsEnterSounds();
  EXPECT_FLOAT_EQ(counter->_audioSrc_a->volume(), 1.0f);
  runSeconds(8.5);
  EXPECT_TRUE(counter->coinsLoopPlaying());
  runSeconds(1.0);
  EXPECT_FALSE(counter->coinsLoopPlaying());
}

}  // namespace
}  // namespace hw::GameShopPage

namespace hw::GameShopPage {
namespace {

// Regression: the counter's first roll at a scene's start played the coin loop, whose clip and
// pitch draws moved the shared generator and changed how a bot's run went (a Mushroom Grove win
// turned into a death). Off the shop page a roll plays no coins and draws nothing.
TEST_F(ShopPageOnScreen, ARollOffTheShopPageDrawsNothingFromTheSharedGenerator) {
  scroller->_defaultPage = pages[2];
  setGold(0);
  buildPage();
  scroller->Force_GoToPage(pages[2]);
  runSeconds(1.0);
  ASSERT_EQ(scroller->currPage(), pages[2]);
  engine::Random before = engine::Random::shared();
  setGold(900);
  run(2);
  EXPECT_TRUE(ShopPage_goldHUD_UI::instance()->isRolling());
  EXPECT_FALSE(ShopPage_goldHUD_UI::instance()->coinsLoopPlaying());
  EXPECT_EQ(before.range(0, 1 << 30), engine::Random::shared().range(0, 1 << 30));
}

}  // namespace
}  // namespace hw::GameShopPage

/*
 * Exercises the ribbon that switches between the ability page and the perk page. Each test calls a
 * button's onClick directly on a page built by the shared fixture, then runs frames to tell the
 * start of a switch, when both pages are active, from its end, when just the new one is.
 */
#include "game/screens/cards/AbilsAndPerks_Ribbon.h"

#include <gtest/gtest.h>

#include "card_pages_world.h"
#include "game/foundation/Core.h"

namespace hw::test {
namespace {

class RibbonTest : public CardPagesWorld {
 protected:
  void SetUp() override {
    CardPagesWorld::SetUp();
    buildPage();
    ribbon_ = parts_.ribbon;
  }
  engine::GameObject* abils() { return ribbon_->_abilsPage_go.get(); }
  engine::GameObject* perks() { return ribbon_->_perksPage_go.get(); }
  AbilsAndPerks_Ribbon* ribbon_ = nullptr;
};

TEST_F(RibbonTest, StartsOnTheAbilityPageAndSwitchesWhilePaused) {
  EXPECT_EQ(ribbon_->currPage(), AbilsAndPerks_Ribbon::CurrPage::abils);
  EXPECT_TRUE(abils()->activeSelf());
  EXPECT_FALSE(perks()->activeSelf());
  // The pause covers the whole switch, so the page clips have to advance while Core is paused.
  Core::PauseGame(true);
  ribbon_->_perkPage_button->onClick();
  EXPECT_TRUE(perks()->activeSelf()) << "the next page is on from the start of its clip";
  EXPECT_TRUE(abils()->activeSelf()) << "the current one goes off when its clip ends";
  w_->run(40);
  EXPECT_FALSE(abils()->activeSelf());
  EXPECT_TRUE(perks()->activeSelf());
  Core::PauseGame(false);
}

TEST_F(RibbonTest, TheShownPagesButtonDoesNothingAndTheOtherCompletesARunningSwitch) {
  ribbon_->_perkPage_button->onClick();
  // Two frames leave the clips unfinished: the old page is still active below, which a completed
  // switch would have turned off.
  w_->run(2);
  ribbon_->_perkPage_button->onClick();  // the page already shown: nothing
  EXPECT_EQ(ribbon_->currPage(), AbilsAndPerks_Ribbon::CurrPage::perks);
  EXPECT_TRUE(abils()->activeSelf());
  ribbon_->_abilPage_button->onClick();  // mid-switch: the running clips end at once
  EXPECT_EQ(ribbon_->currPage(), AbilsAndPerks_Ribbon::CurrPage::abils);
  EXPECT_TRUE(abils()->activeSelf());
  EXPECT_TRUE(perks()->activeSelf());
  w_->run(40);
  EXPECT_TRUE(abils()->activeSelf());
  EXPECT_FALSE(perks()->activeSelf());
}

TEST_F(RibbonTest, TheLockRefusesSwitching) {
  // The refused press leaves currPage() unchanged. Once the same owner gives up the lock, the same
  // button works at once, with no frame run.
  ribbon_->isWorking_lock.Lock(LockOwner(ribbon_));
  ribbon_->_perkPage_button->onClick();
  EXPECT_EQ(ribbon_->currPage(), AbilsAndPerks_Ribbon::CurrPage::abils);
  ribbon_->isWorking_lock.quit_the_lock(LockOwner(ribbon_));
  ribbon_->_perkPage_button->onClick();
  EXPECT_EQ(ribbon_->currPage(), AbilsAndPerks_Ribbon::CurrPage::perks);
}

}  // namespace
}  // namespace hw::test

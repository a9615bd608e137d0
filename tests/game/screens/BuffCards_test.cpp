// Buff cards on a test page (the shop places none: no buff exists to grant): the two-press buy, the
// refusal below the cost, the highlight rules between siblings.
#include <gtest/gtest.h>

#include "game/screens/shop/Buff_ShopCard.h"
#include "shop_page_world.h"

namespace hw::GameShopPage {
namespace {

class BuffCards : public test::ShopPageWorld {
 protected:
  void SetUp() override {
    ShopPageWorld::SetUp();
    cards = buildBuffCardsRow(world(), &pages[1]->gameObject(),
                              {{"Stone Skin", "Takes the edge off hits", nullptr, 250}, {"Swift Feet", "Runs faster", nullptr, 400}});
    Core::PauseGame(true);
    run(3);
  }
  std::vector<Buff_ShopCard*> cards;
};

TEST_F(BuffCards, TwoBackBuyPressesTakeTheShownCostOnceAndFurtherPressesDoNothing) {
  setGold(1000);
  Buff_ShopCard& c = *cards[0];
  EXPECT_EQ(c._frontFace_costText->text(), "250");
  EXPECT_EQ(c._backFace_costText->text(), "250");
  EXPECT_EQ(c._cost, 250) << "the cost shown is the cost charged";
  c.OnPress_BackBuy();
  EXPECT_TRUE(c.isNeedsConfirm());
  EXPECT_EQ(savedGold(), 1000);
  c.OnPress_BackBuy();
  EXPECT_TRUE(c._isBought());
  EXPECT_EQ(savedGold(), 750);
  c.OnPress_BackBuy();
  c.OnPress_FrontBuy();
  EXPECT_EQ(savedGold(), 750);
}

TEST_F(BuffCards, ABuyRefusesWhileTheSavedGoldIsBelowTheCost) {
  setGold(399);
  Buff_ShopCard& c = *cards[1];
  c.OnPress_FrontBuy();
  ASSERT_TRUE(c.isNeedsConfirm());
  c.OnPress_FrontBuy();
  EXPECT_FALSE(c._isBought());
  EXPECT_EQ(savedGold(), 399) << "never below zero through a card";
  EXPECT_TRUE(c.isNeedsConfirm()) << "the confirm stays pending";
  setGold(400);
  c.OnPress_FrontBuy();
  EXPECT_TRUE(c._isBought());
  EXPECT_EQ(savedGold(), 0);
}

TEST_F(BuffCards, APressOnAnotherCardDropsOnlyAHighlightedCardsPendingConfirm) {
  setGold(1000);
  Buff_ShopCard& a = *cards[0];
  Buff_ShopCard& b = *cards[1];
  // Not highlighted: the front buy press does not highlight, so the confirm survives.
  a.OnPress_FrontBuy();
  ASSERT_TRUE(a.isNeedsConfirm());
  EXPECT_FALSE(a._isHightlighted());
  runSeconds(0.4);
  b.OnCardPressed();
  EXPECT_TRUE(a.isNeedsConfirm());
  EXPECT_TRUE(b._isHightlighted());
  // Highlighted with a pending confirm: a press elsewhere drops it.
  runSeconds(0.4);
  b.OnPress_BackBuy();
  ASSERT_TRUE(b.isNeedsConfirm());
  a.OnCardPressed();
  EXPECT_FALSE(b._isHightlighted());
  EXPECT_FALSE(b.isNeedsConfirm());
  EXPECT_TRUE(a._isHightlighted());
  EXPECT_EQ(savedGold(), 1000);
}

TEST_F(BuffCards, FacePressesDuringAPressStartedFlipAreIgnored) {
  Buff_ShopCard& a = *cards[0];
  a.OnCardPressed();
  ASSERT_TRUE(a.isRotating());
  const bool highlighted = a._isHightlighted();
  a.OnCardPressed();
  EXPECT_EQ(a._isHightlighted(), highlighted);
  runSeconds(0.4);
  EXPECT_FALSE(a.isRotating());
}

}  // namespace
}  // namespace hw::GameShopPage

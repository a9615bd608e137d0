/*
 * Checks how perks move between the two equipped slots and the rows of alternative slots, and what
 * the perk window shows. The fixture shapes the player's record, builds the page from it and
 * switches the ribbon to the perks. A move then starts with a token put to use and ends with a tap
 * on a slot or on another token. Its result is compared in the record's equipped names, the
 * tokens' slot links and the logged onTokenEquipped events.
 */
#include "game/screens/cards/PerkCardToken_Manager.h"

#include <gtest/gtest.h>

#include "card_pages_world.h"

namespace hw::test {
namespace {

const std::string P0 = "Test Perk 0", P1 = "Test Perk 1", P2 = "Test Perk 2";

class PerkPageTest : public CardPagesWorld {
 protected:
  // The record is shaped before buildPage() because the page takes its layout from it at creation:
  // P0 in equipped slot 0, slot 1 empty, P1 and P2 left as alternatives.
  void SetUp() override {
    CardPagesWorld::SetUp();
    PlayerPerks_Info& perks = inv()._playerPerks_info();
    for (const std::string& n : {P0, P1, P2}) perks.Unlock_Perk_ifNeeded(n);
    perks.EquipPerk_ontoIndex(P0, 0);
    perks.EquipPerk_ontoIndex(std::string(), 1);
    buildPage();
    showPerkPage();
  }
  void showPerkPage() {
    // The ribbon starts on the ability page, so the perk page is inactive until this switch; the
    // frames give its clips time to play.
    parts_.ribbon->HideCurrPage_ShowNext(AbilsAndPerks_Ribbon::CurrPage::perks);
    w_->run(30);
  }
  // An index past the end makes at() throw, and so does a negative one, which the cast turns into
  // a huge size_t.
  AltCurrToken_Slot_UI* eqSlot(int i) { return parts_.perkPage->_currTokens_Slots.at(static_cast<size_t>(i)).get(); }
  engine::GameObject& altRow(int i) { return parts_.perkPage->_altSlot_rows.at(static_cast<size_t>(i))->gameObject(); }
};

TEST_F(PerkPageTest, BuildsTheEquippedPerkAnEmptySlotAndTheOthersInARow) {
  EXPECT_EQ(eqSlot(0)->token(), perk(P0));
  EXPECT_EQ(eqSlot(1)->token(), nullptr);
  ASSERT_EQ(parts_.perkPage->_altSlot_rows.size(), 1u);
  EXPECT_EQ(&perk(P1)->slot()->gameObject(), altRow(0).child(0));
  EXPECT_EQ(&perk(P2)->slot()->gameObject(), altRow(0).child(1));
  // An empty slot's close button does nothing.
  parts_.perkPage->_currTokSlot_closeButton[1]->onClick();
  EXPECT_EQ(equippedPerks(), (std::vector<std::string>{P0, ""}));
  EXPECT_TRUE(events_.empty());
}

// One move and its expected outcome: `chosen` is put to use, then the target is tapped.
struct PerkMove {
  const char* name;
  std::string chosen;
  int toEquippedSlot;     // -1: tap the token `tapToken` instead
  std::string tapToken;
  std::vector<std::string> equippedAfter;
  std::string inChosenFormerSlot;  // "" when that slot is left empty
};

TEST_F(PerkPageTest, MoveTable) {
  const PerkMove cases[] = {
      {"alternative onto the empty equipped slot", P1, 1, "", {P0, P1}, ""},
      {"alternative onto the occupied equipped slot", P1, 0, "", {P1, ""}, P0},
      {"alternative onto the equipped token", P1, -1, P0, {P1, ""}, P0},
      {"alternative with alternative", P1, -1, P2, {P0, ""}, P2},
  };
  for (const PerkMove& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPerks_Info& record = inv()._playerPerks_info();
    // The previous case left its own result in the record. After the first case it holds {P0, P1},
    // and these two writes bring it back to {P0, ""}.
    record.EquipPerk_ontoIndex(P0, 0);
    record.EquipPerk_ontoIndex(std::string(), 1);
    // A fresh page for each case: the perk page builds only at creation.
    w_->world.destroy(parts_.root);
    w_->run(1);
    buildPage();
    showPerkPage();
    // The log is kept across cases, while the check below expects exactly one event per move.
    events_.clear();

    // Looked up after the rebuild, since pointers from the last case belong to the destroyed page.
    // `former` and `row` are taken before the move because slot() changes with it.
    PerkCardToken_UI* W = perk(c.chosen);
    AltCurrToken_Slot_UI* former = W->slot();
    engine::GameObject* row = former->transform().parent() ? &former->transform().parent()->gameObject() : nullptr;
    press(W);
    ASSERT_TRUE(W->_use_button->gameObject().activeSelf());
    W->OnUseButton_pressed();
    EXPECT_TRUE(perk(P0)->_isShaking) << "every token shakes, equipped ones included";
    if (c.toEquippedSlot >= 0) {
      engine::ui::PointerEventData e;
      eqSlot(c.toEquippedSlot)->gameObject().getComponent<PerkTokenSlot_TouchSensor>()->onPointerDown(e);
    } else {
      press(perk(c.tapToken));
    }
    EXPECT_EQ(equippedPerks(), c.equippedAfter);
    EXPECT_EQ(parts_.perkPage->wantedUseToken(), nullptr);
    ASSERT_EQ(events_.size(), 1u);
    // The first argument is null even when P0 is pushed out of its equipped slot; the second is
    // the chosen token.
    EXPECT_EQ(events_[0].first, nullptr);
    EXPECT_EQ(events_[0].second, W);
    EXPECT_FALSE(perk(P0)->_isShaking);
    // Just the first case comes here: P1 leaves and nothing replaces it, while P2 keeps the row
    // on. In the others the displaced or tapped token takes over P1's former slot.
    if (c.inChosenFormerSlot.empty()) {
      EXPECT_EQ(former->token(), nullptr);
      EXPECT_FALSE(former->gameObject().activeSelf()) << "an emptied alternative slot is switched off";
      ASSERT_NE(row, nullptr);
      EXPECT_TRUE(row->activeSelf()) << "the row keeps its other perk";
    } else {
      EXPECT_EQ(former->token(), perk(c.inChosenFormerSlot));
      EXPECT_EQ(perk(c.inChosenFormerSlot)->slot(), former);
    }
    // A token that crosses between the equipped and alternative slots must also change lists, so
    // each list has to agree with the kind of slot its tokens sit in.
    for (const auto& h : parts_.perkPage->_equippedTokens) EXPECT_TRUE(h->slot()->_isForEquipped);
    for (const auto& h : parts_.perkPage->_notEquippedTokens) EXPECT_FALSE(h->slot()->_isForEquipped);
    settle();
  }
}

TEST_F(PerkPageTest, TappingTheChosenTokenKeepsTheChoiceAndALaterSlotTapStillEquips) {
  PerkCardToken_UI* W = perk(P2);
  // OnUseToken is called directly, without the use button. Pressing W again leaves it still but
  // wanted, so the slot tap puts P2 at index 1 and gives {P0, P2}.
  parts_.perkPage->OnUseToken(W);
  press(W);
  EXPECT_FALSE(W->_isShaking);
  EXPECT_EQ(parts_.perkPage->wantedUseToken(), W);
  parts_.perkPage->OnSlot_clicked(eqSlot(1));
  EXPECT_EQ(equippedPerks(), (std::vector<std::string>{P0, P2}));
}

TEST_F(PerkPageTest, ACloseButtonSendsThePerkToTheFirstFreeSlotOrANewRow) {
  // Fill the row's two free slots so that none is free.
  engine::GameObject& row = altRow(0);
  // Being active is enough to make a slot count as taken: children 2 and 3 hold no token, yet P0
  // is sent to a second row.
  row.child(2)->setActive(true);
  row.child(3)->setActive(true);
  parts_.perkPage->_currTokSlot_closeButton[0]->onClick();
  EXPECT_EQ(equippedPerks(), (std::vector<std::string>{"", ""}));
  ASSERT_EQ(parts_.perkPage->_altSlot_rows.size(), 2u);
  EXPECT_EQ(&perk(P0)->slot()->gameObject(), altRow(1).child(0));
  EXPECT_TRUE(altRow(1).activeSelf());
  w_->run(1);  // the rows' layout
  EXPECT_LT(altRow(1).transform().position().y, altRow(0).transform().position().y - 50) << "the new row sits below";
  EXPECT_EQ(eqSlot(0)->token(), nullptr);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].second, perk(P0));
  // Back into an equipped slot; then its close button reuses the slot it left.
  press(perk(P0));
  perk(P0)->OnUseButton_pressed();
  parts_.perkPage->OnSlot_clicked(eqSlot(1));
  EXPECT_EQ(equippedPerks(), (std::vector<std::string>{"", P0}));
  EXPECT_FALSE(altRow(1).activeSelf()) << "a row with no active slot is switched off";
  parts_.perkPage->_currTokSlot_closeButton[1]->onClick();
  // Row 0 is still full, so P0 returns to the slot it left in row 1, and both that slot's row and
  // its token are in use again.
  EXPECT_EQ(&perk(P0)->slot()->gameObject(), altRow(1).child(0));
  EXPECT_TRUE(altRow(1).activeSelf());
}

TEST_F(PerkPageTest, AnEquippedPerkTokenShowsNoUseButton) {
  press(perk(P0));
  EXPECT_TRUE(perk(P0)->_info_button->gameObject().activeSelf());
  EXPECT_FALSE(perk(P0)->_use_button->gameObject().activeSelf());
}

TEST_F(PerkPageTest, ALockedPerkShowsNotDiscoveredWithItsDescription) {
  // The unlock is withdrawn after the page was built, so the window must look it up later than
  // that to show the perk as locked.
  std::erase(inv()._playerPerks_info().record()._unlockedPerk_inGameNames, P2);
  perk(P2)->OnInfoButton_pressed();
  PerkCard_infoPanel* w = parts_.perkWindow;
  EXPECT_TRUE(w->isShowing());
  EXPECT_EQ(w->_name_txt->text(), "Not discovered");
  EXPECT_EQ(w->_description_txt->text(), "two");
  EXPECT_FLOAT_EQ(w->_iconGrayscaleFader->currGrayscale, 0.9f);
  // Another token's press closes it; that token's info button opens it for its own perk.
  press(perk(P1));
  EXPECT_FALSE(w->isShowing());
  perk(P1)->OnInfoButton_pressed();
  EXPECT_EQ(w->_name_txt->text(), P1);
  // A second press on the info button of the perk being shown closes the window.
  perk(P1)->OnInfoButton_pressed();
  EXPECT_FALSE(w->isShowing());
}

}  // namespace
}  // namespace hw::test

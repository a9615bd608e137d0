/*
 * Drives a built ability page through its tokens, slots and the player's ability record, and
 * checks that they stay in step. A page test marks a token for use or presses one, runs frames
 * until glides and wobbles have ended, then compares the slots, the record's equipped list and
 * what the listeners heard. The swap table also pins an order: the record is told first, then the
 * buttons, then the swap event. One later fixture builds its page by hand, because there the page
 * has to exist before the knight does.
 */
#include "game/screens/cards/AbilCardToken_Manager.h"

#include <gtest/gtest.h>

#include "card_pages_world.h"
#include "engine/core/transform.h"
#include "engine/render/draw2d.h"
#include "engine/ui/ui_system.h"

namespace hw::test {
namespace {

// The test catalogue's player abilities: the ten defaults (the first eight equipped, all unlocked)
// and "Power Leap" (locked).
const std::vector<std::string> kDefaultEquipped = {"Rhythm of Fury", "Denial Stomp", "Calming Star", "Future Hopes",
                                                   "Good Manners",   "Group Strike", "Rapid Punch",  "Shield Block"};

class AbilityPageTest : public CardPagesWorld {
 protected:
  // The base creates the world that the page is built into, so it has to run before buildPage.
  void SetUp() override {
    CardPagesWorld::SetUp();
    buildPage();
  }
};

TEST_F(AbilityPageTest, BuildsTheEightEquippedTokensInSlotOrderAndTheOthersInARowOfFourGreyWhileLocked) {
  ASSERT_EQ(parts_.abilPage->_equippedTokens.size(), 8u);
  engine::GameObject& row = parts_.abilPage->_currAbils_Slots_parent->gameObject();
  for (int i = 0; i < 8; ++i) {
    AbilCardToken_UI* t = abil(kDefaultEquipped[static_cast<size_t>(i)]);
    ASSERT_NE(t, nullptr);
    // Comparing addresses ties three orders together: the record's index, the slot's child
    // position in the row and _slotIx must all be i.
    EXPECT_EQ(&t->slot()->gameObject(), row.child(i)) << i;
    EXPECT_EQ(t->slot()->_slotIx, i);
    EXPECT_TRUE(t->slot()->_isForEquipped);
    EXPECT_FLOAT_EQ(t->_iconGrayscaleFader->currGrayscale, 0.0f);
  }
  // Eleven abilities less the eight equipped leave three, which fit in a single row of four. The
  // size is asserted because row 0 is indexed next.
  ASSERT_EQ(parts_.abilPage->_altSlot_rows.size(), 1u);
  engine::GameObject& alt = parts_.abilPage->_altSlot_rows[0]->gameObject();
  const char* alts[] = {"Cold Reproach", "Apathy", "Power Leap"};
  for (int i = 0; i < 3; ++i) {
    AbilCardToken_UI* t = abil(alts[i]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(&t->slot()->gameObject(), alt.child(i));
    EXPECT_TRUE(alt.child(i)->activeSelf());
    // Grey marks a locked ability, not an unequipped one: Cold Reproach and Apathy sit in this row
    // in full colour, and index 2, Power Leap, is at 0.9.
    EXPECT_FLOAT_EQ(t->_iconGrayscaleFader->currGrayscale, i == 2 ? 0.9f : 0.0f) << alts[i];
  }
  EXPECT_FALSE(alt.child(3)->activeSelf()) << "a slot that receives no token is left off";
  // A token fills its slot exactly, and its copied face keeps the card picture set in code.
  AbilCardToken_UI* t = abil("Apathy");
  ASSERT_NE(t->gameObject().getComponent<engine::ui::Image>(), nullptr);
  EXPECT_NE(t->gameObject().getComponent<engine::ui::Image>()->sprite(), nullptr) << "a copy lost its card face";
  EXPECT_EQ(t->_myRectTransf->offsetMin(), glm::vec2(0));
  EXPECT_EQ(t->_myRectTransf->offsetMax(), glm::vec2(0));
}

// One swap attempt: chosen is handed to OnUseToken, then clicked is pressed. A swap between two
// alternatives counts as swaps = true even though the equipped list stays the same, so the buttons
// and the event are still told once.
struct SwapCase {
  const char* name;
  std::string chosen, clicked;
  bool swaps;
  std::vector<std::string> equippedAfter;
  std::vector<std::string> notices;  // what the abilities heard from the record, in order
  // Both stay empty when no ability enters or leaves the equipped row, that is, when two equipped
  // or two alternative tokens trade places.
  std::string toldUnequipped, toldEquipped;
};

TEST_F(AbilityPageTest, SwapTableTellsTheRecordThenTheButtonsThenTheEvent) {
  auto eq = kDefaultEquipped;
  // Works on a copy, so eq remains the default list for the other cases: with(1, "Apathy")
  // replaces Denial Stomp and nothing else.
  auto with = [&](int ix, const std::string& n) {
    auto v = eq;
    v[static_cast<size_t>(ix)] = n;
    return v;
  };
  // Indices 0 and 2 hold Rhythm of Fury and Calming Star, the pair of the equipped-with-equipped
  // case. That case expects three notices: Calming Star leaves, Rhythm of Fury goes in, then
  // Calming Star goes in again at the other index.
  auto swapped = eq;
  std::swap(swapped[0], swapped[2]);
  const SwapCase cases[] = {
      {"alternative onto equipped", "Cold Reproach", "Denial Stomp", true, with(1, "Cold Reproach"),
       {"-Denial Stomp", "+Cold Reproach"}, "Denial Stomp", "Cold Reproach"},
      // The ability that left the equipped row is the one told as unequipped.
      {"equipped onto alternative", "Denial Stomp", "Apathy", true, with(1, "Apathy"), {"-Denial Stomp", "+Apathy"},
       "Denial Stomp", "Apathy"},
      {"equipped with equipped", "Rhythm of Fury", "Calming Star", true, swapped,
       {"-Calming Star", "+Rhythm of Fury", "+Calming Star"}, "", ""},
      {"alternative with alternative", "Cold Reproach", "Apathy", true, eq, {}, "", ""},
      {"locked target", "Cold Reproach", "Power Leap", false, eq, {}, "", ""},
      {"the chosen token itself", "Apathy", "Apathy", false, eq, {}, "", ""},
  };
  // The cases share one page and one record, so the record is put back to the defaults and the
  // page rebuilt before each of them.
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the default page.
    for (size_t i = 0; i < eq.size(); ++i) inv()._playerAbilities_info().EquipAbility_ontoIndex(eq[i], static_cast<int>(i));
    parts_.abilPage->ReInit();
    w_->run(3);
    settle();
    // Cleared after the reset, because the reset equips through the same record; what is counted
    // below then belongs to this case alone.
    equipNotices().clear();
    told_.clear();
    events_.clear();

    // Looked up again in each case, since ReInit rebuilds the page and a token pointer kept from
    // an earlier case may be stale.
    AbilCardToken_UI* A = abil(c.chosen);
    AbilCardToken_UI* B = abil(c.clicked);
    ASSERT_TRUE(A && B);
    // The slots are remembered before the press, so that the checks below can tell a trade from a
    // refusal. When a token is pressed against itself, both names point to the same slot.
    AltCurrToken_Slot_UI* slotA = A->slot();
    AltCurrToken_Slot_UI* slotB = B->slot();
    // Starts the waiting state: the page remembers A, A itself keeps still, and the tokens that
    // may be its partner shake until one is pressed.
    parts_.abilPage->OnUseToken(A);
    EXPECT_EQ(parts_.abilPage->wantedUseToken(), A);
    EXPECT_FALSE(A->_isShaking);
    EXPECT_TRUE(abil("Group Strike")->_isShaking || c.chosen == "Group Strike");
    EXPECT_FALSE(abil("Power Leap")->_isShaking) << "a locked token is never offered";
    press(B);

    // The press ends the waiting state whether or not a swap follows, so a locked target or the
    // chosen token itself also cancels the choice.
    EXPECT_EQ(parts_.abilPage->wantedUseToken(), nullptr);
    EXPECT_FALSE(B->_isShaking);
    EXPECT_EQ(equippedAbilities(), c.equippedAfter);
    EXPECT_EQ(noticeNames(), c.notices);
    // A refused swap must leave no trace: no button or event listener hears of it and both tokens
    // keep their slots.
    if (!c.swaps) {
      EXPECT_TRUE(told_.empty());
      EXPECT_TRUE(events_.empty());
      EXPECT_EQ(A->slot(), slotA);
      EXPECT_EQ(B->slot(), slotB);
      continue;
    }
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0].unequipped, c.toldUnequipped);
    EXPECT_EQ(told_[0].equipped, c.toldEquipped);
    // The listener noted how many notices existed when it was told; the full count means the
    // record had finished by then. For two alternatives this compares 0 with 0.
    EXPECT_EQ(told_[0].noticesSoFar, c.notices.size()) << "the record is told before the buttons";
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].first, B) << "clicked token first";
    EXPECT_EQ(events_[0].second, A);
    EXPECT_EQ(events_[0].toldSoFar, 1u) << "the buttons are told before the event";
    EXPECT_EQ(A->slot(), slotB);
    EXPECT_EQ(B->slot(), slotA);
    EXPECT_EQ(slotB->token(), A);
    EXPECT_EQ(slotA->token(), B);
    // A now sits in slotB, so that slot's kind decides which list holds A. With Cold Reproach put
    // onto Denial Stomp, slotB is an equipped slot: A must be in the equipped list and absent from
    // the other.
    EXPECT_EQ(inSet(parts_.abilPage->_equippedTokens, A), slotB->_isForEquipped);
    EXPECT_EQ(inSet(parts_.abilPage->_notEquippedTokens, A), !slotB->_isForEquipped);
    EXPECT_EQ(inSet(parts_.abilPage->_equippedTokens, B), slotA->_isForEquipped);
    EXPECT_EQ(AbilCardToken_UI::highlightedToken(), nullptr);
    // The glide ends with the token filling its new slot exactly.
    EXPECT_TRUE(A->isGliding());
    settle();
    EXPECT_FALSE(A->isGliding());
    EXPECT_EQ(&A->transform().parent()->gameObject(), &slotB->gameObject());
    EXPECT_EQ(A->_myRectTransf->offsetMin(), glm::vec2(0));
    EXPECT_EQ(A->_myRectTransf->offsetMax(), glm::vec2(0));
    EXPECT_FLOAT_EQ(A->shakeAngle(), 0.0f);
  }
}

TEST_F(AbilityPageTest, APressHighlightsOneTokenAndItsUseButtonShowsOnlyForAnUnlockedAbility) {
  AbilCardToken_UI* locked = abil("Power Leap");
  press(locked);
  EXPECT_EQ(AbilCardToken_UI::highlightedToken(), locked);
  EXPECT_TRUE(locked->_info_button->gameObject().activeSelf());
  // A locked ability can still be read about, so its info button shows while its use button stays
  // off.
  EXPECT_FALSE(locked->_use_button->gameObject().activeSelf());
  AbilCardToken_UI* other = abil("Apathy");
  press(other);
  EXPECT_EQ(AbilCardToken_UI::highlightedToken(), other);
  EXPECT_FALSE(locked->_info_button->gameObject().activeSelf()) << "the previous one is deselected";
  EXPECT_TRUE(other->_use_button->gameObject().activeSelf());
  // Use, then a tap on a shaking partner: the swap completes and nothing stays highlighted.
  other->OnUseButton_pressed();
  AbilCardToken_UI* partner = abil("Shield Block");
  EXPECT_TRUE(partner->_isShaking);
  press(partner);
  EXPECT_EQ(AbilCardToken_UI::highlightedToken(), nullptr);
  // Shield Block was at index 7, so that is the place Apathy takes.
  EXPECT_EQ(equippedAbilities()[7], "Apathy");
}

TEST_F(AbilityPageTest, UnlockingAnAbilityGivesItsAlternativeTokenFullColourAtOnce) {
  AbilCardToken_UI* t = abil("Power Leap");
  ASSERT_FLOAT_EQ(t->_iconGrayscaleFader->currGrayscale, 0.9f);
  inv()._playerAbilities_info().Unlock_Abil_ifNeeded("Power Leap");
  // No frame is run between the unlock and this check, so the colour has to change within the call
  // itself.
  EXPECT_FLOAT_EQ(t->_iconGrayscaleFader->currGrayscale, 0.0f);
  // Now it can be swapped in.
  parts_.abilPage->OnUseToken(t);
  press(abil("Rhythm of Fury"));
  EXPECT_EQ(equippedAbilities()[0], "Power Leap");
}

TEST_F(AbilityPageTest, AnEquippedNameTheCatalogueLacksLeavesItsSlotEmpty) {
  // Written straight into the record, which puts a name there that has no token. It replaces
  // Future Hopes at index 3.
  inv()._playerAbilities_info().record()._equipped[3] = std::string("Forgotten Spell");
  parts_.abilPage->ReInit();
  w_->run(3);
  // The other seven keep their own slots; the gap at index 3 is not closed up.
  EXPECT_EQ(parts_.abilPage->_equippedTokens.size(), 7u);
  engine::GameObject* slot3 = parts_.abilPage->_currAbils_Slots_parent->gameObject().child(3);
  EXPECT_EQ(slot3->getComponent<AltCurrToken_Slot_UI>()->token(), nullptr);
  // No children means that the token of the earlier build is gone from the slot too.
  EXPECT_EQ(slot3->childCount(), 0);
}

TEST_F(AbilityPageTest, LeavingTheTutorialRebuildsTheAbilityPageButNotThePerkPage) {
  enterTutorial();
  w_->run(3);
  // The perk page may have no unequipped perk; the pointer is then null and the comparison at the
  // end is skipped.
  PerkCardToken_UI* perkBefore = parts_.perkPage->_notEquippedTokens.empty() ? nullptr : parts_.perkPage->_notEquippedTokens[0].get();
  AbilCardToken_UI* before = abil("Apathy");
  inv().Exit_BasicTutorialMode();
  EXPECT_FALSE(parts_.abilPage->built()) << "the rebuild waits for the fresh record";
  w_->run(4);
  EXPECT_TRUE(parts_.abilPage->built());
  // A different address for the same name shows that the token was made anew, not just refreshed.
  EXPECT_NE(parts_.abilPage->tokenOf("Apathy"), before);
  if (perkBefore) {
    EXPECT_EQ(parts_.perkPage->_notEquippedTokens[0].get(), perkBefore);
  }
}

TEST_F(AbilityPageTest, OnlyTheLockedCardDrawsGrey) {
  // The canvas draws the page: one batch carries the grey level of the one locked card (Power Leap).
  engine::DrawList2D list;
  engine::ui::UiSystem::ensure(w_->world).draw(list);
  int grey = 0;
  for (const auto& b : list.batches())
    if (b.effect.grayscale > 0) {
      ++grey;
      EXPECT_FLOAT_EQ(b.effect.grayscale, 0.9f);
    }
  EXPECT_EQ(grey, 1);
  inv()._playerAbilities_info().Unlock_Abil_ifNeeded("Power Leap");
  engine::DrawList2D after;
  engine::ui::UiSystem::ensure(w_->world).draw(after);
  // With the last locked card unlocked, a fresh draw must hold no grey batch at all.
  for (const auto& b : after.batches()) EXPECT_EQ(b.effect.grayscale, 0.0f);
}

TEST_F(AbilityPageTest, AGlideInterruptedByASecondMoveStartsFromWhereTheTokenIs) {
  AbilCardToken_UI* t = abil("Apathy");
  AltCurrToken_Slot_UI* far = abil("Rhythm of Fury")->slot();
  AltCurrToken_Slot_UI* other = abil("Cold Reproach")->slot();
  // MoveToSlot is called directly, without a swap, so only this token is moved and the record
  // plays no part.
  t->MoveToSlot(far);
  w_->run(6);  // part of the way
  // Copied before the second move, so it can be compared with the position right after the token
  // is given its new slot.
  const glm::vec3 midway = t->transform().position();
  t->MoveToSlot(other);
  EXPECT_NEAR(glm::distance(t->transform().position(), midway), 0.0f, 0.01f) << "the new glide starts in place";
  settle();
  EXPECT_EQ(t->_myRectTransf->offsetMin(), glm::vec2(0));
  EXPECT_EQ(t->_myRectTransf->offsetMax(), glm::vec2(0));
  EXPECT_EQ(&t->transform().parent()->gameObject(), &other->gameObject());
}

TEST_F(AbilityPageTest, TheWobbleSwingsWithinTwoDegreesAndARelaunchWhileEasingBackStartsAfresh) {
  AbilCardToken_UI* t = abil("Apathy");
  t->ShakeLaunch();
  float most = 0;
  for (int i = 0; i < 60; ++i) {
    w_->run(1);
    most = std::max(most, std::abs(t->shakeAngle()));
  }
  EXPECT_LE(most, 2.0f + 1e-4f);
  // The lower bound matters as well: a token that hardly moved would pass the two-degree limit.
  EXPECT_GT(most, 1.0f);
  t->ShakeEnd();
  w_->run(3);
  EXPECT_TRUE(t->isWobbling()) << "easing back to 0";
  t->ShakeLaunch();
  EXPECT_TRUE(t->_isShaking);
  EXPECT_FALSE(t->_stopShaking) << "the new wobble does not inherit the end request";
  // Long enough for the earlier easing to have run out, so a leftover end request would show as a
  // stopped wobble.
  w_->run(30);
  EXPECT_TRUE(t->isWobbling()) << "it swings on instead of ending";
  EXPECT_LE(std::abs(t->shakeAngle()), 2.0f + 1e-4f);
  t->ShakeEnd();
  settle();
  EXPECT_FALSE(t->isWobbling());
  EXPECT_FLOAT_EQ(t->shakeAngle(), 0.0f);
}

class PageWaitTest : public CardPagesWorld {};

TEST_F(PageWaitTest, BothPagesWaitForTheKnightAndBuildOnceItIsThere) {
  // The knight goes before the page is built, and the page is made by hand because this fixture's
  // SetUp does not build one.
  knight_.reset();
  engine::GameObject* canvas = w_->world.createObject("Canvas");
  canvas->addComponent<engine::ui::RectTransform>()->setSizeDelta({1280, 720});
  parts_ = AbilitiesPage_Builder::build(w_->world, canvas);
  // Ninety frames against the three that suffice once the knight exists, so the page is waiting
  // and not merely slow.
  w_->run(90);
  EXPECT_FALSE(parts_.abilPage->built());
  EXPECT_FALSE(parts_.perkPage->built());
  EXPECT_TRUE(parts_.abilPage->_equippedTokens.empty());
  knight_ = std::make_unique<KnightInWorld>(w_->world);
  w_->run(3);
  EXPECT_TRUE(parts_.abilPage->built());
  EXPECT_TRUE(parts_.perkPage->built());
  EXPECT_EQ(parts_.abilPage->_equippedTokens.size(), 8u);
}

}  // namespace
}  // namespace hw::test

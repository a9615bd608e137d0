/*
 * Checks the shop's logic one object at a time, without building the page. The gold counter and
 * the manager receive the time as a plain number, so a roll can be read at an exact moment; the
 * manager compares the gold it is given with the last amount it saw and starts the counter's roll.
 * Offers are fed touches by hand in the order down, update, up. Gem bags are tested first as bare
 * draws, then as purchases on real player records, where a frame has to run before the files are
 * read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <set>

#include "engine/core/random.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/screens/shop/Pressable_ShopOffer_UI.h"
#include "game/screens/shop/ShopBuyGems_Panel.h"
#include "game/screens/shop/ShopPage_Manager.h"
#include "game/screens/shop/ShopPage_goldHUD_UI.h"
#include "player_records_world.h"

namespace hw::GameShopPage {
namespace {

TEST(ShopGoldCounter, RollsTruncatingTowardZeroAndEndsExactly) {
  ShopPage_goldHUD_UI c;
  // The arguments are the target, the duration and the start time, so this roll runs from 2.0 to
  // 2.7.
  c.Roll_GoldText_To(1000, 0.7f, 2.0f);
  EXPECT_EQ(c.currGoldNum(), 1000);  // the target at once
  EXPECT_EQ(c.text(), "0");          // the first frame is drawn at the start
  c.Update(2.0f + 0.7f * 0.3333f);
  EXPECT_EQ(c.text(), "333");  // 333.3 truncated
  c.Update(2.0f + 0.7f * 0.9999f);
  EXPECT_EQ(c.text(), "999");
  // Past the end at 2.7: the value stops at the target instead of running beyond it.
  c.Update(2.8f);
  EXPECT_EQ(c.text(), "1000");
  EXPECT_FALSE(c.isRolling());
  // Rolling down towards a negative number truncates toward zero too.
  c.Roll_GoldText_To(-7, 1.0f, 5.0f);
  // The way from 1000 to -7 is 1007 long, so a share of 1006.5 / 1007 gives 1000 - 1006.5 = -6.5.
  // Rounding down would already write -7.
  c.Update(5.0f + 1.0f * (1007.0f - 0.5f) / 1007.0f);  // value -6.5 -> "-6"
  EXPECT_EQ(c.text(), "-6");
}

TEST(ShopGoldCounter, ASecondRollStartsFromTheFirstRollsTargetAndDurationZeroWritesAtOnce) {
  ShopPage_goldHUD_UI c;
  // Sets the amount without a roll, as the starting point for the next one.
  c.currGoldNum(500);
  c.Roll_GoldText_To(300, 0.7f, 0.0f);  // a purchase
  c.Update(0.1f);
  c.Roll_GoldText_To(100, 1.0f, 0.1f);  // a second purchase before the first roll ends
  EXPECT_EQ(c.text(), "300");           // from the previous target, not from the number shown
  // Half of the second roll, which started at 0.1 and lasts 1.0: from 300 towards 100 that is 200.
  c.Update(0.6f);
  EXPECT_EQ(c.text(), "200");
  // No Update is needed for the text to change, and the later Update finds no roll that could
  // alter it.
  c.Roll_GoldText_To(42, 0.0f, 0.7f);
  EXPECT_EQ(c.text(), "42");
  EXPECT_FALSE(c.isRolling());
  c.Update(9.0f);
  EXPECT_EQ(c.text(), "42");
}

TEST(ShopGoldCounter, TheRollArithmeticHoldsAtThe32BitLimits) {
  constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // The distance between the limits is 4294967295, which does not fit in 32 bits, so the
  // arithmetic has to be done in a wider type. Half of it added to the lowest value gives -0.5.
  EXPECT_EQ(ShopPage_goldHUD_UI::rolledValue(lo, hi, 0.5), 0);  // -0.5 truncates to 0
  EXPECT_EQ(ShopPage_goldHUD_UI::rolledValue(hi, lo, 1.0), lo);
  EXPECT_EQ(ShopPage_goldHUD_UI::rolledValue(hi, lo, 0.0), hi);
  // A share that is not a number gives the start value, not the target.
  EXPECT_EQ(ShopPage_goldHUD_UI::rolledValue(lo, hi, std::numeric_limits<double>::quiet_NaN()), lo);
  ShopPage_goldHUD_UI c;
  c.currGoldNum(lo);
  c.Roll_GoldText_To(hi, 1.0f, 0.0f);
  c.Update(1.0f);
  EXPECT_EQ(c.text(), std::to_string(hi));
}

TEST(ShopPageManager, RollsOnAChangeOnlyAndALockedChangeIsNeverRolledLater) {
  ShopPage_goldHUD_UI c;
  ShopPage_Manager m;
  m.LateUpdate(&c, std::nullopt, 0.0f);  // no knight yet: nothing
  // The lowest integer stands for no amount seen yet, so the first real amount, even 0, counts as
  // a change.
  EXPECT_EQ(m.prevNumGold(), std::numeric_limits<int32_t>::min());
  m.LateUpdate(&c, 800, 0.0f);  // the first late phase rolls from 0
  EXPECT_TRUE(c.isRolling());
  EXPECT_EQ(c.currGoldNum(), 800);
  c.Update(0.7f);
  EXPECT_EQ(c.text(), "800");
  // Only the address matters: it identifies the holder, and the same one has to be given to
  // release the lock.
  int owner = 0;
  m.lock_autoUpdateGoldNum_text().Lock(LockOwner(static_cast<const void*>(&owner)));
  // While locked, the manager still remembers 400 as the last amount seen but does not pass it to
  // the counter. That is why the same 400 causes no roll after the unlock, and only 300 does.
  m.LateUpdate(&c, 400, 1.0f);
  EXPECT_EQ(c.currGoldNum(), 800);
  m.lock_autoUpdateGoldNum_text().quit_the_lock(LockOwner(static_cast<const void*>(&owner)));
  m.LateUpdate(&c, 400, 2.0f);  // unchanged since: still not rolled
  EXPECT_EQ(c.currGoldNum(), 800);
  m.LateUpdate(&c, 300, 3.0f);
  EXPECT_EQ(c.currGoldNum(), 300);
  m.lock_antiClick_behindPanels().Lock(LockOwner(static_cast<const void*>(&owner)));
  // The gold is unchanged here, so the blocker follows its own lock in the late phase whether or
  // not a roll starts.
  m.LateUpdate(&c, 300, 4.0f);
  EXPECT_TRUE(m.antiClickShown());
}

// Counts the calls an offer makes to its overridable steps. The flag given to UnpressSelf tells a
// completed press from a cancelled one.
struct CountingOffer : Pressable_ShopOffer_UI {
  int presses = 0, bought = 0, cancelled = 0, ignored = 0;
  void PressSelf() override { ++presses; }
  void UnpressSelf(bool act) override { ++(act ? bought : cancelled); }
  void onTouch_whileIgnoring(int32_t) override { ++ignored; }
};

TEST(ShopOfferPress, ADriftOverATenthOfAnInchCancelsAndLessStillActs) {
  const struct {
    float dpi;
    float pixelsMoved;
    bool cancels;
  } cases[] = {
      {100, 9, false},   // 0.09 inch
      {100, 11, true},   // 0.11 inch
      {400, 36, false},  // 0.09 inch on a dense screen
      {400, 44, true},
      {0, 8.64f, false},  // an unknown dpi uses the fallback (96): 0.09 inch
      {-5, 10.56f, true}, // 0.11 inch
  };
  // The limit is a distance in inches, pixels divided by dpi: 44 pixels at 400 dpi are 0.11 inch
  // and cancel, while 36 are 0.09 and do not, although both would cancel at 100 dpi.
  for (const auto& c : cases) {
    CountingOffer o;
    o.OnPointerDown(3);
    TouchInfo t(3, {100, 100}, 0, c.dpi);
    t.mostRecent_pixelPos = {100 + c.pixelsMoved, 100};
    // The drift is judged here, before the finger lifts. After a cancel the release must add
    // neither a second cancel nor a purchase, which the counts of exactly 1 and 0 prove.
    o.OnUpdate(&t);
    o.onTouchUp_ONCE();
    EXPECT_EQ(o.cancelled, c.cancels ? 1 : 0) << c.dpi << " " << c.pixelsMoved;
    EXPECT_EQ(o.bought, c.cancels ? 0 : 1) << c.dpi << " " << c.pixelsMoved;
    EXPECT_EQ(o.pressedTouch(), Pressable_ShopOffer_UI::kNoTouch);
  }
  CountingOffer o;
  o.OnPointerDown(1);
  o.OnPointerDown(2);  // a second finger is ignored
  EXPECT_EQ(o.presses, 1);
  EXPECT_EQ(o.pressedTouch(), 1);
  o.onTouchUp_ONCE();
  // While touches are ignored a press goes to onTouch_whileIgnoring instead of PressSelf, and the
  // offer does not take hold of the finger.
  o.IgnoreTouches(true);
  o.OnPointerDown(4);
  EXPECT_EQ(o.ignored, 1);
  EXPECT_FALSE(o.isPressed());
}

TEST(GemBagDraw, DistinctKindsCountInRangeAndTheAmountsMakeTheTierTotal) {
  // Fixed seeds make the draws the same on each run.
  engine::Random rng(7);
  engine::Random::shared().seed(7);
  const std::set<LIE> gems(gemCandidates().begin(), gemCandidates().end());
  for (GemsProduct_Tier tier : {GemsProduct_Tier::n60, GemsProduct_Tier::n150, GemsProduct_Tier::n350}) {
    const GemsTierInfo info = gemsTierInfo(tier);
    std::set<int32_t> countsSeen;
    for (int i = 0; i < 300; ++i) {
      // The upper bound of range is exclusive, hence the + 1 to let maxKinds be drawn.
      const int32_t kinds = rng.range(info.minKinds, info.maxKinds + 1);
      std::vector<LIE> k;
      std::vector<int32_t> a;
      ChooseGems(kinds, info.totalGems, rng, k, a);
      ASSERT_EQ(static_cast<int32_t>(k.size()), kinds);
      ASSERT_EQ(a.size(), k.size());
      // A set drops duplicates, so equal sizes mean that no kind was drawn twice.
      ASSERT_EQ(std::set<LIE>(k.begin(), k.end()).size(), k.size());
      for (auto g : k) ASSERT_TRUE(gems.count(g));
      ASSERT_EQ(std::accumulate(a.begin(), a.end(), 0), info.totalGems);
      for (int32_t x : a) ASSERT_GE(x, 1);
      countsSeen.insert(kinds);
    }
    // The set is ordered, so its first and last entries are the smallest and largest counts drawn.
    // The 300 rounds are there so that both ends of the range turn up.
    EXPECT_EQ(*countsSeen.begin(), info.minKinds);
    EXPECT_EQ(*countsSeen.rbegin(), info.maxKinds);
  }
  // A value that is no known tier gives an empty header and no gems.
  EXPECT_STREQ(gemsTierInfo(static_cast<GemsProduct_Tier>(5)).header, "");
  EXPECT_EQ(gemsTierInfo(static_cast<GemsProduct_Tier>(5)).totalGems, 0);
}

class GemBagPurchase : public test::PlayerRecordsWorld {
 protected:
  GemBagPurchase() : PlayerRecordsWorld("hw_gem_bags") {}
  // Adds up the six gem ids, 111 to 116, because a bag spreads its total over several kinds.
  int32_t gemTotal() {
    int32_t n = 0;
    for (int32_t id = 111; id <= 116; ++id) n += inv()._craftItems_ofPlayer().getQuickCount(id);
    return n;
  }
};

TEST_F(GemBagPurchase, ChangesGoldAndItemsTogetherOrNotAtAllAndBothAreWritten) {
  startScene();
  auto& gold = inv()._playerGameplay_info();
  gold.plusGold_directlyToSavable(kPrice_n60 - 1, true);
  w_->run(1);
  engine::Random rng(3);
  std::vector<LIE> kinds;
  std::vector<int32_t> amounts;
  // One short of the price: nothing changes.
  EXPECT_FALSE(buyGems(&gold, &inv()._craftItems_ofPlayer(), kPrice_n60, 3, 60, rng, kinds, amounts));
  EXPECT_EQ(gold._goldFromDisk(), kPrice_n60 - 1);
  EXPECT_EQ(gemTotal(), 0);
  EXPECT_TRUE(kinds.empty());
  // Missing records: nothing changes.
  EXPECT_FALSE(buyGems(nullptr, &inv()._craftItems_ofPlayer(), 0, 3, 60, rng, kinds, amounts));
  // The price is 0 in both calls, so a refusal can only come from the missing record and not from
  // too little gold.
  EXPECT_FALSE(buyGems(&gold, nullptr, 0, 3, 60, rng, kinds, amounts));
  // Exactly the price: gold 0, 60 gems under the gem ids, both written in this frame's late phase.
  gold.plusGold_directlyToSavable(1, true);
  w_->run(1);
  ASSERT_TRUE(buyGems(&gold, &inv()._craftItems_ofPlayer(), kPrice_n60, 4, 60, rng, kinds, amounts));
  EXPECT_EQ(gold._goldFromDisk(), 0);
  EXPECT_EQ(gemTotal(), 60);
  EXPECT_EQ(kinds.size(), 4u);
  // The records in memory changed within the call; this frame's late phase writes them, so the
  // files are read only after it.
  w_->run(1);
  EXPECT_EQ(test::recordOnDisk<PlayerGameplay_Savable>(dir_ / PlayerGameplay_Info::kFileName)._gold, 0);
  const auto items = test::recordOnDisk<CraftItem_records>(dir_ / CraftItems_ofPlayer::kFileName);
  int32_t onDisk = 0;
  for (const auto& slot : items._craftScrollerSlots)
    if (slot.itemId >= 111 && slot.itemId <= 116) onDisk += slot.quantity;
  EXPECT_EQ(onDisk, 60);
  // With no gold left a second purchase is refused.
  EXPECT_FALSE(buyGems(&gold, &inv()._craftItems_ofPlayer(), kPrice_n60, 4, 60, rng, kinds, amounts));
  // Still the 60 from the first purchase: the refused one added nothing.
  EXPECT_EQ(gemTotal(), 60);
}

}  // namespace
}  // namespace hw::GameShopPage

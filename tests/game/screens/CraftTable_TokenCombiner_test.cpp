/*
 * Checks how crafting turns tokens into an item. Combine and RepeatCombine change the player's
 * records at once and then start a timed show, which Update advances using the time passed in;
 * until it ends, further crafts are refused, and its end runs the callback. Combine consumes
 * tokens lying on the table, while RepeatCombine draws on the inventory slots first and the table
 * second. The combiner works on real player records and a table that only logs its calls. The last
 * test drives the craft button alone, with lambdas standing in for the crafts.
 */
#include "game/screens/crafting/CraftTable_TokenCombiner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/combat/abilities/AbilityManager.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/PlayerAbils_Info.h"
#include "game/screens/crafting/CraftButton.h"
#include "player_records_world.h"

namespace hw {
namespace {

using Crafting::CraftTokenAmount;

// Storage ids of the gems by colour group.
constexpr uint32_t kRuby = 111;     // red
constexpr uint32_t kAmber = 113;    // yellow
constexpr uint32_t kDiamond = 114;  // white
// Looked up by loot item, so the tests follow the table if the id changes there.
const uint32_t kRapidPunchToken = Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken);
const std::string kRapidPunch = "Rapid Punch";

/// A table that records what the combiner hands it.
struct TableLog : I_CraftTable {
  std::vector<CraftTokenAmount> onTable;
  // Pairs of item id and amount, in call order.
  std::vector<std::pair<int32_t, int32_t>> reduced;
  int registers = 0;
  void register_craftedTokens(const std::vector<CraftTokenAmount>& tokens, bool forget) override {
    ++registers;
    // With forget set, the new tokens replace what lay on the table; otherwise they are appended.
    // A Combine therefore leaves one entry here, and a repeat adds one to those present.
    if (forget) onTable.clear();
    onTable.insert(onTable.end(), tokens.begin(), tokens.end());
  }
  // Only logged. onTable is not reduced, so the repeat test still finds its ruby entry there
  // afterwards.
  void ReduceCount_ofItem(int32_t id, int32_t n) override { reduced.emplace_back(id, n); }
};

class CombinerTest : public test::PlayerRecordsWorld {
 protected:
  CombinerTest() : PlayerRecordsWorld("hw_combiner") {}
  void SetUp() override {
    PlayerRecordsWorld::SetUp();
    // The inventory is used from the next line on, so the scene has to be started first.
    startScene();
    auto& unlocked = inv()._playerAbilities_info().record()._unlockedAbil_inGameNames;
    // Takes Rapid Punch out of the unlocked list, so that a craft has something new to unlock.
    unlocked.erase(std::remove(unlocked.begin(), unlocked.end(), kRapidPunch), unlocked.end());
    ASSERT_FALSE(inv()._playerAbilities_info().isUnlocked(kRapidPunch));
    // The last record field is called with the name of a newly unlocked ability; here the names
    // are collected in cards_.
    combiner_ = std::make_unique<CraftTable_TokenCombiner>(
        CraftRecords{inv().craftItemsRef(), inv().abilitiesRef(), AbilityManager::instance(),
                     [this](const std::string& n) { cards_.push_back(n); }},
        &table_);
    // A single made token flies to the middle point, so its path runs from (0, -40) up to (0, 80).
    combiner_->destinationCoords_tripple = {{-50, 0}, {0, 80}, {50, 0}};
    combiner_->_departureCoord = {0, -40};
  }
  CraftItems_ofPlayer& items() { return inv()._craftItems_ofPlayer(); }
  /// Puts `inSlots` of an id into the inventory's slots and `onTable` more on the table.
  void stock(uint32_t id, int32_t inSlots, int32_t onTable) {
    const auto i = static_cast<int32_t>(id);
    if (inSlots > 0) items().AddItem_orAppend_inNewSlot(i, inSlots);
    if (onTable > 0) {
      // Tokens on the table count in two places, the table count and the total. Tokens in slots
      // need no such second call: five rubies added to slots already read back as a total of 5.
      items().Update_onTable_quickCount(i, onTable);
      items().Update_totalQuickCount(i, onTable);
    }
  }
  /// The Rapid Punch recipe: 1 yellow, 7 red, 2 white.
  std::vector<CraftTokenAmount> rapidPunchTokens() const { return {{kAmber, 1}, {kRuby, 4}, {kRuby, 3}, {kDiamond, 2}}; }

  // Declared before the combiner, which holds a pointer to it, so it is destroyed after the
  // combiner.
  TableLog table_;
  std::vector<std::string> cards_;
  std::unique_ptr<CraftTable_TokenCombiner> combiner_;
};

TEST_F(CombinerTest, TokensToIdsSumsQuantitiesPerStorageId) {
  // The two ruby stacks of 4 and 3 have to merge into a single entry of 7.
  const ReagentMap m = CraftTable_TokenCombiner::tokens_to_ids_and_quantities(rapidPunchTokens());
  EXPECT_EQ(m, (ReagentMap{{static_cast<int32_t>(kRuby), 7}, {static_cast<int32_t>(kAmber), 1}, {static_cast<int32_t>(kDiamond), 2}}));
  EXPECT_TRUE(CraftTable_TokenCombiner::tokens_to_ids_and_quantities({}).empty());
}

TEST_F(CombinerTest, ACraftChangesTheRecordsAtOnceUnlocksTheAbilityAndRefusesASecondUntilTheShowEnds) {
  stock(kAmber, 0, 1);
  // Two rubies lie in slots on top of the seven on the table. The craft takes exactly the seven,
  // so 9 in total becomes 2 and the table count drops to 0.
  stock(kRuby, 2, 7);
  stock(kDiamond, 0, 2);
  const Crafting::CraftCombin* combin = nullptr;
  int done = 0;
  ASSERT_TRUE(combiner_->Combine(rapidPunchTokens(), combin, 10.0f, [&] { ++done; }));
  ASSERT_NE(combin, nullptr);
  // Synchronously: reagents out, the token in, on the table and in the totals, the ability unlocked.
  EXPECT_EQ(items().getQuickCount(kRuby), 2);
  EXPECT_EQ(items().getQuickCount(kAmber), 0);
  EXPECT_EQ(items().getQuickCount(kDiamond), 0);
  EXPECT_EQ(items().getTableCount(kRuby), 0);
  EXPECT_EQ(items().getQuickCount(kRapidPunchToken), 1);
  EXPECT_EQ(items().getTableCount(kRapidPunchToken), 1);
  EXPECT_TRUE(inv()._playerAbilities_info().isUnlocked(kRapidPunch));
  EXPECT_EQ(cards_, std::vector<std::string>{kRapidPunch});
  EXPECT_TRUE(items().needsSaveToDisk());
  // The reagents were forgotten and only the made token is registered.
  ASSERT_EQ(table_.onTable.size(), 1u);
  EXPECT_EQ(table_.onTable[0].item_id, kRapidPunchToken);
  EXPECT_EQ(table_.onTable[0].quantity, 1);
  EXPECT_TRUE(combiner_->_isCombining());

  // A second craft while the show runs is refused and changes nothing.
  const Crafting::CraftCombin* second = nullptr;
  // At 10.1 the show that started at 10.0 still has more than a second to run.
  EXPECT_FALSE(combiner_->Combine(rapidPunchTokens(), second, 10.1f, [&] { ++done; }));
  std::optional<ReagentMap> missing;
  // Asks for one ruby while two are left, so the refusal comes from the running show and not from
  // a shortage.
  EXPECT_FALSE(combiner_->RepeatCombine({{static_cast<int32_t>(kRuby), 1}}, combin, missing, 10.1f, [&] { ++done; }));
  EXPECT_EQ(items().getQuickCount(kRuby), 2);
  EXPECT_EQ(table_.registers, 1);

  // The show ends after the pause, the produce clip, the shake and the flight, then the callback runs.
  const float end = 10.0f + combiner_->showDuration(true);
  EXPECT_NEAR(combiner_->showDuration(true), 1.23f, 1e-4f);
  // The end is inclusive: with a start of 10.0 and a length of 1.23, the show still runs at 11.22
  // and is over at 11.23, when the callback has run once.
  combiner_->Update(end - 0.01f);
  EXPECT_TRUE(combiner_->_isCombining());
  EXPECT_EQ(done, 0);
  combiner_->Update(end);
  EXPECT_FALSE(combiner_->_isCombining());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(combiner_->madeTokenPosition(0), glm::vec2(0, 80));  // the middle of the three points
}

TEST_F(CombinerTest, TokensMatchingNoRecipeCraftNothing) {
  stock(kRuby, 0, 3);
  // Starts as a non-null pointer that is never followed, to prove that a failed Combine resets the
  // output instead of leaving it alone.
  const Crafting::CraftCombin* combin = reinterpret_cast<const Crafting::CraftCombin*>(&table_);
  const std::vector<CraftTokenAmount> tokens{{kRuby, 3}};
  EXPECT_FALSE(combiner_->Combine(tokens, combin, 0, nullptr));
  EXPECT_EQ(combin, nullptr);
  EXPECT_FALSE(combiner_->_isCombining());
  EXPECT_EQ(items().getQuickCount(kRuby), 3);
  EXPECT_EQ(table_.registers, 0);
}

TEST_F(CombinerTest, CraftingAnOwnedAbilityAddsTheTokenAndUnlocksNothingNew) {
  inv()._playerAbilities_info().Unlock_Abil_ifNeeded(kRapidPunch);
  // The whole list is compared afterwards, so a second entry for the same ability would also fail.
  const auto before = inv()._playerAbilities_info().record()._unlockedAbil_inGameNames;
  stock(kAmber, 0, 1);
  stock(kRuby, 0, 7);
  stock(kDiamond, 0, 2);
  const Crafting::CraftCombin* combin = nullptr;
  // A null callback is accepted by a craft that goes through.
  ASSERT_TRUE(combiner_->Combine(rapidPunchTokens(), combin, 0, nullptr));
  EXPECT_EQ(inv()._playerAbilities_info().record()._unlockedAbil_inGameNames, before);
  EXPECT_EQ(items().getQuickCount(kRapidPunchToken), 1);
}

TEST_F(CombinerTest, ARepeatShortOfAReagentNamesWhatIsMissingAndTakesNothing) {
  stock(kAmber, 1, 0);
  stock(kRuby, 5, 0);
  stock(kDiamond, 2, 0);
  const ReagentMap recipe{{static_cast<int32_t>(kAmber), 1}, {static_cast<int32_t>(kRuby), 7}, {static_cast<int32_t>(kDiamond), 2}};
  // Picked by position; the check below stops the test if the recipe order changes.
  const auto* combin = &Crafting::CCC::recipes()[1];  // the Rapid Punch recipe
  ASSERT_EQ(combin->result()->_lootItemEnum, LIE::RapidPunch_AbilToken);
  std::optional<ReagentMap> missing;
  EXPECT_FALSE(combiner_->RepeatCombine(recipe, combin, missing, 0, nullptr));
  ASSERT_TRUE(missing.has_value());
  // The recipe wants 7 rubies and 5 are owned, so 2 are missing. Amber and diamond are fully
  // covered and must not appear in the map, not even with a zero.
  EXPECT_EQ(*missing, (ReagentMap{{static_cast<int32_t>(kRuby), 2}}));
  EXPECT_EQ(items().getQuickCount(kRuby), 5);
  EXPECT_EQ(items().getQuickCount(kRapidPunchToken), 0);
  EXPECT_FALSE(combiner_->_isCombining());
  // A null recipe is refused with no missing map.
  EXPECT_FALSE(combiner_->RepeatCombine(recipe, nullptr, missing, 0, nullptr));
  // The map from the previous call was still in there, so the refusal has to clear it.
  EXPECT_FALSE(missing.has_value());
}

TEST_F(CombinerTest, ARepeatTakesFromTheSlotsFirstThenFromTheTableAndKeepsTheTableTokens) {
  stock(kAmber, 1, 0);
  // The four in slots go first, which leaves three of the seven to come off the table; that is the
  // amount the table is told to reduce.
  stock(kRuby, 4, 3);  // 7 in total, 3 of them lying on the table
  stock(kDiamond, 2, 0);
  const ReagentMap recipe{{static_cast<int32_t>(kAmber), 1}, {static_cast<int32_t>(kRuby), 7}, {static_cast<int32_t>(kDiamond), 2}};
  // Mirrors the three rubies that the records count as lying on the table.
  table_.onTable = {{kRuby, 3}};
  std::optional<ReagentMap> missing;
  int done = 0;
  ASSERT_TRUE(combiner_->RepeatCombine(recipe, &Crafting::CCC::recipes()[1], missing, 5.0f, [&] { ++done; }));
  EXPECT_FALSE(missing.has_value());
  EXPECT_EQ(items().getQuickCount(kRuby), 0);
  EXPECT_EQ(items().getQuickCount(kRapidPunchToken), 1);
  EXPECT_TRUE(inv()._playerAbilities_info().isUnlocked(kRapidPunch));
  EXPECT_EQ(items().getTableCount(kRuby), 0);
  EXPECT_EQ(table_.reduced, (std::vector<std::pair<int32_t, int32_t>>{{static_cast<int32_t>(kRuby), 3}}));
  ASSERT_EQ(table_.onTable.size(), 2u);  // the tokens already there stay
  EXPECT_EQ(table_.onTable[1].item_id, kRapidPunchToken);
  // No pause before the shake on a repeat.
  combiner_->Update(5.0f + combiner_->showDuration(false));
  EXPECT_EQ(done, 1);
}

TEST_F(CombinerTest, TheShakeMovesTheButtonOnlyWhileItRunsAndTheTokenEasesOut) {
  stock(kAmber, 0, 1);
  stock(kRuby, 0, 7);
  stock(kDiamond, 0, 2);
  // The shake is scaled by this width: a tenth of 200 allows at most 20 units on each axis.
  combiner_->_buttonHolderWidth = 200;
  const Crafting::CraftCombin* combin = nullptr;
  ASSERT_TRUE(combiner_->Combine(rapidPunchTokens(), combin, 0, nullptr));
  combiner_->Update(0.3f);  // the pause
  EXPECT_EQ(combiner_->buttonShakeOffset(), glm::vec2(0));
  EXPECT_FALSE(combiner_->madeTokenShown());
  float most = 0;
  // Samples the shake in small steps, starting just after the pause and the produce clip and
  // stopping before the flight begins at 0.9.
  for (float t = 0.61f; t < 0.9f; t += 0.01f) {
    combiner_->Update(t);
    const glm::vec2 o = combiner_->buttonShakeOffset();
    most = std::max({most, std::fabs(o.x), std::fabs(o.y)});
    ASSERT_LE(std::fabs(o.x), 0.1f * 200 + 1e-3f);
    ASSERT_LE(std::fabs(o.y), 0.1f * 200 + 1e-3f);
  }
  // Guards against a shake that stays within bounds only because it never moves.
  EXPECT_GT(most, 1.0f);
  combiner_->Update(0.9f + 0.125f);  // half-way through the flight: sin(pi/4) of the way
  EXPECT_TRUE(combiner_->madeTokenShown());
  EXPECT_EQ(combiner_->buttonShakeOffset(), glm::vec2(0));
  const glm::vec2 p = combiner_->madeTokenPosition(0);
  // The flight covers 120 units, from -40 to 80. sin(pi/4) is about 0.707, giving roughly 44.85,
  // where a linear flight would be at 20.
  EXPECT_NEAR(p.y, -40 + 120 * std::sin(3.14159265f / 4), 0.05f);
}

// The craft button's label follows the crafts it starts.
TEST(CraftButtonLabels, FollowTheCraftsTheyStartAndTheTokensTapped) {
  bool busy = false;
  bool craftOk = true, repeatOk = true;
  // Holds the completion callback of the last accepted craft; calling it plays the part of the
  // show ending.
  std::function<void()> pending;
  CraftButton b;
  b.isCombining = [&] { return busy; };
  b.try_combine_craft = [&](std::function<void()> f) {
    // A refusal returns before pending is touched, so no callback is kept for a craft that did not
    // start.
    if (!craftOk) return false;
    pending = std::move(f);
    return true;
  };
  b.repeat_recentCraft = [&](std::function<void()> f) {
    if (!repeatOk) return false;
    pending = std::move(f);
    return true;
  };
  // A full press is these three events in this order.
  auto press = [&] {
    b.OnPointerDown();
    b.OnPointerUp();
    b.OnReleaseClipDone();
  };
  EXPECT_EQ(b.label(), "Craft");
  press();
  EXPECT_EQ(b.label(), "Combining...");
  pending();
  // A completed craft offers a repeat, so the next press goes through repeat_recentCraft.
  EXPECT_EQ(b.label(), "Repeat?");
  EXPECT_EQ(b.state(), CraftButton::CraftState::Repeat);
  press();
  EXPECT_EQ(b.label(), "Repeating...");
  pending();
  EXPECT_EQ(b.label(), "Repeat?");
  // A refused repeat: back to Craft, label kept until a tap.
  repeatOk = false;
  // State and label part ways here: the state falls back to Craft at once, while the label still
  // reads "Repeat?".
  press();
  EXPECT_EQ(b.state(), CraftButton::CraftState::Craft);
  EXPECT_EQ(b.label(), "Repeat?");
  EXPECT_TRUE(b.ignoreEnterRepeatState());
  b.OnAnyTokenHighlighted(true);  // dragged out: no change
  EXPECT_EQ(b.label(), "Repeat?");
  b.OnAnyTokenHighlighted(false);  // a tap
  EXPECT_EQ(b.label(), "Craft");
  // A craft completing while the ignore flag is set returns to "Craft".
  press();
  EXPECT_EQ(b.label(), "Combining...");
  // A tap while the craft is running. Its completion then leads to "Craft" and not to "Repeat?" as
  // after the first press.
  b.OnAnyTokenHighlighted(false);
  pending();
  EXPECT_EQ(b.label(), "Craft");
  EXPECT_EQ(b.state(), CraftButton::CraftState::Craft);
  // Busy: a press does nothing; sliding off crafts nothing.
  busy = true;
  // Cleared because the callback of the finished craft is still stored; from here on, a non-null
  // value means that a new craft was started.
  pending = nullptr;
  press();
  EXPECT_FALSE(pending);
  busy = false;
  b.OnPointerDown();
  // Leaving the button before the release cancels the press, even though the pointer-up and the
  // end of the clip still arrive.
  b.OnPointerExit();
  b.OnPointerUp();
  b.OnReleaseClipDone();
  EXPECT_FALSE(pending);
  press();
  // Restarted while a craft is under way whose callback never runs, so the reset cannot depend on
  // a completion.
  b.OnSceneRestart();
  EXPECT_EQ(b.label(), "Craft");
  EXPECT_FALSE(b.ignoreEnterRepeatState());
}

}  // namespace
}  // namespace hw

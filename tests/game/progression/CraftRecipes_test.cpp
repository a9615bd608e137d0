/*
 * Checks the recipe lookup against a table of expected results kept here by hand. Tokens are
 * summed per reagent group, and a recipe matches only if the total of each group is equal, so
 * neither the order of tokens nor the choice of item within a group matters. The tests try each
 * recipe with gems alone, then one reagent away from it, then with mixed, surplus and unknown
 * tokens. The tables share one group order, Yellow to White, so index g means the same group in
 * each of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/progression/CraftRecipes.h"

namespace {

using hw::LIE;
using hw::Crafting::CCC;
using hw::Crafting::CraftTokenAmount;
using hw::Crafting::CRI;
using hw::Crafting::LootItemGroup;

// Totals per group: Yellow, Red, Purple, Green, Black, White.
using Totals = std::array<int32_t, 6>;
struct Recipe {
  LIE result;
  Totals totals;
};
// The rows stand in the same order as CCC::recipes(), because one test compares the two by index.
// No two rows may differ by a single reagent, or the near-miss check would find the other recipe
// instead of nothing.
const Recipe kRecipes[] = {
    {LIE::FutureHopes_AbilToken, {2, 2, 0, 6, 0, 0}},  {LIE::RapidPunch_AbilToken, {1, 7, 0, 0, 0, 2}},
    {LIE::ShieldBlock_AbilToken, {4, 0, 1, 2, 0, 3}},  {LIE::PeerPressure_AbilToken, {0, 2, 5, 0, 3, 0}},
    {LIE::Apathy_AbilToken, {0, 2, 4, 0, 2, 2}},       {LIE::RhythmOfFury_AbilToken, {2, 7, 1, 0, 0, 0}},
    {LIE::GroupStrike_AbilToken, {3, 4, 0, 0, 0, 3}},  {LIE::CalmingStar_AbilToken, {6, 0, 0, 2, 0, 2}},
    {LIE::ColdReproach_AbilToken, {2, 0, 5, 0, 0, 3}}, {LIE::GoodManners_AbilToken, {0, 3, 5, 0, 2, 1}},
    {LIE::DenialStomp_AbilToken, {4, 4, 0, 0, 2, 0}},
};

// The gem of each group (Yellow..White), and a plain reagent of each group.
constexpr uint32_t kGem[6] = {113, 111, 115, 112, 116, 114};
constexpr uint32_t kPlain[6] = {6, 1, 12, 3, 13, 2};

// Groups with a total of 0 get no token at all, so a total lowered from 1 to 0 tests a missing
// group and not a token of quantity 0.
std::vector<CraftTokenAmount> gemsFor(const Totals& t) {
  std::vector<CraftTokenAmount> tokens;
  for (int g = 0; g < 6; ++g)
    if (t[g] != 0) tokens.push_back({kGem[g], t[g]});
  return tokens;
}

// Turns the null pointer of a failed lookup into NOTHING, so that hits and misses can be compared
// the same way.
LIE made(const std::vector<CraftTokenAmount>& tokens) {
  const auto* recipe = CCC::tryGetCombination(tokens);
  return recipe ? recipe->result()->_lootItemEnum : LIE::NOTHING;
}

TEST(CCC, EveryRecipeMatchesExactlyAndNothingNearIt) {
  // A recipe added to the game without a row here fails at this point.
  ASSERT_EQ(CCC::recipes().size(), std::size(kRecipes));
  for (const Recipe& r : kRecipes) {
    EXPECT_EQ(made(gemsFor(r.totals)), r.result) << hw::lieName(r.result);
    for (int g = 0; g < 6; ++g) {
      for (int delta : {-1, +1}) {
        Totals near = r.totals;
        near[g] += delta;
        // A group the recipe does not use is tried only with one reagent too many. For
        // FutureHopes, Purple -1 is skipped and Purple 1 must spoil the match.
        if (near[g] < 0) continue;
        EXPECT_EQ(made(gemsFor(near)), LIE::NOTHING) << hw::lieName(r.result) << " group " << g + 1 << " " << delta;
      }
    }
  }
}

TEST(CCC, RecipesStoreReagentsInGroupOrderWithQuantityOne) {
  for (std::size_t i = 0; i < std::size(kRecipes); ++i) {
    const auto& recipe = CCC::recipes()[i];
    ASSERT_TRUE(recipe.result());
    EXPECT_EQ(recipe.result()->_lootItemEnum, kRecipes[i].result);
    EXPECT_EQ(recipe.result()->_quantity, 1);
    EXPECT_TRUE(std::is_sorted(recipe.reagents().begin(), recipe.reagents().end(),
                               [](const CRI& a, const CRI& b) { return a._grp < b._grp; }));
  }
}

TEST(CCC, SplitsAndOrderOfTokensDoNotMatter) {
  // Yellow 2, Red 2, Green 6 spread over gems, plain items and repeated tokens, laid in a shuffled order.
  const std::vector<CraftTokenAmount> tokens = {{kPlain[3], 2}, {kGem[1], 1}, {kGem[3], 3},  {kPlain[0], 1},
                                                {kPlain[1], 1}, {kGem[0], 1}, {kPlain[3], 1}};
  // Green adds up as 2 + 3 + 1 = 6, Yellow as 1 + 1 and Red as 1 + 1, which is exactly the first
  // recipe.
  EXPECT_EQ(made(tokens), LIE::FutureHopes_AbilToken);
  auto withWhite = tokens;
  withWhite.push_back({kPlain[5], 1});
  EXPECT_EQ(made(withWhite), LIE::NOTHING);
  auto seventhGreen = tokens;
  seventhGreen.push_back({kGem[3], 1});
  EXPECT_EQ(made(seventhGreen), LIE::NOTHING);
  // Ability tokens count in their group like any other item (Rapid Punch Token is Red).
  auto tokenForRed = tokens;
  // Replaces the Red gem, so the Red total stays 2.
  tokenForRed[1] = {101, 1};
  EXPECT_EQ(made(tokenForRed), LIE::FutureHopes_AbilToken);
}

TEST(CCC, EmptyAndUnknownTokensMakeNothing) {
  EXPECT_EQ(CCC::tryGetCombination({}), nullptr);
  // The known tokens alone would make a recipe, so the null result shows that one unknown id
  // spoils the whole combination instead of being passed over.
  std::vector<CraftTokenAmount> withUnknown = gemsFor(kRecipes[0].totals);
  withUnknown.push_back({8, 1});  // no catalogue row
  EXPECT_EQ(CCC::tryGetCombination(withUnknown), nullptr);
}

TEST(CCC, DistinctTotalsPerGroup) {
  const std::vector<CraftTokenAmount> tokens = {{kGem[1], 2}, {kPlain[1], 3}, {kPlain[5], 1}};
  const auto totals = CCC::reagent_distinctCRI(tokens);
  // Red is 2 + 3 from two different items. Groups without tokens get no entry, not an entry of 0.
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals.at(LootItemGroup::Red), 5);
  EXPECT_EQ(totals.at(LootItemGroup::White), 1);
}

TEST(CCC, ReagentsByResult) {
  // A result that no recipe makes gives an empty list.
  EXPECT_TRUE(CCC::getCombination_byResult_SLOW_PERFORMANCE(LIE::PowerLeap_AbilToken).empty());
  EXPECT_TRUE(CCC::getCombination_byResult_SLOW_PERFORMANCE(LIE::AnnihilateAllEvil_AbilToken).empty());
  // Unused groups, here Red and Black, are left out, and the others come in group order.
  const std::vector<CRI> expected = {
      {LootItemGroup::Yellow, 4}, {LootItemGroup::Purple, 1}, {LootItemGroup::Green, 2}, {LootItemGroup::White, 3}};
  EXPECT_EQ(CCC::getCombination_byResult_SLOW_PERFORMANCE(LIE::ShieldBlock_AbilToken), expected);
}

}  // namespace

// The kinds' tables: rule lists by (kind, level, tutorial flag), level-bonus totals, use-animation
// ids; and the kind brains' hooks that read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/monsters/kinds/KindTables.h"

namespace hw::test {
namespace {

using K = MonsterKind;

// Reduces a rule list to its class names. Comparing these vectors checks the number, the choice
// and the order of the rules at once, and a failure prints readable names.
std::vector<std::string> names(const std::vector<KindRule>& rules) {
  std::vector<std::string> out;
  for (const KindRule& r : rules) out.emplace_back(r.abilityClass);
  return out;
}

struct RulesCase {
  K kind;
  int level;
  bool tutorial;
  std::vector<std::string> abilities;
};

// Order matters as well as content, since brains pass their catalogue entries on in rule order.
// Both ways of getting the rules are asked for each case: the list built on the call and the table
// kept between calls.
TEST(KindRules, EachKindLevelAndTutorialFlagGetsItsAbilitiesInOrder) {
  // These two kinds have the same abilities at the levels listed here, so one list serves several
  // rows. Others gain one above level 1: the spear orc DetainingPoke, the enchanter SoulSteal, the
  // stump BranchScratch.
  const std::vector<std::string> skeleton{"Gash", "RecklessCut"};
  const std::vector<std::string> archer{"AimedShot", "RecklessBarrage"};
  const RulesCase cases[] = {
      {K::Skeleton, 1, false, skeleton},
      {K::Skeleton, 7, false, skeleton},
      {K::Skeleton, 3, true, skeleton},  // the flag is the spear orc's only
      {K::SpearOrc, 1, false, {"LuckyJab", "Autosuggestion"}},
      {K::SpearOrc, 2, false, {"LuckyJab", "DetainingPoke", "Autosuggestion"}},
      {K::SpearOrc, 7, false, {"LuckyJab", "DetainingPoke", "Autosuggestion"}},
      {K::SpearOrc, 1, true, {"LuckyJab"}},
      {K::SpearOrc, 5, true, {"LuckyJab"}},
      {K::Archer, 1, false, archer},
      {K::Archer, 6, false, archer},
      {K::Enchanter, 1, false, {"Haunt", "SpectralBond"}},
      {K::Enchanter, 2, false, {"Haunt", "SpectralBond", "SoulSteal"}},
      {K::Stump, 1, false, {"ThornKernelToss"}},
      {K::Stump, 2, false, {"ThornKernelToss", "BranchScratch"}},
      {K::Beetle, 1, false, {"PeskyNip", "DozingPollen"}},
      {K::Beetle, 4, false, {"PeskyNip", "DozingPollen", "HardenedCarapace"}},
      {K::Toad, 1, false, {"DeterringGrowl", "LashOut"}},
      {K::Toad, 7, true, {"DeterringGrowl", "LashOut"}},
  };
  for (const RulesCase& c : cases) {
    EXPECT_EQ(names(kindRules(c.kind, c.level, c.tutorial)), c.abilities)
        << kindName(c.kind) << " level " << c.level << (c.tutorial ? " (tutorial)" : "");
    EXPECT_EQ(names(kindRuleTable(c.kind, c.level, c.tutorial)), c.abilities)
        << "the table made once: " << kindName(c.kind) << " level " << c.level << (c.tutorial ? " (tutorial)" : "");
  }
}

TEST(KindRules, TheTablesMadeOnceHoldTheSameRulesAtEveryLevelAndFlag) {
  // The tables keep one list for level 1 and one for the levels above: a rule that came to depend
  // on a higher level would show here as a difference.
  for (int k = 0; k < kMonsterKindCount; ++k)
    for (int level = 1; level <= 12; ++level)
      for (bool tutorial : {false, true}) {
        const K kind = static_cast<K>(k);
        // This list is built anew and held by value, while the one below is a reference into the
        // kept tables. The names are asserted equal first, so the loop can use one index for both.
        const std::vector<KindRule> made = kindRules(kind, level, tutorial);
        const std::vector<KindRule>& table = kindRuleTable(kind, level, tutorial);
        ASSERT_EQ(names(table), names(made)) << kindName(kind) << " level " << level << " tutorial " << tutorial;
        for (size_t i = 0; i < made.size(); ++i) {
          EXPECT_EQ(table[i].rules.category, made[i].rules.category);
          EXPECT_FLOAT_EQ(table[i].rules.choose_cummulWeight, made[i].rules.choose_cummulWeight);
          EXPECT_FLOAT_EQ(table[i].rules.maxDist_whileCharging, made[i].rules.maxDist_whileCharging);
        }
        // The same list every time it is asked for: a brain keeps a reference to it.
        EXPECT_EQ(&kindRuleTable(kind, level, tutorial), &table);
      }
  // A level or kind outside the tables gets an empty list, which a caller can loop over without a
  // check of its own.
  EXPECT_TRUE(kindRuleTable(K::Skeleton, 0, false).empty()) << "no level below 1";
  EXPECT_TRUE(kindRuleTable(static_cast<K>(kMonsterKindCount), 1, false).empty()) << "no such kind";
}

// Holds the tuning values field by field, so a changed number must be changed here as well. The
// weights are shares relative to each other and need not add up to 100: the skeleton's make 100,
// the enchanter's 95 and the beetle's 52.
TEST(KindRules, RuleFieldsCarryEachKindsRole) {
  // (kind, ability): category, target rule, weight, start band, charging band, visual duration.
  struct Row {
    K kind;
    const char* ability;
    AbilCategory cat;
    TargWho who;
    float weight, s0, s1, c0, c1, c2, visual;
  };
  using C = AbilCategory;
  using T = TargWho;
  // The start band tells at what distance charging may begin, the charging band what distance is
  // kept afterwards, and the two can differ either way. AimedShot starts within 13 m but charges
  // within 12, while Haunt starts between 2 and 10 m and charges within 13.
  const Row rows[] = {
      {K::Skeleton, "Gash", C::Attacking, T::MostAggroed, 30, 0, 4, 0, 1, 2, 1.5f},
      {K::Skeleton, "RecklessCut", C::Attacking, T::MostAggroed, 70, 0, 4, 0, 1, 2, 0.5f},
      {K::SpearOrc, "LuckyJab", C::Attacking, T::MostAggroed, 70, 0, 4, 0, 0.5f, 1, 0.6f},
      {K::SpearOrc, "DetainingPoke", C::Attacking, T::MostAggroed, 30, 0, 4, 0, 0.5f, 1, 0.6f},
      {K::SpearOrc, "Autosuggestion", C::Buffing, T::MostAggroed, 40, 0, 999999, 0, 1, 999999, 0.7f},
      {K::Archer, "AimedShot", C::Attacking, T::MostAggroed, 70, 0, 13, 0, 8, 12, 0.6f},
      {K::Archer, "RecklessBarrage", C::Attacking, T::MostAggroed, 30, 0, 13, 0, 8, 11, 0.6f},
      {K::Enchanter, "Haunt", C::Attacking, T::MostAggroed, 30, 2, 10, 0, 5, 13, 1},
      {K::Enchanter, "SpectralBond", C::Attacking, T::MostAggroed, 25, 0, 10, 0, 6, 13, 1},
      {K::Enchanter, "SoulSteal", C::Attacking, T::MostAggroed, 40, 0, 10, 0, 5, 13, 0.8f},
      {K::Stump, "ThornKernelToss", C::Attacking, T::MostAggroed, 45, 0, 12, 0, 7, 10, 1},
      {K::Stump, "BranchScratch", C::Attacking, T::MostAggroed, 60, 0, 5, 0, 1, 3, 0.8f},
      {K::Beetle, "PeskyNip", C::Attacking, T::MostAggroed, 30, 0, 4, 0, 0.5f, 1, 1},
      {K::Beetle, "DozingPollen", C::Attacking, T::MostAggroed, 12, 0, 999999, 0, 0.5f, 4, 1},
      {K::Beetle, "HardenedCarapace", C::Buffing, T::MostAggroed, 10, 0, 999999, 0.5f, 4, 14, 0.7f},
      {K::Toad, "DeterringGrowl", C::Buffing, T::Self_orNearestPartner, 40, 0, 5, 0, 2, 3, 1.2f},
      {K::Toad, "LashOut", C::Attacking, T::MostAggroed, 60, 0, 4, 0, 0.5f, 1, 1},
  };
  for (const Row& row : rows) {
    const KindRule* found = nullptr;
    // Level 5 without the tutorial flag brings in every rule of the table. The list is kept in a
    // local because found points into it: looping over the returned temporary would leave that
    // pointer dangling after the loop.
    const auto rules = kindRules(row.kind, 5, false);
    for (const KindRule& r : rules)
      if (r.abilityClass == row.ability) found = &r;
    // Stops the test before the pointer is used, so a missing rule is reported by its name instead
    // of crashing.
    ASSERT_NE(found, nullptr) << row.ability;
    EXPECT_EQ(found->rules.category, row.cat) << row.ability;
    EXPECT_EQ(found->rules.targWho, row.who) << row.ability;
    EXPECT_FLOAT_EQ(found->rules.choose_cummulWeight, row.weight) << row.ability;
    EXPECT_FLOAT_EQ(found->rules.minDist_START_Charging, row.s0) << row.ability;
    EXPECT_FLOAT_EQ(found->rules.maxDist_START_Charging, row.s1) << row.ability;
    EXPECT_FLOAT_EQ(found->rules.minDist_whileCharging, row.c0) << row.ability;
    EXPECT_FLOAT_EQ(found->rules.bestDist_whileCharging, row.c1) << row.ability;
    EXPECT_FLOAT_EQ(found->rules.maxDist_whileCharging, row.c2) << row.ability;
    EXPECT_FLOAT_EQ(found->rules.abil_visualDuration, row.visual) << row.ability;
    // The use animation starts at 85 % charge for each of these rules, so the value stands here
    // once and not in every row.
    EXPECT_FLOAT_EQ(found->rules.do_useAnim_when_ChargedPcnt, 0.85f) << row.ability;
  }
}

// Each row gives totals at levels 2 to 5, not the gain over the level before. RecklessCut has 3,
// 6, 7 and 8, so a level 4 skeleton adds 7 to _dmg and not 3 + 6 + 7 = 16.
TEST(KindLevelBonuses, TotalsPerLevelMatchTheTableAndLevelsAboveFiveAddWhatFiveAdds) {
  struct Row {
    K kind;
    const char* ability;
    const char* param;
    float l2, l3, l4, l5;
  };
  // Totals need not rise with the level: LuckyJab's _pcntIntendedDmg goes 25, 25, 50, 25. Some are
  // negative because the smaller value is the stronger one: SpectralBond's _dmgPeriodicity falls
  // by up to 0.4, so its damage comes more often.
  const Row rows[] = {
      {K::Skeleton, "Gash", "_dmgDealt_pcnt", 1, 2, 3, 4},
      {K::Skeleton, "Gash", "_scaleDmgTaken_dur", 0, 0.25f, 0.25f, 0.75f},
      {K::Skeleton, "Gash", "_scaleDmgTaken_pcnt", 0, 0, 2, 5},
      {K::Skeleton, "RecklessCut", "_dmg", 3, 6, 7, 8},
      {K::SpearOrc, "LuckyJab", "_pcntIntendedDmg", 25, 25, 50, 25},
      {K::SpearOrc, "LuckyJab", "_damagePcnt", 0, 3, 3, 6},
      {K::SpearOrc, "DetainingPoke", "_penaltySec", 0.25f, 0.25f, 0.25f, 0.5f},
      {K::SpearOrc, "DetainingPoke", "_hastePcntReduce", 0, 5, 10, 10},
      {K::SpearOrc, "Autosuggestion", "_hasteBoost", 10, 20, 30, 40},
      {K::SpearOrc, "Autosuggestion", "_hasteBoostDuration", 0.7f, 1.4f, 2.1f, 2.8f},
      {K::Archer, "AimedShot", "_flySpeed", 0.25f, 0.5f, 0.75f, 0.75f},
      {K::Archer, "AimedShot", "_dmg", 0, 8, 13, 18},
      {K::Archer, "RecklessBarrage", "_dmg", 0, 8, 16, 24},
      {K::Archer, "RecklessBarrage", "_flySpeed", 0, 1, 1.5f, 2},
      {K::Enchanter, "Haunt", "_dmg_ifReached", 10, 15, 20, 25},
      {K::Enchanter, "Haunt", "_fly_speed", 0.2f, 0.4f, 0.6f, 0.6f},
      {K::Enchanter, "Haunt", "_projectileLifetime", 1, 2, 2, 2.5f},
      {K::Enchanter, "SpectralBond", "_duration", 0.4f, 0.6f, 1.1f, 1.6f},
      {K::Enchanter, "SpectralBond", "_dmgPeriodicity", -0.2f, -0.2f, -0.3f, -0.4f},
      {K::Enchanter, "SpectralBond", "_safetyRange", 0, -0.25f, -0.75f, -0.75f},
      {K::Enchanter, "SoulSteal", "_healAbsorb", 0, 6, 13, 18},
      {K::Enchanter, "SoulSteal", "_absorbDuration", 0, 0.25f, 0.5f, 0.5f},
      {K::Stump, "ThornKernelToss", "_kernelDamage", 8, 16, 24, 32},
      {K::Stump, "BranchScratch", "_dealtDmg", 0, 8, 16, 24},
      {K::Beetle, "PeskyNip", "_baseDmg", 5, 9, 12, 14},
      {K::Beetle, "PeskyNip", "_numBites_fromPast", 1, 1, 1, 2},
      {K::Beetle, "PeskyNip", "_earliestTime_of_bite", 0, 1, 1, 2},
      {K::Beetle, "DozingPollen", "_speedReduce_pcnt", 10, 15, 18, 21},
      {K::Beetle, "DozingPollen", "_range", 0, 0.25f, 0.5f, 0.75f},
      {K::Beetle, "DozingPollen", "_abil_MaxDuration", 0, 1, 1, 1.25f},
      {K::Beetle, "HardenedCarapace", "_protection_pcnt", 0, 0, 10, 20},
      {K::Beetle, "HardenedCarapace", "_dist_full_deplete", 0, 0, 1.5f, 3},
      {K::Toad, "LashOut", "_dmg", 2, 4, 6, 8},
      {K::Toad, "DeterringGrowl", "_dmgIncrease_pcnt", 5, 10, 10, 15},
      {K::Toad, "DeterringGrowl", "_range", 0.5f, 0.5f, 0.5f, 1},
      {K::Toad, "DeterringGrowl", "_dealtDmg", 0, 5, 5, 10},
      {K::Toad, "DeterringGrowl", "_dmgIncrease_dur", 0, 1, 1, 1},
  };
  for (const Row& row : rows) {
    // Level 1 adds nothing, and levels 6 and 7 repeat the total of level 5. The index is level -
    // 1, so level 4 reads the fourth entry, l4.
    const float expected[] = {0, row.l2, row.l3, row.l4, row.l5, row.l5, row.l5};  // levels 1..7
    for (int level = 1; level <= 7; ++level) {
      // A new table for each level. The call adds to what the table holds, so one shared table
      // would pile up the totals of the levels before.
      AbilityParamTable table;
      addKindLevelBonuses(row.kind, row.ability, level, table);
      // A parameter without a bonus at this level may be missing from the table, and that counts
      // as 0. Looking it up with at() alone would throw.
      const float got = table.count(row.param) ? table.at(row.param) : 0.0f;
      EXPECT_NEAR(got, expected[level - 1], 1e-4) << row.ability << " " << row.param << " level " << level;
    }
  }
}

// The bonus function adds to the caller's table and does not overwrite it, so a value put there
// earlier is kept: 10 plus the level 3 total of 6 gives 16.
TEST(KindLevelBonuses, AdditionsGoOntoWhatTheTableHoldsAndOtherAbilitiesGetNothing) {
  AbilityParamTable table{{"_dmg", 10.0f}};
  addKindLevelBonuses(K::Skeleton, "RecklessCut", 3, table);
  EXPECT_FLOAT_EQ(table.at("_dmg"), 16.0f);
  AbilityParamTable none;
  // The pair of kind and ability decides. LuckyJab has bonuses for the spear orc and Gash for the
  // skeleton, but crossed over neither gives anything, and not even an entry of 0 is left in the
  // table.
  addKindLevelBonuses(K::Skeleton, "LuckyJab", 5, none);  // not the skeleton's ability
  addKindLevelBonuses(K::SpearOrc, "Gash", 5, none);
  EXPECT_TRUE(none.empty());
}

// The ids are counted separately for each kind, so 1 means Gash for the skeleton and LashOut for
// the toad. An id has a meaning only together with its kind.
TEST(KindAnimIds, EachBrainsMembersAndUnknownNamesGiveZero) {
  struct Row {
    K kind;
    const char* ability;
    int id;
  };
  // Having an id does not depend on having a rule: BowmanDexterity, PiercingShot and DryingTorpor
  // have ids here although no rule list above contains them. The match is exact and by kind:
  // LuckyJab gives 0 for the skeleton, and haunt in lower case gives 0 for the enchanter.
  const Row rows[] = {
      {K::Skeleton, "Gash", 1},           {K::Skeleton, "RecklessCut", 2},     {K::SpearOrc, "LuckyJab", 1},
      {K::SpearOrc, "DetainingPoke", 2},  {K::SpearOrc, "Autosuggestion", 3},  {K::Archer, "AimedShot", 1},
      {K::Archer, "BowmanDexterity", 2},  {K::Archer, "PiercingShot", 3},      {K::Archer, "RecklessBarrage", 4},
      {K::Enchanter, "Haunt", 1},         {K::Enchanter, "SoulSteal", 2},      {K::Enchanter, "SpectralBond", 3},
      {K::Stump, "ThornKernelToss", 1},   {K::Stump, "DryingTorpor", 2},       {K::Stump, "BranchScratch", 3},
      {K::Beetle, "PeskyNip", 1},         {K::Beetle, "HardenedCarapace", 2},  {K::Beetle, "DozingPollen", 3},
      {K::Toad, "LashOut", 1},            {K::Toad, "DeterringGrowl", 2},
      // Unknown to the kind: 0.
      {K::Skeleton, "LuckyJab", 0},       {K::Toad, "Gash", 0},                {K::Archer, "", 0},
      {K::Enchanter, "haunt", 0},
  };
  // The valid ids start at 1, so a caller can take 0 to mean that the kind has no animation for
  // the ability.
  for (const Row& r : rows) EXPECT_EQ(kindAnimId(r.kind, r.ability), r.id) << kindName(r.kind) << " " << r.ability;
}

}  // namespace
}  // namespace hw::test

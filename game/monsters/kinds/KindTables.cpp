/*
 * Holds the fixed data of the monster kinds and answers lookups on it. kindRules builds a kind's
 * list of ability rules; while the program starts, makeRuleTables runs it for each kind, level
 * bucket and tutorial flag, and kindRuleTable then hands out references into that store.
 * addKindLevelBonuses and kindAnimId scan two constexpr arrays by kind and ability class name, so
 * a name must be spelled alike in the rules, the bonuses and the ids for an ability to get all
 * three. The stored tables are const and do not change after start-up.
 */
#include "game/monsters/kinds/KindTables.h"

#include <algorithm>
#include <array>
#include <string>

namespace hw {

namespace {

using C = AbilCategory;
using T = TargWho;

// Packs one table row into a KindRule. The floats are positional: the weight, then the near and
// far limit for starting a charge, then the near, best and far distance during the charge, then
// the visual duration. Swapping two of them still compiles, so check the order when editing a row.
KindRule rule(std::string_view cls, C cat, T who, float weight, float start0, float start1, float ch0, float ch1,
              float ch2, float visual) {
  KindRule r;
  r.abilityClass = cls;
  r.rules.category = cat;
  r.rules.targWho = who;
  r.rules.choose_cummulWeight = weight;
  r.rules.minDist_START_Charging = start0;
  r.rules.maxDist_START_Charging = start1;
  r.rules.minDist_whileCharging = ch0;
  r.rules.bestDist_whileCharging = ch1;
  r.rules.maxDist_whileCharging = ch2;
  r.rules.abil_visualDuration = visual;
  return r;
}

// Stands for "no practical far limit" in the rows that may start, or go on, at any distance.
constexpr float kFar = 999999;

/// One bonus line: what the kind adds above levels 1, 2, 3 and 4.
struct BonusSteps {
  MonsterKind kind;
  std::string_view ability;
  std::string_view parameter;
  // steps[i] counts once the level is above i + 1, so steps[0] starts at level 2 and steps[3] at
  // level 5.
  std::array<float, 4> steps;
};

// The steps are the differences of the level totals (level 2, 3, 4, 5), except where noted.
constexpr BonusSteps kBonuses[] = {
    {MonsterKind::Skeleton, "Gash", "_dmgDealt_pcnt", {1, 1, 1, 1}},
    {MonsterKind::Skeleton, "Gash", "_scaleDmgTaken_dur", {0, 0.25f, 0, 0.5f}},
    {MonsterKind::Skeleton, "Gash", "_scaleDmgTaken_pcnt", {0, 0, 2, 3}},
    {MonsterKind::Skeleton, "RecklessCut", "_dmg", {3, 3, 1, 1}},
    // +25 above level 1, +25 above level 3, -25 at level 5 or more: totals 25, 25, 50, 25.
    {MonsterKind::SpearOrc, "LuckyJab", "_pcntIntendedDmg", {25, 0, 25, -25}},
    {MonsterKind::SpearOrc, "LuckyJab", "_damagePcnt", {0, 3, 0, 3}},
    {MonsterKind::SpearOrc, "DetainingPoke", "_penaltySec", {0.25f, 0, 0, 0.25f}},
    {MonsterKind::SpearOrc, "DetainingPoke", "_hastePcntReduce", {0, 5, 5, 0}},
    {MonsterKind::SpearOrc, "Autosuggestion", "_hasteBoost", {10, 10, 10, 10}},
    {MonsterKind::SpearOrc, "Autosuggestion", "_hasteBoostDuration", {0.7f, 0.7f, 0.7f, 0.7f}},
    {MonsterKind::Archer, "AimedShot", "_flySpeed", {0.25f, 0.25f, 0.25f, 0}},
    {MonsterKind::Archer, "AimedShot", "_dmg", {0, 8, 5, 5}},
    {MonsterKind::Archer, "RecklessBarrage", "_dmg", {0, 8, 8, 8}},
    {MonsterKind::Archer, "RecklessBarrage", "_flySpeed", {0, 1, 0.5f, 0.5f}},
    {MonsterKind::Enchanter, "Haunt", "_dmg_ifReached", {10, 5, 5, 5}},
    {MonsterKind::Enchanter, "Haunt", "_fly_speed", {0.2f, 0.2f, 0.2f, 0}},
    {MonsterKind::Enchanter, "Haunt", "_projectileLifetime", {1, 1, 0, 0.5f}},
    {MonsterKind::Enchanter, "SpectralBond", "_duration", {0.4f, 0.2f, 0.5f, 0.5f}},
    {MonsterKind::Enchanter, "SpectralBond", "_dmgPeriodicity", {-0.2f, 0, -0.1f, -0.1f}},
    // -0.25 above level 2 and -0.5 above level 3.
    {MonsterKind::Enchanter, "SpectralBond", "_safetyRange", {0, -0.25f, -0.5f, 0}},
    {MonsterKind::Enchanter, "SoulSteal", "_healAbsorb", {0, 6, 7, 5}},
    {MonsterKind::Enchanter, "SoulSteal", "_absorbDuration", {0, 0.25f, 0.25f, 0}},
    {MonsterKind::Stump, "ThornKernelToss", "_kernelDamage", {8, 8, 8, 8}},
    {MonsterKind::Stump, "BranchScratch", "_dealtDmg", {0, 8, 8, 8}},
    {MonsterKind::Beetle, "PeskyNip", "_baseDmg", {5, 4, 3, 2}},
    {MonsterKind::Beetle, "PeskyNip", "_numBites_fromPast", {1, 0, 0, 1}},
    {MonsterKind::Beetle, "PeskyNip", "_earliestTime_of_bite", {0, 1, 0, 1}},
    {MonsterKind::Beetle, "DozingPollen", "_speedReduce_pcnt", {10, 5, 3, 3}},
    {MonsterKind::Beetle, "DozingPollen", "_range", {0, 0.25f, 0.25f, 0.25f}},
    {MonsterKind::Beetle, "DozingPollen", "_abil_MaxDuration", {0, 1, 0, 0.25f}},
    {MonsterKind::Beetle, "HardenedCarapace", "_protection_pcnt", {0, 0, 10, 10}},
    {MonsterKind::Beetle, "HardenedCarapace", "_dist_full_deplete", {0, 0, 1.5f, 1.5f}},
    {MonsterKind::Toad, "LashOut", "_dmg", {2, 2, 2, 2}},
    {MonsterKind::Toad, "DeterringGrowl", "_dmgIncrease_pcnt", {5, 5, 0, 5}},
    // Nothing above level 3 beyond what was added above level 2.
    {MonsterKind::Toad, "DeterringGrowl", "_range", {0.5f, 0, 0, 0.5f}},
    {MonsterKind::Toad, "DeterringGrowl", "_dealtDmg", {0, 5, 0, 5}},
    {MonsterKind::Toad, "DeterringGrowl", "_dmgIncrease_dur", {0, 1, 0, 0}},
};

// Ids are numbered per kind, so the same id means different abilities for different kinds and a
// lookup needs both kind and class.
struct AnimId {
  MonsterKind kind;
  std::string_view ability;
  int32_t id;
};

// An id here does not make a brain choose the ability; that takes a row in kindRules as well.
constexpr AnimId kAnimIds[] = {
    {MonsterKind::Skeleton, "Gash", 1},          {MonsterKind::Skeleton, "RecklessCut", 2},
    {MonsterKind::SpearOrc, "LuckyJab", 1},      {MonsterKind::SpearOrc, "DetainingPoke", 2},
    {MonsterKind::SpearOrc, "Autosuggestion", 3}, {MonsterKind::Archer, "AimedShot", 1},
    {MonsterKind::Archer, "BowmanDexterity", 2}, {MonsterKind::Archer, "PiercingShot", 3},
    {MonsterKind::Archer, "RecklessBarrage", 4}, {MonsterKind::Enchanter, "Haunt", 1},
    {MonsterKind::Enchanter, "SoulSteal", 2},    {MonsterKind::Enchanter, "SpectralBond", 3},
    {MonsterKind::Stump, "ThornKernelToss", 1},  {MonsterKind::Stump, "DryingTorpor", 2},
    {MonsterKind::Stump, "BranchScratch", 3},    {MonsterKind::Beetle, "PeskyNip", 1},
    {MonsterKind::Beetle, "HardenedCarapace", 2}, {MonsterKind::Beetle, "DozingPollen", 3},
    {MonsterKind::Toad, "LashOut", 1},           {MonsterKind::Toad, "DeterringGrowl", 2},
};

}  // namespace

// Builds a new list on each call, and the order of the push_back calls is the order the brain
// receives. Level checks here may only tell level 1 from level 2 and up, because the stored tables
// keep just those two cases.
std::vector<KindRule> kindRules(MonsterKind kind, int32_t level, bool isForBasicTutorial) {
  std::vector<KindRule> r;
  switch (kind) {
    case MonsterKind::Skeleton:
      r.push_back(rule("Gash", C::Attacking, T::MostAggroed, 30, 0, 4, 0, 1, 2, 1.5f));
      r.push_back(rule("RecklessCut", C::Attacking, T::MostAggroed, 70, 0, 4, 0, 1, 2, 0.5f));
      break;
    case MonsterKind::SpearOrc:
      r.push_back(rule("LuckyJab", C::Attacking, T::MostAggroed, 70, 0, 4, 0, 0.5f, 1, 0.6f));
      // Leaves the switch, so a tutorial orc has LuckyJab alone whatever its level.
      if (isForBasicTutorial) break;
      if (level >= 2) r.push_back(rule("DetainingPoke", C::Attacking, T::MostAggroed, 30, 0, 4, 0, 0.5f, 1, 0.6f));
      r.push_back(rule("Autosuggestion", C::Buffing, T::MostAggroed, 40, 0, kFar, 0, 1, kFar, 0.7f));
      break;
    case MonsterKind::Archer:
      r.push_back(rule("AimedShot", C::Attacking, T::MostAggroed, 70, 0, 13, 0, 8, 12, 0.6f));
      // True for both levels the stored tables are made from; only a direct call with a level
      // below 1 leaves RecklessBarrage out.
      if (level >= 1) r.push_back(rule("RecklessBarrage", C::Attacking, T::MostAggroed, 30, 0, 13, 0, 8, 11, 0.6f));
      break;
    case MonsterKind::Enchanter:
      // The one row with a near limit for starting: the charge range is 2 to 10, not 0 to 10.
      r.push_back(rule("Haunt", C::Attacking, T::MostAggroed, 30, 2, 10, 0, 5, 13, 1));
      r.push_back(rule("SpectralBond", C::Attacking, T::MostAggroed, 25, 0, 10, 0, 6, 13, 1));
      if (level >= 2) r.push_back(rule("SoulSteal", C::Attacking, T::MostAggroed, 40, 0, 10, 0, 5, 13, 0.8f));
      break;
    case MonsterKind::Stump:
      r.push_back(rule("ThornKernelToss", C::Attacking, T::MostAggroed, 45, 0, 12, 0, 7, 10, 1));
      if (level >= 2) r.push_back(rule("BranchScratch", C::Attacking, T::MostAggroed, 60, 0, 5, 0, 1, 3, 0.8f));
      break;
    case MonsterKind::Beetle:
      r.push_back(rule("PeskyNip", C::Attacking, T::MostAggroed, 30, 0, 4, 0, 0.5f, 1, 1));
      r.push_back(rule("DozingPollen", C::Attacking, T::MostAggroed, 12, 0, kFar, 0, 0.5f, 4, 1));
      if (level >= 2)
        r.push_back(rule("HardenedCarapace", C::Buffing, T::MostAggroed, 10, 0, kFar, 0.5f, 4, 14, 0.7f));
      break;
    case MonsterKind::Toad:
      // The one row that targets the toad itself or a partner instead of the most aggroed
      // character.
      r.push_back(rule("DeterringGrowl", C::Buffing, T::Self_orNearestPartner, 40, 0, 5, 0, 2, 3, 1.2f));
      r.push_back(rule("LashOut", C::Attacking, T::MostAggroed, 60, 0, 4, 0, 0.5f, 1, 1));
      break;
  }
  return r;
}

namespace {
// The rules depend on the level only through "level 2 or more": one table for level 1 and one for
// the rest, with and without the tutorial's cut, per kind.
constexpr int kLevelBuckets = 2;
using RuleTables = std::array<std::vector<KindRule>, kMonsterKindCount * kLevelBuckets * 2>;
// Flattens kind, level bucket and tutorial flag into one index. A beetle (5) of level 3 outside
// the tutorial gives (5 * 2 + 1) * 2 + 0 = 22; the highest index, a level 2 tutorial toad, is (6 *
// 2 + 1) * 2 + 1 = 27, the last of the 28 slots.
size_t tableIndex(MonsterKind kind, int32_t level, bool tutorial) {
  const int bucket = level >= 2 ? 1 : 0;
  return static_cast<size_t>((static_cast<int>(kind) * kLevelBuckets + bucket) * 2 + (tutorial ? 1 : 0));
}
// Levels 1 and 2 each stand for their whole bucket. A rule that began at level 3 would never reach
// the tables unless tableIndex, kLevelBuckets and this loop changed with it.
RuleTables makeRuleTables() {
  RuleTables t;
  for (int k = 0; k < kMonsterKindCount; ++k)
    for (int32_t level = 1; level <= kLevelBuckets; ++level)
      for (bool tutorial : {false, true})
        t[tableIndex(static_cast<MonsterKind>(k), level, tutorial)] =
            kindRules(static_cast<MonsterKind>(k), level, tutorial);
  return t;
}
// Filled during static initialisation, whose order across source files is not fixed, so
// kindRuleTable must not be called from another file's static initialiser.
const RuleTables kRuleTables = makeRuleTables();
}  // namespace

const std::vector<KindRule>& kindRuleTable(MonsterKind kind, int32_t level, bool isForBasicTutorial) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<KindRule> none;
  const int k = static_cast<int>(kind);
  // An unknown kind or a level below 1 gets the empty list. Without the level test, level 0 would
  // fall into the level 1 bucket.
  if (k < 0 || k >= kMonsterKindCount || level < 1) return none;
  return kRuleTables[tableIndex(kind, level, isForBasicTutorial)];
}

// Adds on top of what the table holds, so calling it twice for the same table counts the bonus
// twice. Gash at level 4 takes three steps: _dmgDealt_pcnt gains 1 + 1 + 1 = 3, _scaleDmgTaken_dur
// 0.25 and _scaleDmgTaken_pcnt 2.
void addKindLevelBonuses(MonsterKind kind, std::string_view abilityClass, int32_t level,
                         AbilityParamTable& paramToValue) {
  // Level 1 and below give 0 steps; level 5 and above give 4, which also keeps the loop inside the
  // array.
  const int steps = std::clamp(level - 1, 0, 4);
  if (steps == 0) return;
  for (const BonusSteps& b : kBonuses) {
    if (b.kind != kind || b.ability != abilityClass) continue;
    // The total can be 0, as for AimedShot's _dmg at level 2; a parameter missing from the table
    // is then still created, with the value 0.
    float total = 0;
    for (int i = 0; i < steps; ++i) total += b.steps[static_cast<size_t>(i)];
    auto it = paramToValue.find(b.parameter);
    if (it != paramToValue.end())
      it->second += total;
    else
      paramToValue.emplace(b.parameter, total);  // a view: the table keeps its names' storage
  }
}

// The ids in the table start at 1, so 0 can only mean that no row matched.
int32_t kindAnimId(MonsterKind kind, std::string_view abilityClass) {
  for (const AnimId& a : kAnimIds)
    if (a.kind == kind && a.ability == abilityClass) return a.id;
  return 0;
}

std::string_view kindName(MonsterKind kind) {
  // Indexed by the enum value, so the names must stay in the order of MonsterKind.
  static constexpr std::string_view kNames[] = {"Skeleton", "Spear orc", "Archer orc", "Enchanter",
                                                 "Tree stump", "Beetle", "Toad"};
  // A negative value turns into a huge unsigned one and so also ends as "Unknown".
  const auto ix = static_cast<size_t>(kind);
  return ix < std::size(kNames) ? kNames[ix] : std::string_view("Unknown");
}

}  // namespace hw

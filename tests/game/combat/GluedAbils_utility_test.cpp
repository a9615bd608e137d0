// The glued-ability registry: tick schedules, limits, re-glue, and requests around passes.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "CombatWorld.h"
#include "game/combat/abilities/GluedAbils_utility.h"

namespace hw::test {
namespace {

using GlueTest = TargetAndOwnerTest;

struct ScheduleCase {
  const char* name;
  float interval;
  int limit;
  int frames;
  int expectedTicks;
  bool gluedAfter;
};

class GlueSchedule : public GlueTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(GlueSchedule, TicksAsScheduled) {
  const ScheduleCase& c = GetParam();
  TestStrike* a = w.ability(owner, -1);
  target->GlueAbility(*a, c.interval, c.limit);
  w.run(c.frames);
  EXPECT_EQ(a->ticks, c.expectedTicks);
  EXPECT_EQ(target->gluedAbilities().isGlued(*a), c.gluedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlueSchedule,
    ::testing::Values(ScheduleCase{"OneShot", 0, 1, 5, 1, false},          // unglued at the following step
                      ScheduleCase{"OneShotFirstStep", 0, 1, 1, 1, true},  // still glued until the next step
                      ScheduleCase{"EveryStep", 0, 999999, 5, 5, true}, ScheduleCase{"LimitThree", 0, 3, 6, 3, false},
                      ScheduleCase{"HalfSecond", 0.5f, 999999, 70, 3, true}),  // at 0, 0.5 and 1.0 s
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlueTest, HalfSecondIntervalTicksAtGlueTimeThenEveryHalfSecond) {
  TestStrike* a = w.ability(owner, -1);
  const double glued = w.time();
  target->GlueAbility(*a, 0.5f, 999999);
  w.run(70);
  ASSERT_EQ(a->tickTimes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(a->tickTimes[i] + 1e-4, glued + 0.5 * static_cast<double>(i));
    EXPECT_LT(a->tickTimes[i], glued + 0.5 * static_cast<double>(i) + 1.5 / 60);
  }
}

TEST_F(GlueTest, ReGlueKeepsTheNextTimeAndCatchesUpOneTickPerStep) {
  TestStrike* a = w.ability(owner, -1);
  target->GlueAbility(*a, 0.5f, 999999);
  w.run(1);  // first tick; next due 0.5 s later
  ASSERT_EQ(a->ticks, 1);
  ASSERT_TRUE(target->UnGlueAbility_manual(*a));
  w.run(120);  // 2 s without ticks
  EXPECT_EQ(a->ticks, 1);
  target->GlueAbility(*a, 0.5f, 999999);
  w.run(1);
  EXPECT_EQ(a->ticks, 2);  // one per step, not all missed ticks at once
  w.run(3);
  EXPECT_EQ(a->ticks, 5);  // still catching up: one each step
  w.run(10);
  EXPECT_EQ(a->ticks, 5);  // caught up: the next tick waits for its time again
  w.run(20);
  EXPECT_EQ(a->ticks, 6);
}

TEST_F(GlueTest, GlueAndUnglueBeforeAPassLeaveTheAbilityUnglued) {
  TestStrike* a = w.ability(owner, -1);
  target->GlueAbility(*a, 0, 999999);
  w.run(1);
  ASSERT_EQ(a->ticks, 1);
  target->GlueAbility(*a, 0, 999999);
  EXPECT_TRUE(target->UnGlueAbility_manual(*a));
  w.run(2);
  EXPECT_EQ(a->ticks, 1);
  EXPECT_FALSE(target->gluedAbilities().isGlued(*a));
}

TEST_F(GlueTest, UnglueOfAnAbilityNotGluedIsFalseAndLeavesAQueuedGlue) {
  TestStrike* a = w.ability(owner, -1);
  target->GlueAbility(*a, 0, 999999);
  EXPECT_FALSE(target->UnGlueAbility_manual(*a));  // only queued so far
  w.run(1);
  EXPECT_EQ(a->ticks, 1);
}

TEST_F(GlueTest, TheSecondOfTwoQueuedGluesSetsIntervalAndLimit) {
  TestStrike* a = w.ability(owner, -1);
  EXPECT_TRUE(target->GlueAbility(*a, 0, 1));
  EXPECT_TRUE(target->GlueAbility(*a, 0, 3));
  w.run(6);
  EXPECT_EQ(a->ticks, 3);
}

TEST_F(GlueTest, AGlueMadeDuringATickTicksInTheNextPassOfTheSameStep) {
  TestStrike* second = w.ability(owner, -1);
  TestStrike* first = w.ability(owner, -1);
  first->duringTick = [this, second](TestStrike&) { target->GlueAbility(*second, 0, 1); };
  target->GlueAbility(*first, 0, 1);
  w.run(1);
  ASSERT_EQ(first->ticks, 1);
  ASSERT_EQ(second->ticks, 1);
  EXPECT_EQ(first->tickFrames[0], second->tickFrames[0]);
  EXPECT_EQ(second->lastOthers, 1u);  // the first is glued beside it
}

TEST_F(GlueTest, EachTickIsGivenTheOtherGluedAbilitiesOfItsPassInGlueOrder) {
  std::vector<TestStrike*> a;
  for (int i = 0; i < 5; ++i) a.push_back(w.ability(owner, -1));
  // a[2] ticks every half second, so it is not due at most steps; the others tick every step.
  for (int i = 0; i < 4; ++i) target->GlueAbility(*a[static_cast<size_t>(i)], i == 2 ? 0.5f : 0.0f, 999999);
  // The others of a[i] among the listed abilities, in the order listed.
  auto othersOf = [&a](size_t i, std::vector<size_t> set) {
    std::vector<const CharacterAbility*> out;
    for (size_t k : set)
      if (k != i) out.push_back(a[k]);
    return out;
  };
  w.run(3);
  for (size_t i : {0u, 1u, 3u}) EXPECT_EQ(a[i]->lastOthersList, othersOf(i, {0, 1, 2, 3})) << i;
  EXPECT_EQ(a[2]->ticks, 1);
  EXPECT_EQ(a[2]->lastOthersList, othersOf(2, {0, 1, 2, 3}));  // not due since: its list is the first one's

  // A tick destroys a later ability: that one is skipped, and the rest of the pass still lists it
  // (a pass's set is taken at its start). From the next step on it is gone from every list.
  // a[1] is gone after the step, so whether it ticked is recorded by its own tick, not read from it.
  bool destroyOnce = true;
  bool destroyedOneTicked = false;
  a[0]->duringTick = [&](TestStrike&) {
    if (destroyOnce) w.world.destroy(&a[1]->gameObject());
    destroyOnce = false;
  };
  a[1]->duringTick = [&](TestStrike&) { destroyedOneTicked = !destroyOnce; };
  w.run(1);
  EXPECT_FALSE(destroyedOneTicked);
  EXPECT_EQ(a[3]->lastOthersList, othersOf(3, {0, 1, 2, 3}));
  // A glue queued between steps joins the first pass of the next step, last in order.
  target->GlueAbility(*a[4], 0, 999999);
  const int ticksOf4 = a[4]->ticks;
  w.run(1);
  EXPECT_EQ(a[4]->ticks, ticksOf4 + 1);
  for (size_t i : {0u, 3u, 4u}) EXPECT_EQ(a[i]->lastOthersList, othersOf(i, {0, 2, 3, 4})) << i;
}

// A crowd's abilities on the one character it fights: more than an others' list's first room. The
// list grows (into a kept roomier list when there is one, as a crowd's preparation keeps): each tick
// is still given every other glued ability, in glue order, and never itself.
TEST_F(GlueTest, MoreGluedThanTheOthersListsRoomStillGivesEachTickEveryOther) {
  GluedAbils_utility::keepSpareLists(1, 64);
  constexpr size_t kGlued = 3 * GluedAbils_utility::kOthersRoom;
  std::vector<TestStrike*> a;
  for (size_t i = 0; i < kGlued; ++i) a.push_back(w.ability(owner, -1));
  for (TestStrike* s : a) target->GlueAbility(*s, 0.0f, 999999);
  w.run(3);
  for (size_t i = 0; i < kGlued; ++i) {
    std::vector<const CharacterAbility*> others;
    for (size_t k = 0; k < kGlued; ++k)
      if (k != i) others.push_back(a[k]);
    EXPECT_EQ(a[i]->lastOthersList, others) << i;
  }
}

// Abilities ending at different steps (by their tick limit, or leaving the active registry
// between steps): at each step the ones left tick once each, in glue order, each given the others
// left; a step with nothing ended ticks the same set as the one before.
TEST_F(GlueTest, AbilitiesEndingAtDifferentStepsLeaveEveryLaterStepsSetAndLists) {
  std::vector<TestStrike*> a;
  for (int i = 0; i < 4; ++i) a.push_back(w.ability(owner, -1));
  const int limits[] = {2, 999999, 1, 999999};
  for (size_t i = 0; i < 4; ++i) target->GlueAbility(*a[i], 0, limits[i]);
  struct Step {
    bool killLastBefore;
    std::vector<size_t> ticking;
  };
  const Step steps[] = {
      {false, {0, 1, 2, 3}},  // all tick
      {false, {0, 1, 3}},     // a[2] reached its one tick
      {false, {1, 3}},        // a[0] reached its two
      {false, {1, 3}},        // nothing ended
      {true, {1}},            // a[3] left the registry
      {false, {1}},
  };
  // Ticks are counted outside the abilities: a killed one is destroyed two frames later and is not
  // read after that.
  int ticked[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4; ++i) a[i]->duringTick = [&ticked, i](TestStrike&) { ++ticked[i]; };
  int step = 0;
  for (const Step& s : steps) {
    ++step;
    if (s.killLastBefore) a[3]->KillAbility(0);
    const std::vector<int> before(std::begin(ticked), std::end(ticked));
    w.run(1);
    std::vector<const CharacterAbility*> set;
    for (size_t k : s.ticking) set.push_back(a[k]);
    for (size_t i = 0; i < 4; ++i) {
      const bool ticks = std::find(s.ticking.begin(), s.ticking.end(), i) != s.ticking.end();
      EXPECT_EQ(ticked[i] - before[i], ticks ? 1 : 0) << "step " << step << ", ability " << i;
      if (!ticks) continue;
      std::vector<const CharacterAbility*> others = set;
      others.erase(std::find(others.begin(), others.end(), a[i]));
      EXPECT_EQ(a[i]->lastOthersList, others) << "step " << step << ", ability " << i;
      EXPECT_EQ(a[i]->tickFrames.back(), w.clockFrame()) << "step " << step << ", ability " << i;
    }
  }
  EXPECT_EQ(target->gluedAbilities().gluedCount(), 1);
}

TEST_F(GlueTest, AnAbilityThatLeftTheActiveRegistryStopsTickingAtTheNextStep) {
  TestStrike* a = w.ability(owner, -1);
  target->GlueAbility(*a, 0, 999999);
  w.run(2);
  ASSERT_EQ(a->ticks, 2);
  a->KillAbility(0);
  w.run(1);
  EXPECT_EQ(a->ticks, 2);
  EXPECT_FALSE(target->gluedAbilities().isGlued(*a));
  EXPECT_EQ(target->gluedAbilities().schedule(*a), nullptr);
}

TEST_F(GlueTest, ATrashcannedTargetIsSkippedWithoutAskingTheAbility) {
  TestStrike* a = w.ability(owner, -1);
  a->trashcanEachTarget = true;
  target->GlueAbility(*a, 0, 999999);
  w.run(4);
  EXPECT_EQ(a->ticks, 1);
}

}  // namespace
}  // namespace hw::test

/*
 * Checks how a history of stat changes sums a past window, filters its records and forgets old
 * ones. A typical test sets the clock by hand, stores changes from fake abilities and reads back a
 * sum or the view of one stat's records. Time comes from the shared clock, so at() must come
 * before the store or read it is meant for. UpdateMeEachFrame lets the history prune, while reads
 * must leave out expired records on their own.
 */
#include "game/combat/StatChanges_History.h"

#include <vector>

#include <gtest/gtest.h>

#include "CombatTestDoubles.h"

namespace hw::test {
namespace {

// Declaration order matters: the combat clock points at the clock, the history takes the combat
// clock, and the abilities come from the world. abilA and abilB share one exact type, while abilC
// has a class derived from it, which the type filter tests rely on.
class HistoryTest : public ::testing::Test {
 protected:
  void at(double t) { clock.time = t; }
  float sum(float window, StatSummationRule rule = StatSummationRule::Positive_and_Negative) {
    return history.get_fromPast(StatName::health, window, rule);
  }

  engine::World world;
  engine::Clock clock;
  CombatClock combatClock{&clock};
  StatChanges_History history{combatClock};
  FakeAbility* abilA = world.createObject("a")->addComponent<FakeAbility>();
  FakeAbility* abilB = world.createObject("b")->addComponent<FakeAbility>();
  OtherFakeAbility* abilC = world.createObject("c")->addComponent<OtherFakeAbility>();
};

TEST_F(HistoryTest, WindowLeavesOutTheRecordExactlyItsLengthOld) {
  at(10);
  history.StoreIntoHistory(StatName::health, -1, *abilA);
  at(12);
  history.StoreIntoHistory(StatName::health, -2, *abilA);
  history.StoreIntoHistory(StatName::health, -4, *abilB);  // same time
  at(15);
  // At 15 the records are 5 seconds old (-1) and 3 seconds old (-2 and -4). The old end of the
  // window is open: 5 gives -2 - 4 = -6, while 5.01 reaches the first record and gives -7. A
  // negative window counts by its size.
  struct Case {
    float window, expected;
  } cases[] = {{5, -6}, {-5, -6}, {5.01f, -7}, {3.0f, 0}, {3.01f, -6}, {0, 0}, {100, -7}};
  for (const Case& k : cases) EXPECT_FLOAT_EQ(sum(k.window), k.expected) << "window " << k.window;
  EXPECT_FLOAT_EQ(StatChanges_History(combatClock).get_fromPast(StatName::health, 5, StatSummationRule::OnlyNegative),
                  0)
      << "an empty history";
}

// The search returns the first index whose time is not before the probe. In 1, 2, 2, 2, 5 a probe
// of 2 gives index 1, 3 gives 4, and 6 gives -1 because no record is that late.
TEST_F(HistoryTest, EarliestIndexFindsTheFirstOfEqualTimes) {
  std::vector<StatChanges_History::historical_stat> list;
  for (float t : {1.0f, 2.0f, 2.0f, 2.0f, 5.0f}) list.push_back({0, t, {}});
  struct Case {
    float probe;
    int expected;
  } cases[] = {{0, 0}, {1, 0}, {1.5f, 1}, {2, 1}, {3, 4}, {5, 4}, {6, -1}};
  for (const Case& k : cases)
    EXPECT_EQ(StatChanges_History::earliest_ix_fromTime(k.probe, list, 0, static_cast<int>(list.size())), k.expected)
        << k.probe;
  EXPECT_EQ(StatChanges_History::earliest_ix_fromTime(0, {}, 0, 0), -1);
}

TEST_F(HistoryTest, SummationRulesSelectSigns) {
  at(1);
  for (float v : {-3.0f, 0.0f, 5.0f}) history.StoreIntoHistory(StatName::health, v, *abilA);
  EXPECT_FLOAT_EQ(sum(10, StatSummationRule::OnlyNegative), -3);
  EXPECT_FLOAT_EQ(sum(10, StatSummationRule::OnlyPositive), 5);
  EXPECT_FLOAT_EQ(sum(10, StatSummationRule::Positive_and_Negative), 2);
  EXPECT_FLOAT_EQ(sum(10, StatSummationRule::None), 0);
  EXPECT_FLOAT_EQ(history.get_fromPast(StatName::armor, 10, StatSummationRule::Positive_and_Negative), 0);
  // An unknown stat gives a null pointer rather than an empty view, so a caller has to check.
  EXPECT_EQ(history.grabHistory_byStatName(StatName::unknown), nullptr);
}

TEST_F(HistoryTest, AbilityFiltersByObjectAndExactType) {
  at(1);
  // The amounts keep one decimal digit per ability, so a sum shows which records passed: -110 is
  // abilB and abilC, -11 is abilA and abilB.
  history.StoreIntoHistory(StatName::health, -1, *abilA);
  history.StoreIntoHistory(StatName::health, -10, *abilB);
  history.StoreIntoHistory(StatName::health, -100, *abilC);
  const auto P = StatSummationRule::Positive_and_Negative;
  // The optional filters after the rule are, in order, excluded objects, excluded types, included
  // objects and included types. std::nullopt switches a filter off, which differs from an empty
  // set.
  const ObjectIdSet onlyA{abilA->id()}, none{};
  const TypeSet fakeType{typeid(FakeAbility)};
  EXPECT_FLOAT_EQ(history.get_fromPast(StatName::health, 5, P, std::nullopt, std::nullopt, onlyA), -1);
  EXPECT_FLOAT_EQ(history.get_fromPast(StatName::health, 5, P, std::nullopt, std::nullopt, none), 0)
      << "an empty include set admits nothing";
  EXPECT_FLOAT_EQ(history.get_fromPast(StatName::health, 5, P, onlyA), -110);
  EXPECT_FLOAT_EQ(history.get_fromPast(StatName::health, 5, P, std::nullopt, fakeType), -100)
      << "the derived class is not the excluded type";
  EXPECT_FLOAT_EQ(history.get_fromPast(StatName::health, 5, P, std::nullopt, std::nullopt, std::nullopt, fakeType),
                  -11);
  // A record keeps its ability after the ability has ended.
  world.destroyImmediate(&abilC->gameObject());
  EXPECT_FLOAT_EQ(history.get_fromPast(StatName::health, 5, P, std::nullopt, fakeType), -100);
}

TEST_F(HistoryTest, TypeFiltersKnowTheAbilityOfEveryKeptRecordAcrossPrunes) {
  const auto P = StatSummationRule::Positive_and_Negative;
  const TypeSet other{typeid(OtherFakeAbility)};
  auto onlyOther = [&] {
    return history.get_fromPast(StatName::health, 15, P, std::nullopt, std::nullopt, std::nullopt, other);
  };
  auto notOther = [&] { return history.get_fromPast(StatName::health, 15, P, std::nullopt, other); };
  at(0);
  for (int i = 0; i < 40; ++i)  // many abilities: the type table grows several times
    history.StoreIntoHistory(StatName::health, -1, *world.createObject("m")->addComponent<FakeAbility>());
  history.StoreIntoHistory(StatName::health, -100, *abilC);
  at(10);
  history.StoreIntoHistory(StatName::health, -1000, *abilC);
  EXPECT_FLOAT_EQ(onlyOther(), -1100);
  EXPECT_FLOAT_EQ(notOther(), -40);
  // The records of time 0 are now 16.5 seconds old and the one of time 10 only 6.5. abilC named a
  // record of each time, so its type has to outlive the older one.
  at(16.5);  // the prune drops the records of time 0, and with them the types only they named
  history.UpdateMeEachFrame();
  world.destroyImmediate(&abilC->gameObject());
  EXPECT_FLOAT_EQ(onlyOther(), -1000) << "the ended ability's newer record keeps its type";
  EXPECT_FLOAT_EQ(notOther(), 0);
}

TEST_F(HistoryTest, PruningDropsRecordsFifteenSecondsOldOrOlder) {
  at(0);
  history.StoreIntoHistory(StatName::health, -1, *abilA);
  at(1);
  history.StoreIntoHistory(StatName::health, -2, *abilA);
  // The ages are now 14.9 and 13.9, so both records stay. At 15 the first is exactly 15 seconds
  // old and goes: the limit itself counts as expired.
  at(14.9);
  history.UpdateMeEachFrame();
  EXPECT_EQ(history.grabHistory_byStatName(StatName::health)->size(), 2u);
  at(15);
  history.UpdateMeEachFrame();
  EXPECT_EQ(history.grabHistory_byStatName(StatName::health)->size(), 1u);
  EXPECT_FLOAT_EQ(sum(100), -2) << "a window longer than 15 s sees at most 15 s";
  at(16);
  history.UpdateMeEachFrame();
  EXPECT_TRUE(history.grabHistory_byStatName(StatName::health)->empty());
  at(17);
  history.StoreIntoHistory(StatName::health, -3, *abilA);
  at(31.9);
  history.UpdateMeEachFrame();
  EXPECT_EQ(history.grabHistory_byStatName(StatName::health)->size(), 1u) << "pruning resumes after it emptied";
  at(32);
  history.UpdateMeEachFrame();
  EXPECT_TRUE(history.grabHistory_byStatName(StatName::health)->empty());
}

TEST_F(HistoryTest, ReadsSkipExpiredRecordsTheFramesPruneHasNotReachedYet) {
  at(0);
  history.StoreIntoHistory(StatName::health, -1, *abilA);
  at(0.5);
  history.StoreIntoHistory(StatName::health, -2, *abilA);
  // The record of time 0 expires at 15 and the one of 0.5 at 15.5. These times are exact in
  // binary, so 15.5 - 0.5 is exactly 15 and rounding cannot move the limit.
  for (double t : {15.0, 15.25, 15.5, 15.75}) {  // the frame's prune waits up to a second longer
    at(t);
    history.UpdateMeEachFrame();
    const size_t live = t < 15.5 ? 1u : 0u;
    EXPECT_EQ(history.grabHistory_byStatName(StatName::health)->size(), live) << t;
    EXPECT_FLOAT_EQ(sum(100), live ? -2.0f : 0.0f) << t;
  }
  at(17);
  history.UpdateMeEachFrame();
  EXPECT_FLOAT_EQ(history.oldestRecordTime(), 3.0e38f) << "pruned once due";
}

TEST_F(HistoryTest, ABusyListKeepsExactlyItsLiveRecordsThroughGrowthAndCompaction) {
  // 40 s at 60 frames a second, 7 records a frame from two abilities: the list grows past its
  // first room several times, and the frame's prune drops its dead prefix again and again. After
  // every frame the view holds exactly the records a plain model keeps (same values, times,
  // sources, order) and a window sum agrees with it; copies of the history read the same.
  std::vector<StatChanges_History::historical_stat> model;
  float value = 0;
  for (int frame = 0; frame < 2400; ++frame) {
    at(frame / 60.0);
    history.UpdateMeEachFrame();
    // The clock holds a double, the records a float. Narrowing here gives the model the same times
    // as the history, which the exact comparisons below need.
    const float now = static_cast<float>(clock.time);
    for (int k = 0; k < 7; ++k) {
      FakeAbility* by = k % 3 == 0 ? abilB : abilA;
      // Each record has its own value, up to 16,800, so a lost, repeated or swapped record shows.
      value += 1;
      history.StoreIntoHistory(StatName::health, -value, *by);
      model.push_back({-value, now, by->id()});
    }
    // The model drops a record as soon as it is 15 seconds old. The history's prune may lag, so
    // the view has to hide expired records it still holds for the sizes to agree.
    std::erase_if(model, [now](const auto& r) { return now - r._timeOfRecord >= 15.0f; });
    if (frame % 97 != 0 && frame != 2399) continue;  // checking every frame would be slow
    const StatChanges_History::HistoryView* view = history.grabHistory_byStatName(StatName::health);
    ASSERT_EQ(view->size(), model.size()) << "frame " << frame;
    for (size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ((*view)[i]._value, model[i]._value) << "frame " << frame << " record " << i;
      ASSERT_EQ((*view)[i]._timeOfRecord, model[i]._timeOfRecord) << "frame " << frame << " record " << i;
      ASSERT_EQ((*view)[i]._ability, model[i]._ability) << "frame " << frame << " record " << i;
    }
    const StatChanges_History copy = history;
    EXPECT_EQ(copy.grabHistory_byStatName(StatName::health)->size(), model.size()) << "frame " << frame;
    float expected = 0;
    // Taking 0.0001 off the window leaves out a record exactly 2 seconds old. At the last frame
    // 120 frames of 7 records remain, and their sum of about 13.8 million is below 2 to the power
    // 24, so adding these whole numbers as floats stays exact.
    for (const auto& r : model)
      if (r._timeOfRecord >= now - (2.0f - 0.0001f)) expected += r._value;
    EXPECT_FLOAT_EQ(sum(2.0f), expected) << "frame " << frame;
  }
}

// Histories made one after another while others end, each growing its list through several sizes:
// a new history starts empty and keeps exactly what it was given, and so does a copy.
TEST_F(HistoryTest, HistoriesMadeAfterOthersEndedHoldExactlyTheirOwnRecords) {
  at(1);
  for (int round = 0; round < 4; ++round) {
    // The counts are 100, 800, 1500 and 2200. The vector ends with each round, so later rounds
    // build their histories after earlier ones were destroyed.
    const int count = 100 + 700 * round;  // 100 .. 2,200: up to four sizes of list
    std::vector<StatChanges_History> made;
    made.reserve(3);
    for (int h = 0; h < 3; ++h) {
      made.emplace_back(combatClock);
      StatChanges_History& mine = made.back();
      EXPECT_FLOAT_EQ(mine.get_fromPast(StatName::health, 100, StatSummationRule::Positive_and_Negative), 0)
          << "round " << round << ": a new history is empty";
      // The value tells where a record belongs: round 2, history 1, record 9 gives 20000 + 1000 +
      // 2 = 21002, so one that strayed from another history would show. All share time 1, so none
      // expires.
      for (int i = 0; i < count; ++i)
        mine.StoreIntoHistory(StatName::health, static_cast<float>(round * 10000 + h * 1000 + i % 7), *abilA);
    }
    const StatChanges_History copy = made[1];
    for (int h = 0; h < 3; ++h) {
      const StatChanges_History& mine = made[static_cast<size_t>(h)];
      const StatChanges_History::HistoryView* v = mine.grabHistory_byStatName(StatName::health);
      ASSERT_NE(v, nullptr);
      ASSERT_EQ(v->size(), static_cast<size_t>(count)) << "round " << round;
      for (int i = 0; i < count; i += 97)
        EXPECT_FLOAT_EQ((*v)[static_cast<size_t>(i)]._value, static_cast<float>(round * 10000 + h * 1000 + i % 7));
    }
    const StatChanges_History::HistoryView* c = copy.grabHistory_byStatName(StatName::health);
    ASSERT_EQ(c->size(), static_cast<size_t>(count));
    EXPECT_FLOAT_EQ(c->back()._value, static_cast<float>(round * 10000 + 1000 + (count - 1) % 7));
  }
}

TEST_F(HistoryTest, UsualNegativeArchiveReadAddsBoostsAndDampenings) {
  Stat_Archive archive(combatClock);
  at(3);
  archive.StoreChanges_asHistory(*abilA, StatName::health, -40);
  archive.StoreChanges_asHistory(*abilA, StatName::health, 25);
  archive.StoreDampening_asHistory(*abilA, StatName::health, 10);
  archive.StoreBoost_asHistory(*abilA, StatName::health, -5);
  // Only the plain changes are picked by sign; the dampening and the boost are added with the
  // signs they have. The negative read is -40 + 10 - 5 = -35, the positive one 25 + 10 - 5 = 30.
  EXPECT_FLOAT_EQ(archive.get_fromPast(HistoricalRetreival_Argument::getUsual_NegativeChanges(StatName::health, 5)),
                  -35);
  EXPECT_FLOAT_EQ(archive.get_fromPast(HistoricalRetreival_Argument::getUsual_PositiveChanges(StatName::health, 5)),
                  30);
  EXPECT_FLOAT_EQ(archive.get_fromPast(HistoricalRetreival_Argument()), 0);
}

}  // namespace
}  // namespace hw::test

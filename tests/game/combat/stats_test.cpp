/*
 * Checks the stat table and the expiry rule for timed effects. Stat names have sparse numeric
 * values, so each access goes through a mapping to a dense index, and values that name no stat
 * must fall out harmlessly on reading and writing. The remaining tests cover entry-wise clamping
 * and arithmetic, and how a duration becomes an expiry time.
 */
#include "game/combat/stats.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

TEST(stats, NamesMapToIndicesInOrder) {
  for (int i = 0; i < stats::Count(); ++i) EXPECT_EQ(statIndex(stats::ix_to_statName[static_cast<size_t>(i)]), i);
  EXPECT_EQ(static_cast<int>(StatName::movement_speed), 70000);
  EXPECT_EQ(statIndex(StatName::unknown), -1);
  // 15000 lies below the largest stat value and 80000 above it; both must give -1 rather than a
  // neighbouring index.
  EXPECT_EQ(statIndex(static_cast<StatName>(15000)), -1);
  EXPECT_EQ(statIndex(static_cast<StatName>(80000)), -1);
  EXPECT_EQ(statName_fromString("magical_haste"), StatName::magical_haste);
  EXPECT_FALSE(statName_fromString("unknown").has_value());
}

TEST(stats, UnknownReadsAsSentinelAndIsNeverWritten) {
  stats s(3.0f);
  EXPECT_FLOAT_EQ(s[StatName::unknown], -9999999.0f);
  EXPECT_FLOAT_EQ(s[static_cast<StatName>(12345)], -9999999.0f);
  const stats before = s;
  s.set(StatName::unknown, 8.0f);
  s.set(static_cast<StatName>(90000), 8.0f);
  EXPECT_EQ(s, before);
  s.set(StatName::armor, 0.5f);
  // The integer overload takes the dense index, and armor sits at 1.
  EXPECT_FLOAT_EQ(s[1], 0.5f);
}

TEST(stats, ClampsAndEntryWiseArithmetic) {
  stats a(2.0f), max(5.0f);
  a.set(StatName::health, -4.0f);
  a.set(StatName::haste, 9.0f);
  max.set(StatName::armor, 0.0f);
  a.NotLessThanZero();
  a.NotGreaterThan(max);
  EXPECT_FLOAT_EQ(a[StatName::health], 0.0f);
  // Haste 9 is cut to the maximum of 5, while grim_haste stays at 2 because it is already within
  // both limits.
  EXPECT_FLOAT_EQ(a[StatName::haste], 5.0f);
  EXPECT_FLOAT_EQ(a[StatName::armor], 0.0f) << "a maximum of 0 forces the stat to 0";
  EXPECT_FLOAT_EQ(a[StatName::grim_haste], 2.0f);
  stats b(3.0f);
  EXPECT_FLOAT_EQ((b + stats(2.0f))[6], 5.0f);
  EXPECT_FLOAT_EQ((b * stats(2.0f))[0], 6.0f);
  EXPECT_TRUE(stats::is_primaryStat(StatName::movement_speed));
  EXPECT_FALSE(stats::is_primaryStat(StatName::grim_haste));
}

TEST(stats, ExpiryOnlyExactlyMinusOneLastsUntilRemoved) {
  struct Case {
    float now, duration;
    bool expiredAtSameTime;
    bool expiredMuchLater;
  } cases[] = {
      {0.0f, -1.0f, false, false},  // until removed
      {0.0f, -0.5f, true, true},    // negative: expires at the next sweep, even early in a run
      {0.5f, -1.5f, true, true},    // would give exactly -1: still timed
      {10.0f, -3.0f, true, true},  {10.0f, 0.0f, false, true},  // lasts through this moment
      {10.0f, 2.0f, false, true},
  };
  for (const Case& c : cases) {
    // 0.5 + -1.5 equals the -1 that marks "until removed", so the plain sum cannot serve as
    // expiry. With duration 0 the expiry equals now and has not yet passed, so the comparison is
    // strict.
    const float e = expiryFrom(c.now, c.duration);
    EXPECT_EQ(isExpired(e, c.now), c.expiredAtSameTime) << c.now << " + " << c.duration;
    EXPECT_EQ(isExpired(e, c.now + 100.0f), c.expiredMuchLater) << c.now << " + " << c.duration;
  }
}

}  // namespace
}  // namespace hw

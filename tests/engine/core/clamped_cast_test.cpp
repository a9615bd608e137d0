/*
 * Holds the clamped conversions from floating point to a table of inputs and expected integers,
 * covering fractions, the edges of the 32-bit range, huge values, infinities and NaN. Each row is
 * converted to three integer types, and its float form must convert like the same value held as a
 * double.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/clamped_cast.h"

namespace {

TEST(ClampedCast, TruncatesTowardZeroAndHoldsEveryFloatToTheTargetRange) {
  using L32 = std::numeric_limits<int32_t>;
  using L64 = std::numeric_limits<int64_t>;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    double in;
    int32_t out32;
    int64_t out64;
    uint32_t outU;
  };
  const Row rows[] = {
      {12.7, 12, 12, 12},
      {-12.7, -12, -12, 0},
      {-0.5, 0, 0, 0},
      {2147483647.0, L32::max(), 2147483647, 2147483647u},
      {2147483648.0, L32::max(), 2147483648LL, 2147483648u},
      {-2147483649.0, L32::min(), -2147483649LL, 0},
      {1e30, L32::max(), L64::max(), std::numeric_limits<uint32_t>::max()},
      {-1e30, L32::min(), L64::min(), 0},
      {inf, L32::max(), L64::max(), std::numeric_limits<uint32_t>::max()},
      {-inf, L32::min(), L64::min(), 0},
      {nan, 0, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(engine::clampedTrunc<int32_t>(r.in), r.out32) << r.in;
    EXPECT_EQ(engine::clampedTrunc<int64_t>(r.in), r.out64) << r.in;
    EXPECT_EQ(engine::clampedTrunc<uint32_t>(r.in), r.outU) << r.in;
    // Narrowing may change the value: 2147483647.0 becomes 2147483648 as a float, just past the
    // int32_t range. Comparing against the double of f, not r.in, keeps that rounding out of the
    // result.
    const float f = static_cast<float>(r.in);
    EXPECT_EQ(engine::clampedTrunc<int32_t>(f), engine::clampedTrunc<int32_t>(static_cast<double>(f))) << r.in;
  }
  EXPECT_EQ(engine::clampedRound<int>(2.5), 2);  // halves to the even neighbour
  EXPECT_EQ(engine::clampedRound<int>(3.5), 4);
  EXPECT_EQ(engine::clampedRound<int>(1e30f), L32::max());
}

}  // namespace

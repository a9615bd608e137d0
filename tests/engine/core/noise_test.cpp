#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/core/noise.h"

namespace engine {
namespace {

TEST(PerlinNoise, StaysInUnitRangeAndIsHalfOnTheLattice) {
  float lo = 1, hi = 0;
  for (int i = -400; i <= 400; ++i)
    for (int j = -40; j <= 40; ++j) {
      const float v = perlinNoise(0.137f * static_cast<float>(i), 0.291f * static_cast<float>(j) + 1001.0f);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  // It wanders: a shake made of it moves both ways around its centre.
  EXPECT_LT(lo, 0.3f);
  EXPECT_GT(hi, 0.7f);
  for (int i = -3; i <= 3; ++i) EXPECT_FLOAT_EQ(perlinNoise(static_cast<float>(i), static_cast<float>(2 * i)), 0.5f);
}

TEST(PerlinNoise, IsContinuousAcrossCellEdges) {
  // Steps of 1e-3 change the value by a bounded amount everywhere, edges included.
  for (float x = -2.5f; x < 2.5f; x += 0.001f) {
    const float a = perlinNoise(x, 0.7f), b = perlinNoise(x + 0.001f, 0.7f);
    ASSERT_LT(std::fabs(a - b), 0.01f) << "at x=" << x;
  }
}

TEST(PerlinNoise, SameInputSameOutputAndBadInputIsNeutral) {
  EXPECT_EQ(perlinNoise(3.3f, -7.1f), perlinNoise(3.3f, -7.1f));
  // Cell centres differ from cell to cell (the gradients are picked per lattice point).
  std::set<float> centres;
  for (int i = 0; i < 16; ++i) centres.insert(perlinNoise(0.5f + static_cast<float>(i), 0.5f + static_cast<float>(3 * i)));
  EXPECT_GT(centres.size(), 3u);
  EXPECT_EQ(perlinNoise(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.5f);
  EXPECT_EQ(perlinNoise(1.0f, std::numeric_limits<float>::infinity()), 0.5f);
  const float big = perlinNoise(1.0e9f, -1.0e9f);
  EXPECT_GE(big, 0.0f);
  EXPECT_LE(big, 1.0f);
}

}  // namespace
}  // namespace engine

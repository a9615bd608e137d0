/*
 * Compares lookup tables with the keyed gradients and curves they are built from. Each sweep
 * builds a table per case, confirms that it matches its source, then reads both at the same times
 * and bounds the worst difference. The source is passed again on every table read, so a table has
 * to be paired with the gradient or curve it was built from. The last test covers how a stale
 * table is noticed and rebuilt.
 */
#include <gtest/gtest.h>

#include "engine/render/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(Gradient, InterpolatesColourAndAlphaKeysSeparately) {
  Gradient g({{{1, 0, 0}, 0}, {{0, 0, 1}, 1}}, {{1, 0}, {0, 0.5f}});
  glm::vec4 mid = g.evaluate(0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.0f);
  // Halfway through the alpha keys' own span of 0 to 0.5, whatever the colour keys' times are.
  EXPECT_FLOAT_EQ(g.evaluate(0.25f).a, 0.5f);
  EXPECT_EQ(Gradient().evaluate(0.7f), glm::vec4(1));
}

// The table against the keys it was built from, over 0..1 densely (and past both ends), for
// gradients of the shapes content has and the awkward ones: keys inside cells and on their
// edges, two keys at one time (a step), keys before 0 and after 1, one key, none, a steep ramp.
TEST(GradientTable, ReadsWhatTheKeysGiveToWithinRounding) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string name;
    Gradient g;
  };
  // Colour and alpha keys sit at different times in several cases, so a cell can be broken by one
  // kind of key and not by the other.
  const std::vector<Case> cases = {
      {"none", Gradient()},
      {"two keys", Gradient::twoColors({1, 0.5f, 0, 1}, {0, 0, 1, 0})},
      {"constant", Gradient::constant({0.2f, 0.4f, 0.6f, 0.8f})},
      {"keys inside cells", Gradient({{{1, 0, 0}, 0.1f}, {{0, 1, 0}, 0.47f}, {{0, 0, 1}, 0.93f}},
                                     {{0, 0.03f}, {1, 0.2f}, {1, 0.8f}, {0, 0.97f}})},
      {"keys on cell edges", Gradient({{{1, 1, 1}, 0.25f}, {{0, 0, 0}, 0.5f}}, {{1, 0.0625f}, {0, 0.75f}})},
      {"a step", Gradient({{{1, 0, 0}, 0}, {{1, 0, 0}, 0.5f}, {{0, 0, 1}, 0.5f}, {{0, 0, 1}, 1}},
                          {{1, 0}, {1, 0.375f}, {0, 0.375f}})},
      {"keys past both ends", Gradient({{{0, 1, 0}, -0.5f}, {{1, 0, 1}, 1.5f}}, {{0, -1}, {1, 2}})},
      {"one key each", Gradient({{{0.3f, 0.6f, 0.9f}, 0.6f}}, {{0.5f, 0.2f}})},
      {"steep ramp", Gradient({{{0, 0, 0}, 0.5f}, {{1, 1, 1}, 0.501f}}, {{0, 0.9f}, {1, 0.9001f}})},
      {"a key at infinity", Gradient({{{1, 0, 0}, 0}, {{0, 1, 0}, inf}}, {{1, 0}})},
  };
  float largest = 0;
  for (const Case& c : cases) {
    GradientTable table(c.g);
    ASSERT_TRUE(table.current(c.g)) << c.name;
    float worst = 0;
    // Times run from -0.01 to 1.01 in steps of 0.0001, so the steep colour ramp, 0.001 wide, gets
    // about ten samples.
    for (int i = -100; i <= 10100; ++i) {
      const float t = float(i) / 10000.0f;
      const glm::vec4 want = c.g.evaluate(t), got = table.evaluate(c.g, t);
      for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(want[k] - got[k]));
    }
    EXPECT_LT(worst, 1e-5f) << c.name;
    // The bound is checked per case so a failure names its gradient; the maximum over the cases
    // goes into the test report.
    largest = std::max(largest, worst);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", double(largest));
  RecordProperty("largest_difference", text);
}

// The same for float curves (Hermite pieces): flat, straight, eased, steep tangents, keys inside
// cells, a step, keys past both ends, one key, none.
TEST(CurveTable, ReadsWhatTheKeysGiveToWithinRounding) {
  struct Case {
    std::string name;
    Curve c;
  };
  const std::vector<Case> cases = {
      {"none", Curve()},
      {"constant", Curve::constant(0.7f)},
      {"straight", Curve::linear(0, 1, 1, 0.2f)},
      {"eased", Curve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}})},
      {"steep tangents", Curve({{0.1f, 0, 0, 40}, {0.33f, 2, -25, 12}, {0.9f, -1, 3, 0}})},
      {"a step", Curve({{0, 1, 0, 0}, {0.5f, 1, 0, 0}, {0.5f, 3, 0, 0}, {1, 3, 0, 0}})},
      {"keys past both ends", Curve({{-1, 0, 0, 2}, {2, 5, 1, 0}})},
      {"one key", Curve({{0.4f, 2.5f, 1, 1}})},
  };
  float largest = 0;
  for (const Case& c : cases) {
    CurveTable table(c.c);
    ASSERT_TRUE(table.current(c.c)) << c.name;
    float worst = 0;
    for (int i = -100; i <= 10100; ++i) {
      const float t = float(i) / 10000.0f;
      const float want = c.c.evaluate(t);
      // The error is relative for values beyond 1 and absolute below, which avoids dividing by a
      // value near zero: where the curve reads 5, a difference of 0.00004 counts as 0.000008 and
      // passes.
      worst = std::max(worst, std::abs(want - table.evaluate(c.c, t)) / std::max(1.0f, std::abs(want)));
    }
    EXPECT_LT(worst, 1e-5f) << c.name;
    largest = std::max(largest, worst);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", double(largest));
  RecordProperty("largest_relative_difference", text);
  // Index 2 is the straight case, so this line depends on the order of the list above; the curve
  // compared next differs from it in the last argument alone, 0.25 against 0.2.
  CurveTable table(cases[2].c);
  EXPECT_FALSE(table.current(Curve::linear(0, 1, 1, 0.25f)));
}

TEST(GradientTable, TellsWhenTheGradientItWasBuiltFromChanged) {
  const Gradient a = Gradient::twoColors({1, 0, 0, 1}, {0, 0, 1, 1});
  GradientTable table(a);
  // A separately made gradient with equal keys counts as current: the keys decide, not which
  // object holds them.
  EXPECT_TRUE(table.current(Gradient::twoColors({1, 0, 0, 1}, {0, 0, 1, 1})));
  EXPECT_FALSE(table.current(Gradient::twoColors({1, 0, 0, 1}, {0, 0, 1, 0.5f})));  // an alpha
  EXPECT_FALSE(table.current(Gradient({{{1, 0, 0}, 0}}, {{1, 0}, {1, 1}})));        // a key fewer
  const Gradient b({{{0, 1, 0}, 0}, {{0, 1, 0}, 0.3f}, {{1, 1, 1}, 1}}, {});
  // Building again replaces what the table held for the first gradient.
  table.build(b);
  EXPECT_TRUE(table.current(b));
  // 0.65 lies midway between the keys at 0.3 and 1, so red is about 0.5.
  EXPECT_FLOAT_EQ(table.evaluate(b, 0.65f).r, b.evaluate(0.65f).r);
  EXPECT_EQ(table.evaluate(b, 0.9f).a, 1.0f);  // no alpha keys: opaque
}

}  // namespace
}  // namespace engine

/*
 * Checks keyed curves and colour gradients at points worked out by hand: between keys, past the
 * ends and with no keys.
 */
#include <gtest/gtest.h>

#include "engine/render/curve.h"

namespace engine {
namespace {

TEST(Curve, LinearAndEaseInOutPassThroughTheirKeysAndClampOutside) {
  Curve lin = Curve::linear(0, 0, 1, 1);
  Curve ease = Curve::easeInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(lin.evaluate(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(lin.evaluate(2), 1);
  EXPECT_FLOAT_EQ(lin.evaluate(-1), 0);
  EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
  EXPECT_NEAR(ease.evaluate(0.25f), 0.15625f, 1e-5f);  // 3s^2 - 2s^3
  EXPECT_FLOAT_EQ(Curve().evaluate(0.3f), 0);
}

TEST(Gradient, InterpolatesColourAndAlphaKeysSeparately) {
  Gradient g({{{1, 0, 0}, 0}, {{0, 0, 1}, 1}}, {{1, 0}, {0, 0.5f}});
  glm::vec4 mid = g.evaluate(0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  // Alpha reaches 0 at its own last key, 0.5; timed by the colour keys' 0..1 span it would still
  // be 0.5 here.
  EXPECT_FLOAT_EQ(mid.a, 0.0f);
  EXPECT_FLOAT_EQ(g.evaluate(0.25f).a, 0.5f);
  EXPECT_EQ(Gradient().evaluate(0.7f), glm::vec4(1));
}

}  // namespace
}  // namespace engine

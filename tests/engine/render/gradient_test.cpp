#include <gtest/gtest.h>

#include "engine/render/gradient.h"

namespace engine {
namespace {

TEST(Gradient, InterpolatesColourAndAlphaKeysSeparately) {
  Gradient g({{{1, 0, 0}, 0}, {{0, 0, 1}, 1}}, {{1, 0}, {0, 0.5f}});
  glm::vec4 mid = g.evaluate(0.5f);
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.0f);
  EXPECT_FLOAT_EQ(g.evaluate(0.25f).a, 0.5f);
  EXPECT_EQ(Gradient().evaluate(0.7f), glm::vec4(1));
}

}  // namespace
}  // namespace engine

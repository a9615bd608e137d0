#include <gtest/gtest.h>

#include "engine/render/draw2d.h"

namespace engine {
namespace {

TEST(DrawList2D, ConsecutiveQuadsShareABatchUntilTextureOrClipChanges) {
  DrawList2D list;
  auto tex = std::make_shared<Texture>();
  list.quad({0, 0, 10, 10}, glm::vec4(1));
  list.quad({20, 0, 10, 10}, glm::vec4(1));
  list.quad({40, 0, 10, 10}, glm::vec4(1), tex);
  list.pushClip({0, 0, 100, 100});
  list.quad({0, 0, 10, 10}, glm::vec4(1), tex);
  list.popClip();
  list.quad({0, 0, 10, 10}, glm::vec4(1), tex);
  ASSERT_EQ(list.batches().size(), 4u);
  EXPECT_EQ(list.batches()[0].indexCount, 12u);
  EXPECT_EQ(list.batches()[1].texture, tex);
  EXPECT_TRUE(list.batches()[2].clipped);
  EXPECT_FALSE(list.batches()[3].clipped);
  EXPECT_EQ(list.vertices().size(), 20u);
}

TEST(DrawList2D, NestedClipsIntersectAndQuadsOutsideAreDropped) {
  DrawList2D list;
  list.pushClip({0, 0, 100, 100});
  list.pushClip({50, 50, 100, 100});
  list.quad({0, 0, 40, 40}, glm::vec4(1));  // outside the intersection (50..100)
  list.quad({60, 60, 10, 10}, glm::vec4(1));
  ASSERT_EQ(list.batches().size(), 1u);
  EXPECT_EQ(list.batches()[0].clip, glm::vec4(50, 50, 50, 50));
  EXPECT_EQ(list.batches()[0].indexCount, 6u);
  list.popClip();
  list.popClip();
  list.popClip();  // one too many is harmless
  list.clear();
  EXPECT_TRUE(list.empty());
}

TEST(DrawList2D, AQuadWithNoAlphaAtAnyCornerIsDroppedAndOneVisibleCornerKeepsIt) {
  struct Case {
    float alphas[4];
    bool kept;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, false},     // a see-through panel that only catches touches
      {{-1, 0, 0, 0}, false},    // faded below nothing
      {{0, 0, 0, 0.01f}, true},  // a fade's first step shows at one corner
      {{1, 1, 1, 1}, true},
  };
  for (const Case& c : cases) {
    DrawList2D list;
    std::array<Vertex2D, 4> q{};
    const glm::vec2 at[4] = {{0, 0}, {1280, 0}, {1280, 720}, {0, 720}};
    for (int i = 0; i < 4; ++i) q[i] = {at[i], {0, 0}, glm::vec4(1, 1, 1, c.alphas[i])};
    list.quad(q);
    list.quad({0, 0, 10, 10}, glm::vec4(1));  // the next quad is kept either way
    EXPECT_EQ(list.vertices().size(), c.kept ? 8u : 4u) << c.alphas[0] << " " << c.alphas[3];
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].indexCount, c.kept ? 12u : 6u);
  }
}

TEST(DrawList2D, AQuadEntirelyOutsideTheViewIsDroppedWithoutClippingTheRest) {
  // A 100 x 50 view. A quad that only touches an edge from outside covers no pixel centre.
  struct Case {
    glm::vec4 rect;
    bool kept;
  };
  const Case cases[] = {
      {{10, 10, 20, 20}, true},      // inside
      {{-15, 10, 20, 20}, true},     // straddles the left edge
      {{90, 40, 30, 30}, true},      // straddles the top right corner
      {{-100, -100, 300, 300}, true},  // covers all of it
      {{-20, 10, 20, 20}, false},    // ends at the left edge
      {{100, 10, 20, 20}, false},    // starts at the right edge
      {{10, -30, 20, 30}, false},    // below
      {{10, 50, 20, 20}, false},     // above
      {{-1380, 0, 1280, 720}, false},  // a page parked left of the screen
      {{-20, -20, 20.5f, 20.5f}, true},  // reaches half a pixel in
  };
  for (const Case& c : cases) {
    DrawList2D list;
    list.setView({0, 0, 100, 50});
    list.quad(c.rect, glm::vec4(1));
    EXPECT_EQ(list.vertices().size(), c.kept ? 4u : 0u) << c.rect.x << " " << c.rect.y;
    if (c.kept) {
      EXPECT_FALSE(list.batches()[0].clipped);
    }
  }
  // The same test for a turned quad, by its corners' bounds.
  DrawList2D list;
  list.setView({0, 0, 100, 50});
  std::array<Vertex2D, 4> turned{};
  const glm::vec2 out[4] = {{-10, 60}, {0, 55}, {-10, 50}, {-20, 55}};
  for (int i = 0; i < 4; ++i) turned[i] = {out[i], {0, 0}, glm::vec4(1)};
  list.quad(turned);
  EXPECT_TRUE(list.empty());
  turned[1].position = {5, 55};  // one corner inside the view's width, still above it
  list.quad(turned);
  EXPECT_TRUE(list.empty());
  turned[1].position = {5, 45};  // now inside
  list.quad(turned);
  EXPECT_EQ(list.vertices().size(), 4u);
}

TEST(DrawList2D, QuadsDroppedOffTheViewLeaveTheirNeighboursInOneBatch) {
  DrawList2D list;
  list.setView({0, 0, 100, 100});
  auto tex = std::make_shared<Texture>();
  list.quad({0, 0, 10, 10}, glm::vec4(1));
  list.quad({200, 0, 10, 10}, glm::vec4(1), tex);  // off the view: no batch of its own
  list.quad({20, 0, 10, 10}, glm::vec4(1));
  ASSERT_EQ(list.batches().size(), 1u);
  EXPECT_EQ(list.batches()[0].indexCount, 12u);
  // The view outlives the frame's clear; clearView lets everything in again.
  list.clear();
  list.quad({200, 0, 10, 10}, glm::vec4(1));
  EXPECT_TRUE(list.empty());
  list.clearView();
  list.quad({200, 0, 10, 10}, glm::vec4(1));
  EXPECT_EQ(list.vertices().size(), 4u);
  // Within a clip, both the clip and the view drop.
  list.clear();
  list.setView({0, 0, 100, 100});
  list.pushClip({-50, 0, 200, 100});
  list.quad({-30, 0, 10, 10}, glm::vec4(1));  // inside the clip, off the view
  list.quad({120, 0, 10, 10}, glm::vec4(1));  // inside the clip, off the view
  list.quad({10, 0, 10, 10}, glm::vec4(1));
  ASSERT_EQ(list.batches().size(), 1u);
  EXPECT_TRUE(list.batches()[0].clipped);
  EXPECT_EQ(list.batches()[0].indexCount, 6u);
}

TEST(Effect2D, GreysByLuminanceAndScalesBrightnessKeepingAlpha) {
  struct Case {
    Effect2D effect;
    glm::vec4 in, want;
  };
  const glm::vec4 red(1, 0, 0, 0.5f);
  const float y = 0.299f;  // the luminance of pure red
  const Case cases[] = {
      {{}, red, red},                                                    // identity
      {{1, 1}, red, {y, y, y, 0.5f}},                                    // fully grey
      {{0.9f, 1}, red, {1 + (y - 1) * 0.9f, y * 0.9f, y * 0.9f, 0.5f}},  // a locked card's level
      {{0, 0.5f}, {0.8f, 0.4f, 0.2f, 1}, {0.4f, 0.2f, 0.1f, 1}},         // brightness only
      {{3, 1}, red, {y, y, y, 0.5f}},                                    // the level is clamped to 1
      {{-1, 1}, red, red},                                               // and to 0
      {{1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},                              // white stays white
  };
  for (const Case& c : cases) {
    const glm::vec4 got = c.effect.apply(c.in);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(got[i], c.want[i], 1e-5f) << "grey " << c.effect.grayscale << " bright " << c.effect.brightness;
  }
  EXPECT_TRUE(Effect2D{}.identity());
  EXPECT_FALSE((Effect2D{0, 0.5f}).identity());
}

TEST(DrawList2D, AnEffectChangeStartsABatchAndTheSameEffectJoinsIt) {
  DrawList2D list;
  const Effect2D grey{0.9f, 1};
  list.quad({0, 0, 10, 10}, glm::vec4(1));
  list.quad({10, 0, 10, 10}, glm::vec4(1), nullptr, {0, 0, 1, 1}, grey);
  list.quad({20, 0, 10, 10}, glm::vec4(1), nullptr, {0, 0, 1, 1}, grey);
  list.quad({30, 0, 10, 10}, glm::vec4(1), nullptr, {0, 0, 1, 1}, {0.5f, 1});
  list.quad({40, 0, 10, 10}, glm::vec4(1));
  ASSERT_EQ(list.batches().size(), 4u);
  EXPECT_TRUE(list.batches()[0].effect.identity());
  EXPECT_EQ(list.batches()[1].effect, grey);
  EXPECT_EQ(list.batches()[1].indexCount, 12u);
  EXPECT_FLOAT_EQ(list.batches()[2].effect.grayscale, 0.5f);
  EXPECT_TRUE(list.batches()[3].effect.identity());
}

}  // namespace
}  // namespace engine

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

}  // namespace
}  // namespace engine

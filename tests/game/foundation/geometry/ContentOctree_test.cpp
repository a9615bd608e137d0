/*
 * Checks how an octree shares out its items while it is being constructed. A node that contains
 * more items than the content limit splits into eight children until the depth limit is reached,
 * and the items end up in the leaves. The iVector2 given to the root holds the depth limit first
 * and the content limit second. PointItem supplies the containment test, and the tests walk the
 * children to see where items landed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/foundation/geometry/ContentOctree.h"

namespace hw {
namespace {

// A point item inside a cube when within it on every axis (boundary included).
struct PointItem : OctreeContent {
  explicit PointItem(glm::vec3 p) : p(p) {}
  // Both sides are inclusive, so a point on a face shared by two cubes belongs to both.
  bool isContained_in_AACube(glm::vec3 c, float h) const override {
    return std::abs(p.x - c.x) <= h && std::abs(p.y - c.y) <= h && std::abs(p.z - c.z) <= h;
  }
  glm::vec3 p;
};

ContentOctree::Items points(std::initializer_list<glm::vec3> ps) {
  ContentOctree::Items items;
  for (glm::vec3 p : ps) items.push_back(std::make_shared<PointItem>(p));
  return items;
}

// storedContent() has no value on a split node and also on a leaf that keeps nothing; both count
// as 0 here.
size_t kept(const ContentOctree& n) { return n.storedContent() ? n.storedContent()->size() : 0; }

TEST(ContentOctree, FiveItemsInFiveOctantsSplitTheRootOnce) {
  const auto items = points({{-5, -5, -5}, {5, -5, -5}, {-5, -5, 5}, {5, 5, 5}, {-5, 5, -5}});
  ContentOctree root(nullptr, nullptr, {0, 0, 0}, 10, iVector2(3, 2), &items);
  ASSERT_FALSE(root.isLeaf());
  EXPECT_FALSE(root.storedContent().has_value());
  EXPECT_EQ(root.maxDepth(), 3.0f);
  EXPECT_EQ(root.maxContents(), 2.0f);
  size_t total = 0;
  for (const auto& child : *root.children()) {
    EXPECT_TRUE(child->isLeaf());
    EXPECT_LE(kept(*child), 1u);
    EXPECT_EQ(child->myDepth(), 1);
    EXPECT_EQ(child->parent(), &root);
    EXPECT_EQ(child->maxDepth(), 3.0f);  // read from the root
    total += kept(*child);
  }
  EXPECT_EQ(total, 5u);
}

TEST(ContentOctree, ChildOrderFollowsTheBitsXThenZThenY) {
  const auto items = points({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  ContentOctree root(nullptr, nullptr, {0, 0, 0}, 4, iVector2(1, 2), &items);
  ASSERT_FALSE(root.isLeaf());
  // Bit 0 of the index picks the side on x, bit 1 on z and bit 2 on y. Index 5 is binary 101, so x
  // and y are positive and z is negative: (2, 2, -2).
  const glm::vec3 expected[8] = {{-2, -2, -2}, {2, -2, -2}, {-2, -2, 2}, {2, -2, 2},
                                 {-2, 2, -2},  {2, 2, -2},  {-2, 2, 2},  {2, 2, 2}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ((*root.children())[i]->center(), expected[i]) << i;
    EXPECT_EQ((*root.children())[i]->halfDimention(), 2.0f);
  }
  EXPECT_EQ(kept(*(*root.children())[7]), 3u);  // depth limit 1 reached: no further split
}

TEST(ContentOctree, ItemsAtOnePointSplitDownToTheDepthLimit) {
  const glm::vec3 p(3.3f, -2.2f, 1.1f);
  const auto items = points({p, p, p, p, p});
  ContentOctree root(nullptr, nullptr, {0, 0, 0}, 10, iVector2(3, 2), &items);
  const ContentOctree* node = &root;
  while (!node->isLeaf()) {
    const ContentOctree* next = nullptr;
    // Split nodes store nothing themselves, so the path must also follow children that are not
    // leaves. The point lies on no splitting plane, so one child per level qualifies.
    for (const auto& c : *node->children())
      if (kept(*c) > 0 || !c->isLeaf()) next = c.get();
    ASSERT_NE(next, nullptr);
    node = next;
  }
  EXPECT_EQ(node->myDepth(), 3);
  EXPECT_EQ(kept(*node), 5u);
}

TEST(ContentOctree, ExactlyTheContentLimitDoesNotSplit) {
  const auto items = points({{1, 1, 1}, {-1, -1, -1}});
  // Splitting takes more items than the limit; two against a limit of 2 stay in the root.
  ContentOctree root(nullptr, nullptr, {0, 0, 0}, 10, iVector2(3, 2), &items);
  EXPECT_TRUE(root.isLeaf());
  EXPECT_EQ(kept(root), 2u);
}

TEST(ContentOctree, ItemsOutsideTheRootAndMissingCandidatesAreNotKept) {
  const auto outside = points({{50, 0, 0}, {0, -50, 0}, {0, 0, 11}});
  // With a content limit of 0, a single contained item would force a split, so a leaf shows that
  // none was accepted, not even the one at z = 11 just past the half size of 10.
  ContentOctree a(nullptr, nullptr, {0, 0, 0}, 10, iVector2(3, 0), &outside);
  EXPECT_TRUE(a.isLeaf());
  EXPECT_FALSE(a.storedContent().has_value());
  ContentOctree b(nullptr, nullptr, {0, 0, 0}, 10, iVector2(3, 0), nullptr);
  EXPECT_TRUE(b.isLeaf());
  EXPECT_FALSE(b.storedContent().has_value());
}

TEST(ContentOctree, ItemOnAChildBoundaryIsKeptByEveryChildContainingIt) {
  const auto items = points({{0, 0, 0}, {0, 0, 0}});
  ContentOctree root(nullptr, nullptr, {0, 0, 0}, 10, iVector2(1, 1), &items);
  ASSERT_FALSE(root.isLeaf());
  // The root's centre is a corner of all eight children, so two items are kept sixteen times;
  // summing over leaves can exceed the item count.
  for (const auto& c : *root.children()) EXPECT_EQ(kept(*c), 2u);
}

}  // namespace
}  // namespace hw

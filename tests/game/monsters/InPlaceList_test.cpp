// The short in-place list: the order of insertion survives pushes beyond the in-place room and
// removals on either side of it.
#include <gtest/gtest.h>

#include <vector>

#include "game/monsters/abilities/InPlaceList.h"

namespace hw::test {
namespace {

std::vector<int> contents(const InPlaceList<int, 3>& l) {
  std::vector<int> out;
  l.forEach([&](int v) { out.push_back(v); });
  return out;
}

TEST(InPlaceList, KeepsInsertionOrderThroughPushesAndRemovalsAcrossItsRoom) {
  struct Case {
    std::vector<int> pushed;
    std::vector<int> erased;
    std::vector<int> left;
  };
  const Case cases[] = {
      {{}, {}, {}},
      {{1, 2}, {}, {1, 2}},
      {{1, 2, 3}, {2}, {1, 3}},
      {{1, 2, 3, 4, 5}, {}, {1, 2, 3, 4, 5}},
      {{1, 2, 3, 4, 5}, {1}, {2, 3, 4, 5}},            // an in-place one: the others move up
      {{1, 2, 3, 4, 5}, {4}, {1, 2, 3, 5}},            // one beside
      {{1, 2, 3, 4, 5}, {5, 1, 3}, {2, 4}},            // back within the room
      {{1, 2, 1, 4, 1}, {1}, {2, 4}},                  // every equal one
      {{1, 2, 3, 4, 5}, {9}, {1, 2, 3, 4, 5}},         // none equal
      {{1, 2, 3, 4, 5, 6, 7}, {2, 6}, {1, 3, 4, 5, 7}},
  };
  for (const Case& c : cases) {
    InPlaceList<int, 3> l;
    for (int v : c.pushed) l.push_back(v);
    EXPECT_EQ(l.size(), c.pushed.size());
    for (int v : c.erased) l.erase(v);
    EXPECT_EQ(contents(l), c.left) << c.pushed.size() << " pushed";
    ASSERT_EQ(l.size(), c.left.size());
    for (size_t i = 0; i < c.left.size(); ++i) {
      EXPECT_EQ(l[i], c.left[i]);
      EXPECT_TRUE(l.contains(c.left[i]));
    }
    for (int v : c.erased) EXPECT_FALSE(l.contains(v));
    l.push_back(42);
    EXPECT_EQ(l[l.size() - 1], 42) << "a push after removals goes last";
    l.clear();
    EXPECT_TRUE(l.empty());
    EXPECT_TRUE(contents(l).empty());
  }
}

}  // namespace
}  // namespace hw::test

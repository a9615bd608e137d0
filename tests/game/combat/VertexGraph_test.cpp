/*
 * Checks a curve made of points kept sorted by x, which is read by linear interpolation. Tests
 * build a graph through Insert, so even the setup passes through the ordering code, then edit it
 * and look at the points or the value read. Every real edit or assignment also has to change a
 * revision number, by which a holder can tell that the graph has changed.
 */
#include "game/combat/VertexGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace hw {
namespace {

VertexGraph graphOf(std::initializer_list<glm::vec2> pts) {
  VertexGraph g;
  for (const glm::vec2& p : pts) g.Insert(p);
  return g;
}

std::vector<float> xs(const VertexGraph& g) {
  std::vector<float> out;
  for (const glm::vec2& c : g.coords()) out.push_back(c.x);
  return out;
}

TEST(VertexGraph, ReadsInterpolateAndHoldTheEndValues) {
  const VertexGraph g = graphOf({{0, 0}, {10, 100}});
  struct Case {
    // Between the points 0 and 10 the value follows the line, so 2.5 gives 25. Outside them the
    // nearest end value holds: -3 gives 0 and 20 gives 100.
    float x, expected;
  } cases[] = {{5, 50}, {-3, 0}, {20, 100}, {10, 100}, {0, 0}, {2.5f, 25}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(g.getValueFor(c.x), c.expected) << "x = " << c.x;
}

TEST(VertexGraph, SinglePointGivesItsValueEverywhereAndEmptyGivesZero) {
  const VertexGraph one = graphOf({{4, 7}});
  for (float x : {-100.0f, 4.0f, 5.0f, 1e6f}) EXPECT_FLOAT_EQ(one.getValueFor(x), 7.0f);
  EXPECT_FLOAT_EQ(VertexGraph().getValueFor(3.0f), 0.0f);
}

TEST(VertexGraph, NthEntryForcesIntoRangeOnlyWhenAsked) {
  const VertexGraph g = graphOf({{0, 1}, {1, 2}, {2, 3}});
  // Forcing works only at the upper end: 5 becomes the last index, but -1 still gives a zero
  // point.
  EXPECT_EQ(g.get_Nth_entry(5, true), glm::vec2(2, 3));
  EXPECT_EQ(g.get_Nth_entry(5, false), glm::vec2(0, 0));
  EXPECT_EQ(g.get_Nth_entry(-1, true), glm::vec2(0, 0));
  EXPECT_EQ(g.get_Nth_entry(1, false), glm::vec2(1, 2));
  EXPECT_EQ(VertexGraph().get_Nth_entry(0, true), glm::vec2(0, 0));
}

TEST(VertexGraph, RemoveClosestRemovesTheNearestPointInX) {
  struct Case {
    float x;
    float remaining;
  } cases[] = {{5, 10}, {6, 0}, {-4, 10}, {12, 0}, {0, 10}, {10, 0}};
  for (const Case& c : cases) {
    VertexGraph g = graphOf({{0, 0}, {10, 1}});
    g.RemoveClosest_toX(c.x);
    ASSERT_EQ(g.count(), 1u) << "x = " << c.x;
    EXPECT_FLOAT_EQ(g.coords()[0].x, c.remaining) << "x = " << c.x;
  }
  VertexGraph one = graphOf({{3, 3}});
  one.RemoveClosest_toX(1000);
  EXPECT_TRUE(one.empty());
  VertexGraph none;
  none.RemoveClosest_toX(1);
  EXPECT_TRUE(none.empty());
}

TEST(VertexGraph, InsertKeepsOrderAndPutsEqualXBeforeTheExistingPoint) {
  VertexGraph g = graphOf({{0, 0}, {10, 1}});
  g.Insert({5, 1});
  EXPECT_EQ(xs(g), (std::vector<float>{0, 5, 10}));
  g.Insert({10, 3});
  ASSERT_EQ(g.count(), 4u);
  EXPECT_EQ(g.coords()[2], glm::vec2(10, 3));
  EXPECT_EQ(g.coords()[3], glm::vec2(10, 1));
  g.Insert({20, 0});
  EXPECT_EQ(g.coords().back(), glm::vec2(20, 0));
}

TEST(VertexGraph, UpdateCoordReinsertsInOrderAndIgnoresBadIndices) {
  VertexGraph g = graphOf({{0, 0}, {10, 1}});
  // Moving the first point to x = 20 carries it past the one at 10, so its index changes from 0 to
  // 1.
  g.UpdateCoord_onIndex({20, 1}, 0);
  EXPECT_EQ(xs(g), (std::vector<float>{10, 20}));
  g.UpdateCoord_onIndex({5, 5}, 2);
  g.UpdateCoord_onIndex({5, 5}, -1);
  EXPECT_EQ(xs(g), (std::vector<float>{10, 20}));
}

TEST(VertexGraph, ClampsKeepOrder) {
  VertexGraph g = graphOf({{-5, -1}, {3, 0.5f}, {9, 4}});
  g.Clamp_x_Args(0, 5);
  EXPECT_EQ(xs(g), (std::vector<float>{0, 3, 5}));
  g.ClampValues(0, 1);
  EXPECT_FLOAT_EQ(g.coords()[0].y, 0);
  EXPECT_FLOAT_EQ(g.coords()[2].y, 1);
}

TEST(VertexGraph, EveryEditAndAssignmentMovesTheRevision) {
  VertexGraph g;
  unsigned last = g.revision();
  // Each call also takes the present revision as the new base, so it answers for the edits since
  // the previous call and must run once after each step.
  auto moved = [&] {
    const bool m = g.revision() != last;
    last = g.revision();
    return m;
  };
  g.Insert({0, 0});
  EXPECT_TRUE(moved());
  g.Insert({2, 4});
  EXPECT_TRUE(moved());
  g.UpdateCoord_onIndex({2, 6}, 1);
  EXPECT_TRUE(moved());
  g.ClampValues(0, 5);
  EXPECT_TRUE(moved());
  g.Clamp_x_Args(0, 1);
  EXPECT_TRUE(moved());
  g.RemoveClosest_toX(1);
  EXPECT_TRUE(moved());
  VertexGraph other;  // revision 0, as g once had
  g = other;
  EXPECT_TRUE(moved());
  // Both sides are empty here, yet the revision must still move. Had the assignments copied the
  // source's number, this one would put 0 over 0 and go unnoticed.
  g = VertexGraph();
  EXPECT_TRUE(moved());
  EXPECT_FLOAT_EQ(g.getValueFor(1), 0);
  g.UpdateCoord_onIndex({1, 1}, 5);  // out of range: nothing changes
  EXPECT_FALSE(moved());
}

}  // namespace
}  // namespace hw

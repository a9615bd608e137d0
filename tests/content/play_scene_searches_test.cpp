// The play scenes' navigation graphs searched by the graph's own path search and by Detour's:
// over many thousands of random queries (random nodes and points, walkers' and random tag masks,
// before and after retagging regions of the ground) both give the same corridor node for node,
// and both reach the goal or both stop at the same node nearest to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "apps/common/register_game_types.h"
#include "engine/content/scene_manager.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "game/combat/NavTagMasks.h"

namespace {

using engine::navigation::NavGraph;
using engine::navigation::NavNode;
using engine::navigation::NavRegion;
using engine::navigation::NearestPoint;

class PlaySceneSearches : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    hw::registerGameTypes();
    ASSERT_NE(scenes.loadScene(GetParam()), nullptr);
    world.step(1.0 / 60);  // the declared graph is built in the late phase
    ASSERT_TRUE(nav.hasActiveGraph());
    graph = nav.graph(0);
    ASSERT_NE(graph, nullptr);
    triangles = graph->debugMesh().triangles;
    ASSERT_GE(triangles.size(), 3u);
    for (const glm::vec3& p : triangles) {
      low = glm::min(low, p);
      high = glm::max(high, p);
    }
  }

  /// A point on the ground: a random triangle of the mesh at random barycentric weights.
  glm::vec3 groundPoint() {
    std::uniform_int_distribution<size_t> pick(0, triangles.size() / 3 - 1);
    std::uniform_real_distribution<float> unit(0, 1);
    const size_t t = pick(random) * 3;
    float u = unit(random), v = unit(random);
    if (u + v > 1) {
      u = 1 - u;
      v = 1 - v;
    }
    return triangles[t] + u * (triangles[t + 1] - triangles[t]) + v * (triangles[t + 2] - triangles[t]);
  }
  /// A node and a point for one end of a query: mostly the nearest point, sometimes the point
  /// off the surface (above, below, beside), as requesters give them, and often one on the
  /// mesh's own grid (a quarter metre: where the polygons' corners and edge midpoints lie), where
  /// costs of different nodes come out equal and the open list's order of ties decides.
  bool end(int32_t nearestMask, NavNode& node, glm::vec3& point) {
    const NearestPoint n = nav.nearest(groundPoint(), engine::navigation::kAnyGraph, nearestMask);
    if (!n.found()) return false;
    node = n.node;
    point = n.point;
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_real_distribution<float> off(-1.5f, 1.5f);
    switch (kind(random)) {
      case 0:
        point += glm::vec3(off(random), off(random), off(random));
        break;
      case 1:
      case 2:
        point = nav.graph(node.graph)->centerOf(node);
        point.x = std::round(point.x * 4) / 4;
        point.z = std::round(point.z * 4) / 4;
        break;
      default:
        break;
    }
    return true;
  }

  struct Tally {
    int queries = 0, reached = 0, partial = 0, mismatches = 0;
  };
  /// `count` random queries with masks taken from `masks`; every answer compared.
  Tally compare(int count, const std::vector<int32_t>& masks) {
    Tally t;
    std::vector<NavNode> own, detour;
    std::uniform_int_distribution<size_t> pickMask(0, masks.size() - 1);
    for (int i = 0; i < count; ++i) {
      const int32_t mask = masks[pickMask(random)];
      // The ends are mostly searched among the mask's nodes (as requesters do), sometimes among
      // any (a start or goal the path's tags leave out).
      const int32_t nearestMask = i % 7 == 0 ? engine::navigation::kAnyTag : mask;
      NavNode a, b;
      glm::vec3 pa, pb;
      if (!end(nearestMask, a, pa) || !end(nearestMask, b, pb)) continue;
      if (i % 11 == 0) b = a;  // the same node at both ends
      const bool ownReached = graph->searchNodes(a, pa, b, pb, mask, own);
      const bool detourReached = graph->searchNodes(a, pa, b, pb, mask, detour, true);
      ++t.queries;
      if (detourReached) ++t.reached;
      else if (!detour.empty()) ++t.partial;
      if (ownReached != detourReached || own != detour) {
        if (++t.mismatches <= 5)
          ADD_FAILURE() << GetParam() << ": query " << i << " mask " << mask << " from (" << pa.x << ", " << pa.y
                        << ", " << pa.z << ") to (" << pb.x << ", " << pb.y << ", " << pb.z << "): own "
                        << own.size() << " nodes (" << (ownReached ? "reached" : "not reached") << "), Detour "
                        << detour.size() << " (" << (detourReached ? "reached" : "not reached") << ")";
      }
    }
    return t;
  }
  /// A random tag mask: a random set of the tags 0..4 (those the scenes use and a few besides).
  int32_t randomMask() {
    std::uniform_int_distribution<int32_t> bits(1, 31);
    return bits(random);
  }

  engine::World world;
  engine::physics::PhysicsWorld physics{world};
  engine::navigation::NavSystem nav{world};
  engine::content::SceneManager scenes{world};
  NavGraph* graph = nullptr;
  std::vector<glm::vec3> triangles;
  glm::vec3 low{1e30f}, high{-1e30f};
  std::mt19937 random{20261221};
};

std::string caseName(const ::testing::TestParamInfo<const char*>& info) {
  std::string n;
  for (const char* c = info.param; *c; ++c)
    if (*c != ' ') n += *c;
  return n;
}

TEST_P(PlaySceneSearches, TheGraphsOwnSearchGivesDetoursCorridorsForRandomQueries) {
  ASSERT_TRUE(graph->searchesOwnCopy()) << GetParam() << "'s graph is searched by Detour alone";
  std::vector<int32_t> masks = {engine::navigation::kAnyTag, hw::NavTagMasks::playerWalkable,
                                hw::NavTagMasks::monsterWalkable,
                                hw::NavTagMasks::playerWalkable | hw::NavTagMasks::monsterWalkable};
  for (int i = 0; i < 4; ++i) masks.push_back(randomMask());
  const Tally before = compare(6000, masks);
  EXPECT_EQ(before.mismatches, 0);
  // Both kinds of answer are covered: corridors that reach the goal and ones that stop short.
  EXPECT_GT(before.reached, before.queries / 4) << GetParam();
  EXPECT_GT(before.partial, 20) << GetParam();

  // Regions of the ground retagged (closed to the walkers, opened to others), as gates and
  // locked spawn areas do in play: the own copy follows the graph's tags.
  std::uniform_real_distribution<float> x(low.x, high.x), z(low.z, high.z), size(3, 25), yaw(0, 90);
  std::uniform_int_distribution<int> tag(0, 4);
  int changed = 0;
  for (int r = 0; r < 12; ++r)
    changed += graph->applyRegion(
        NavRegion::box({x(random), 0, z(random)}, {size(random), 1e4f, size(random)}, yaw(random), tag(random)));
  EXPECT_GT(changed, 0) << GetParam();
  const Tally after = compare(4000, masks);
  EXPECT_EQ(after.mismatches, 0);
  EXPECT_GT(after.partial, 20) << GetParam();
}

// Whole paths (nearest nodes, search, string pulling; flee paths too) over random requests: the
// same state, nodes and corners bit for bit as Detour's own calls give.
TEST_P(PlaySceneSearches, PathsAreDetoursCornerForCorner) {
  const std::vector<int32_t> masks = {engine::navigation::kAnyTag, hw::NavTagMasks::playerWalkable,
                                      hw::NavTagMasks::monsterWalkable,
                                      hw::NavTagMasks::playerWalkable | hw::NavTagMasks::monsterWalkable};
  std::uniform_int_distribution<size_t> pickMask(0, masks.size() - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<float> off(-2, 2), flee(1, 15);
  int succeeded = 0, mismatches = 0;
  for (int i = 0; i < 5000; ++i) {
    engine::navigation::NavPath own, detour;
    engine::navigation::PathRequest& r = own.request;
    r.start = groundPoint() + glm::vec3(off(random), off(random) * 0.25f, off(random));
    r.end = groundPoint();
    r.tagMask = r.nearestTagMask = masks[pickMask(random)];
    if (kind(random) == 0) {
      r.flee = true;
      r.fleeLength = flee(random);
    }
    detour.request = r;
    graph->computePath(own);
    graph->computePath(detour, true);
    if (detour.succeeded()) ++succeeded;
    const bool same = own.state == detour.state && own.nodes == detour.nodes &&
                      own.corners.size() == detour.corners.size() &&
                      (own.corners.empty() || std::memcmp(own.corners.data(), detour.corners.data(),
                                                          own.corners.size() * sizeof(glm::vec3)) == 0);
    if (!same && ++mismatches <= 5)
      ADD_FAILURE() << GetParam() << ": request " << i << " from (" << r.start.x << ", " << r.start.z << ") to ("
                    << r.end.x << ", " << r.end.z << "): own " << own.corners.size() << " corners, Detour "
                    << detour.corners.size();
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(succeeded, 1000) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Scenes, PlaySceneSearches,
                         ::testing::Values("Suspense Fields", "Mushroom Grove", "Immured Vault"), caseName);

}  // namespace

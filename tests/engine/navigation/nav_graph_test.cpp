#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "nav_fixture.h"

namespace engine::navigation {
namespace {

using testing::Course;

TEST(NavGraph, BuildsFromTheSceneGeometryWithHillPlatformAndTags) {
  Course c;
  ASSERT_NE(c.graph, nullptr);
  EXPECT_TRUE(c.nav.hasActiveGraph());
  EXPECT_GT(c.graph->nodeCount(), 10);

  struct Case {
    const char* where;
    glm::vec3 p;
    float height;
    int tag;
  } cases[] = {
      {"open ground", {10, 5, -20}, 0, 1}, {"hill top", {15, 10, 15}, 3, 1},   {"platform", {-20, 4, -20}, 2, 1},
      {"the gap", {0, 1, 0}, 0, 1},        {"spawn area", {-15, 1, 15}, 0, 2},
  };
  for (const Case& k : cases) {
    NearestPoint n = c.nav.nearest(k.p);
    ASSERT_TRUE(n.found()) << k.where;
    EXPECT_NEAR(n.point.x, k.p.x, 0.01f) << k.where;
    EXPECT_NEAR(n.point.z, k.p.z, 0.01f) << k.where;
    EXPECT_NEAR(n.point.y, k.height, 0.2f) << k.where;
    EXPECT_EQ(c.nav.tagOf(n.node), k.tag) << k.where;
  }
  // Nothing walkable on top of the wall (too narrow once the agent radius is kept from its edges).
  NearestPoint wall = c.nav.nearest({-10, 3.1f, 0});
  ASSERT_TRUE(wall.found());
  EXPECT_LT(wall.point.y, 0.3f);
  EXPECT_GT(std::abs(wall.point.z), 0.8f);
}

TEST(NavGraph, NearestPointHonoursTheTagMaskAndTheHint) {
  Course c;
  glm::vec3 inSpawn(-15, 0, 15);
  NearestPoint any = c.nav.nearest(inSpawn);
  NearestPoint walkable = c.nav.nearest(inSpawn, kAnyGraph, testing::kPlayerWalkable);
  ASSERT_TRUE(walkable.found());
  EXPECT_EQ(c.nav.tagOf(walkable.node), 1);
  EXPECT_NEAR(glm::distance(walkable.point, inSpawn), 4.0f, 0.3f) << "the nearest tag-1 ground is the area's edge";
  EXPECT_EQ(c.nav.nearest(inSpawn, kAnyGraph, testing::kLockedSpawner).node, any.node);

  // A hint under the point answers at once with the same node; a wrong hint is ignored.
  NearestPoint hinted = c.nav.nearest(inSpawn + glm::vec3(0.1f, 0, 0), kAnyGraph, kAnyTag, any.node);
  EXPECT_EQ(hinted.node, any.node);
  NearestPoint elsewhere = c.nav.nearest({10, 0, -20}, kAnyGraph, kAnyTag, any.node);
  EXPECT_EQ(elsewhere.node, c.nav.nearest({10, 0, -20}).node);
  // A graph mask without the graph finds nothing.
  EXPECT_FALSE(c.nav.nearest(inSpawn, 2).found());
}

// Heights read from level nodes without their detail triangles are Detour's, bit for bit: over the
// obstacle course (level ground and platform, the hill and the ramp) and over a level square high
// up, at seeded points, at each mesh triangle's corners and edge midpoints (on the nodes' borders)
// and at points pushed off their node.
TEST(NavGraph, HeightsOverLevelNodesAreDetoursBitForBit) {
  Course c;
  NavBuildInput in;
  in.triangles = {{-20, 2.5f, -20}, {-20, 2.5f, 20}, {20, 2.5f, 20}, {-20, 2.5f, -20}, {20, 2.5f, 20}, {20, 2.5f, -20}};
  NavBuildSettings settings;
  settings.defaultTag = 1;
  settings.edgeMaxLength = 24;
  std::string error;
  std::unique_ptr<NavGraph> built = NavGraph::build(in, settings, &error);
  ASSERT_NE(built, nullptr) << error;
  const NavGraph* level = built.get();
  c.nav.addGraph(std::move(built));

  for (const NavGraph* g : {static_cast<const NavGraph*>(c.graph), level}) {
    std::vector<glm::vec3> points;
    engine::Random rng(11);
    for (int i = 0; i < 3000; ++i) points.push_back({rng.range(-32.0f, 32.0f), rng.range(-1.0f, 6.0f), rng.range(-32.0f, 32.0f)});
    const NavDebugMesh mesh = g->debugMesh();
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
      for (int k = 0; k < 3; ++k) {
        const glm::vec3 a = mesh.triangles[t + size_t(k)], b = mesh.triangles[t + size_t((k + 1) % 3)];
        points.push_back(a);
        points.push_back((a + b) * 0.5f);
      }
    int over = 0, compared = 0;
    for (const glm::vec3 p : points) {
      const NearestPoint n = g->nearest(p);
      if (!n.found()) continue;
      for (const glm::vec3 q : {p, n.point, p + glm::vec3(0.7f, 0, -0.3f), p + glm::vec3(-2.5f, 0, 1.5f)}) {
        float fast = -1, detour = -1;
        const bool fastOver = g->heightOver(n.node, q, &fast);
        const bool detourOver = g->heightOver(n.node, q, &detour, true);
        ASSERT_EQ(fastOver, detourOver) << q.x << " " << q.y << " " << q.z;
        if (fastOver) {
          ASSERT_EQ(std::memcmp(&fast, &detour, sizeof fast), 0) << q.x << " " << q.z << ": " << fast << " vs " << detour;
          ++over;
        }
        ++compared;
      }
    }
    EXPECT_GT(over, 1000);
    EXPECT_GT(compared - over, 100) << "points off their node were asked too";
  }
  float h = 0, elsewhere = 0;
  const NavNode node = level->nearest({1, 2.5f, 1}).node;
  EXPECT_TRUE(level->heightOver(node, {1, 7, 1}, &h));  // the point's own height does not matter
  EXPECT_TRUE(level->heightOver(node, {1.2f, -3, 0.9f}, &elsewhere));
  EXPECT_NEAR(h, 2.5f, 0.25f);  // the build rounds heights to its cells
  EXPECT_EQ(h, elsewhere);
  EXPECT_FALSE(level->heightOver(NavNode{}, {1, 2.5f, 1}, &h));
}

// Near their borders too: over big level polygons (a wide flat field, and one far from the
// origin where floats are coarse), points on and just off every polygon edge (from a metre to a
// millionth of one), at its corners and along it, asked of the nodes on both sides, answer as
// Detour does.
TEST(NavGraph, HeightsNearLevelNodeBordersAreDetoursBitForBit) {
  for (const glm::vec3 centre : {glm::vec3(0, 0, 0), glm::vec3(6000, 3, -7000)}) {
    NavBuildInput in;
    const float h = 72;
    const glm::vec3 c = centre;
    in.triangles = {c + glm::vec3(-h, 0, -h), c + glm::vec3(-h, 0, h), c + glm::vec3(h, 0, h),
                    c + glm::vec3(-h, 0, -h), c + glm::vec3(h, 0, h),  c + glm::vec3(h, 0, -h)};
    NavBuildSettings settings;
    settings.cellSize = 0.4f;
    settings.defaultTag = 1;
    settings.edgeMaxLength = 24;
    std::string error;
    std::unique_ptr<NavGraph> built = NavGraph::build(in, settings, &error);
    ASSERT_NE(built, nullptr) << error;
    World w;
    NavSystem nav(w);
    const NavGraph* g = built.get();
    ASSERT_GE(nav.addGraph(std::move(built)), 0);
    const NavDebugMesh mesh = g->debugMesh();
    int compared = 0, over = 0;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
      for (int k = 0; k < 3; ++k) {
        const glm::vec3 a = mesh.triangles[t + size_t(k)], b = mesh.triangles[t + size_t((k + 1) % 3)];
        const glm::vec3 along = b - a;
        const glm::vec3 across = glm::length(along) > 0 ? glm::normalize(glm::vec3(-along.z, 0, along.x)) : glm::vec3(1, 0, 0);
        for (const float f : {0.0f, 0.001f, 0.25f, 0.5f, 0.9f})
          for (const float off : {0.0f, 1.0f, 1e-2f, 1e-4f, 1e-6f, -1e-6f, -1e-4f, -1e-2f, -1.0f}) {
            const glm::vec3 q = a + along * f + across * off;
            for (const glm::vec3 ask : {q, q + across * 0.05f, q - across * 0.05f}) {
              const NearestPoint n = g->nearest(ask);
              if (!n.found()) continue;
              float fast = -1, detour = -1;
              const bool fastOver = g->heightOver(n.node, q, &fast);
              const bool detourOver = g->heightOver(n.node, q, &detour, true);
              ASSERT_EQ(fastOver, detourOver) << q.x << " " << q.z;
              if (fastOver) {
                ASSERT_EQ(std::memcmp(&fast, &detour, sizeof fast), 0) << q.x << " " << q.z;
                ++over;
              }
              ++compared;
            }
          }
      }
    EXPECT_GT(over, 500) << centre.x;
    EXPECT_GT(compared - over, 500) << centre.x;
  }
}

// The graph checks node references itself; it answers as Detour's own check does for every
// reference: each of its polygons, the numbers past them, other salts and tiles, zero, seeded
// 32-bit values, and another graph's index.
TEST(NavGraph, NodeChecksAnswerAsDetoursOwn) {
  Course c;
  NavBuildInput in;
  in.triangles = {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {-2, 0, -2}, {2, 0, 2}, {2, 0, -2}};
  std::string error;
  std::unique_ptr<NavGraph> small = NavGraph::build(in, NavBuildSettings{}, &error);
  ASSERT_NE(small, nullptr) << error;
  const NavGraph* one = small.get();
  c.nav.addGraph(std::move(small));
  for (const NavGraph* g : {static_cast<const NavGraph*>(c.graph), one}) {
    const NavNode some = g->nearest({0, 0, 0}).node;
    ASSERT_TRUE(g->isValid(some));
    std::vector<uint32_t> refs = {0u, 1u, some.ref, some.ref + 1, ~0u, 0x80000000u, some.ref | 0x80000000u};
    for (uint32_t bit = 0; bit < 32; ++bit) refs.push_back(some.ref ^ (1u << bit));
    // A one-tile graph numbers its polygons in the low bits of a reference, as many bits as the
    // count needs: every polygon's reference and as many past them.
    uint32_t polyMask = 1;
    while (polyMask < uint32_t(g->nodeCount())) polyMask <<= 1;
    polyMask -= 1;
    for (uint32_t i = 0; i < 2 * (polyMask + 1); ++i) refs.push_back((some.ref & ~polyMask) + i);
    Random rng(5);
    for (int i = 0; i < 2000; ++i) refs.push_back(uint32_t(rng.next()));
    int valid = 0;
    for (const uint32_t ref : refs)
      for (const int graph : {g->index(), g->index() + 1, -1}) {
        const NavNode n{graph, ref};
        ASSERT_EQ(g->isValid(n), g->isValid(n, true)) << "graph " << graph << " ref " << ref;
        valid += g->isValid(n);
      }
    EXPECT_GE(valid, g->nodeCount()) << "every polygon's reference was among them";
  }
}

TEST(NavGraph, RetaggingARegionChangesExactlyItsNodes) {
  Course c;
  NearestPoint gap = c.nav.nearest({0, 0, 0});
  NearestPoint beside = c.nav.nearest({0, 0, -3});
  int changed = c.nav.applyRegion(c.gap(3));
  EXPECT_GT(changed, 0);
  EXPECT_EQ(c.nav.tagOf(gap.node), 3);
  EXPECT_EQ(c.nav.tagOf(beside.node), 1) << "ground outside the region keeps its tag";
  EXPECT_EQ(c.nav.applyRegion(c.gap(1)), changed);
  EXPECT_EQ(c.nav.tagOf(gap.node), 1);

  LogCapture capture;
  EXPECT_EQ(c.nav.applyRegion(c.gap(31)), 0);
  EXPECT_TRUE(capture.contains("outside 0..30"));
}

// The same point asked again, between other points, answers as the graph is when asked: after a
// retag of the node under it, with tag masks that take and leave out the new tag.
TEST(NavGraph, ANearestPointAskedAgainAnswersForTheGraphAsItIsNow) {
  Course c;
  const glm::vec3 inGap(0, 0, 0), other(10, 0, -20), third(-15, 0, 15);
  const NearestPoint before = c.nav.nearest(inGap, kAnyGraph, testing::kPlayerWalkable);
  ASSERT_TRUE(before.found());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.nav.nearest(inGap, kAnyGraph, testing::kPlayerWalkable).node, before.node) << "asked again";
    c.nav.nearest(other + glm::vec3(float(i), 0, 0));
    c.nav.nearest(third, kAnyGraph, testing::kPlayerWalkable);
  }
  ASSERT_GT(c.nav.applyRegion(c.gap(0)), 0);
  const NearestPoint closed = c.nav.nearest(inGap, kAnyGraph, testing::kPlayerWalkable);
  ASSERT_TRUE(closed.found());
  EXPECT_NE(closed.node, before.node) << "the node under it no longer has tag 1";
  EXPECT_EQ(c.nav.tagOf(closed.node), 1);
  EXPECT_EQ(c.nav.nearest(inGap).node, before.node) << "any tag: the retagged node itself";
  c.nav.applyRegion(c.gap(1));
  EXPECT_EQ(c.nav.nearest(inGap, kAnyGraph, testing::kPlayerWalkable).node, before.node) << "open again";
}

TEST(NavGraph, DumpAndDebugMeshShowEveryNodeWithItsTag) {
  Course c;
  std::string dump = c.graph->dump();
  EXPECT_NE(dump.find("obstacle course"), std::string::npos);
  EXPECT_EQ(size_t(std::count(dump.begin(), dump.end(), 'f')) >= size_t(c.graph->nodeCount()), true);
  EXPECT_NE(dump.find("# tag 2\n"), std::string::npos);
  NavDebugMesh mesh = c.graph->debugMesh();
  EXPECT_EQ(mesh.triangles.size(), mesh.triangleTags.size() * 3);
  EXPECT_NE(std::find(mesh.triangleTags.begin(), mesh.triangleTags.end(), 2), mesh.triangleTags.end());
}

TEST(NavGraph, ABuildWithoutGeometryFailsWithAReason) {
  std::string error;
  EXPECT_EQ(NavGraph::build({}, {}, &error), nullptr);
  EXPECT_NE(error.find("no input triangles"), std::string::npos);
  NavBuildInput nan;
  nan.triangles = {{0, 0, 0}, {NAN, 0, 1}, {1, 0, 0}};
  EXPECT_EQ(NavGraph::build(nan, {}, &error), nullptr);
  EXPECT_NE(error.find("not finite"), std::string::npos);

  World w;
  NavSystem nav(w);
  LogCapture capture;
  EXPECT_EQ(nav.buildFromWorld({}), -1) << "a world without colliders";
  EXPECT_EQ(capture.count(LogLevel::Error), 1);
  EXPECT_FALSE(nav.hasActiveGraph());
  EXPECT_FALSE(nav.nearest({0, 0, 0}).found());
}

}  // namespace
}  // namespace engine::navigation

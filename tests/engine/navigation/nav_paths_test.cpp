#include <gtest/gtest.h>

#include "engine/core/frame_driver.h"
#include "engine/core/random.h"
#include "engine/core/worker_pool.h"
#include "nav_fixture.h"

namespace engine::navigation {
namespace {

using testing::Course;
using testing::crossesWall;
using testing::kEverything;
using testing::kMonsterWalkable;
using testing::kPlayerWalkable;

void expectWalkablePath(const Course& c, const NavPath& p) {
  ASSERT_TRUE(p.succeeded()) << p.error;
  ASSERT_GE(p.corners.size(), 2u);
  for (size_t i = 1; i < p.corners.size(); ++i) {
    EXPECT_FALSE(crossesWall(p.corners[i - 1], p.corners[i])) << "segment " << i << " goes through the wall";
    EXPECT_LT(c.offGraph(glm::mix(p.corners[i - 1], p.corners[i], 0.5f)), 0.3f)
        << "segment " << i << " leaves the graph";
  }
}

TEST(NavPaths, APathGoesAroundTheWallThroughTheGap) {
  Course c;
  auto p = c.nav.computePath(c.request({-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable));
  expectWalkablePath(c, *p);
  EXPECT_NEAR(glm::distance(p->corners.front(), glm::vec3(-10, 0, -10)), 0, 0.2f);
  EXPECT_NEAR(glm::distance(p->corners.back(), glm::vec3(-10, 0, 10)), 0, 0.2f);
  EXPECT_GT(p->length(), 26.0f) << "longer than the 20 m straight line";
  EXPECT_LT(p->length(), 30.0f) << "but pulled tight through the gap";
  EXPECT_FALSE(p->nodes.empty());
}

TEST(NavPaths, RetaggingTheGapClosesAndReopensTheWay) {
  Course c;
  glm::vec3 south(-10, 0, -10), north(-10, 0, 10);
  c.nav.applyRegion(c.gap(0));
  auto closed = c.nav.computePath(c.request(south, north, kPlayerWalkable));
  EXPECT_FALSE(closed->succeeded());
  EXPECT_TRUE(closed->corners.empty());
  auto monsters = c.nav.computePath(c.request(south, north, kPlayerWalkable | kMonsterWalkable));
  EXPECT_TRUE(monsters->succeeded()) << "tag 0 is in the monsters' mask";
  c.nav.applyRegion(c.gap(1));
  expectWalkablePath(c, *c.nav.computePath(c.request(south, north, kPlayerWalkable)));
}

TEST(NavPaths, ConnectivityAnswersTheSameAsThePathSearch) {
  Course c;
  struct Case {
    const char* what;
    glm::vec3 a, b;
    int32_t mask;
    int gapTag;
  } cases[] = {
      {"across the gap", {-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable, 1},
      {"across the closed gap", {-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable, 0},
      {"closed gap, monster tags", {-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable | kMonsterWalkable, 0},
      {"same side while closed", {-10, 0, -10}, {10, 0, -20}, kPlayerWalkable, 0},
      {"onto the platform", {-20, 0, -4}, {-20, 2, -20}, kPlayerWalkable, 1},
      {"into the spawn area on tag 1 only", {-15, 0, 5}, {-15, 0, 15}, kPlayerWalkable, 1},
      {"into the spawn area, everything", {-15, 0, 5}, {-15, 0, 15}, kEverything, 1},
      {"any tag", {-10, 0, -10}, {-10, 0, 10}, kAnyTag, 0},
  };
  for (const Case& k : cases) {
    c.nav.applyRegion(c.gap(k.gapTag));
    NearestPoint a = c.nav.nearest(k.a), b = c.nav.nearest(k.b);
    ASSERT_TRUE(a.found() && b.found()) << k.what;
    PathRequest r = c.request(k.a, k.b, k.mask);
    bool path = c.nav.computePath(r)->succeeded();
    // The path search starts on the node nearest to the start whatever its tag; connectivity
    // needs both nodes inside the mask, so compare where the start node's tag is in the mask.
    bool startAllowed = k.mask == kAnyTag || ((k.mask >> c.nav.tagOf(a.node)) & 1);
    EXPECT_EQ(c.nav.isPathPossible(a.node, b.node, k.mask), path && startAllowed) << k.what;
  }
  EXPECT_FALSE(c.nav.isPathPossible({}, c.nav.nearest({0, 0, -5}).node, kAnyTag)) << "an empty node";
}

// Connectivity prepared at a load, before the tags change, answers as the path search does after
// every change (a retag rebuilds what was prepared); asking again prepares nothing twice.
TEST(NavPaths, PreparedConnectivityFollowsRetagsAsThePathSearchDoes) {
  Course c;
  c.nav.prepareConnectivity(kPlayerWalkable);
  c.nav.prepareConnectivity(kPlayerWalkable);
  const glm::vec3 south(-10, 0, -10), north(-10, 0, 10);
  for (int gapTag : {0, 1, 2, 1}) {
    c.nav.applyRegion(c.gap(gapTag));
    NearestPoint a = c.nav.nearest(south), b = c.nav.nearest(north);
    ASSERT_TRUE(a.found() && b.found());
    const bool path = c.nav.computePath(c.request(south, north, kPlayerWalkable))->succeeded();
    EXPECT_EQ(path, gapTag == 1) << gapTag;
    EXPECT_EQ(c.nav.isPathPossible(a.node, b.node, kPlayerWalkable), path) << "gap tag " << gapTag;
  }
}

TEST(NavPaths, AQueuedPathIsComputedInALaterFrame) {
  Course c;
  FixedStepDriver driver(c.world);
  int calls = 0;
  auto p = c.nav.queuePath(c.request({-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable), false,
                           [&](NavPath& done) { calls += done.succeeded() ? 1 : 100; });
  EXPECT_EQ(p->state, NavPath::State::Pending);
  EXPECT_EQ(c.nav.queuedCount(), 1);
  driver.runFrame();
  EXPECT_TRUE(p->succeeded());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(c.nav.queuedCount(), 0);

  auto first = c.nav.queuePath(c.request({0, 0, -5}, {0, 0, -10}, kPlayerWalkable));
  auto front = c.nav.queuePath(c.request({0, 0, -5}, {5, 0, -5}, kPlayerWalkable), true);
  std::vector<NavPath*> order;
  c.nav.queuePath(c.request({0, 0, -5}, {0, 0, -6}, kPlayerWalkable), false, [&](NavPath& q) { order.push_back(&q); });
  c.nav.queuePath(c.request({0, 0, -5}, {0, 0, -6}, kPlayerWalkable), true, [&](NavPath& q) { order.push_back(&q); });
  driver.runFrame();
  EXPECT_TRUE(first->succeeded() && front->succeeded());
  ASSERT_EQ(order.size(), 2u);
}

// A batch computed ahead on a worker pool (attached after the graph: its worker scratch is made at
// the first batch) gives every callback and every path what the main thread alone gives: the
// same state, corners, nodes and message in the same order, with path objects queued twice, put
// in front, retagged away under later requests, and queued again by an earlier callback.
TEST(NavPaths, ABatchComputedAheadOnWorkersIsWhatTheMainThreadComputes) {
  auto play = [](Course& c, size_t& ahead) {
    Random random(7);
    std::vector<std::shared_ptr<NavPath>> paths;
    for (int i = 0; i < 64; ++i) paths.push_back(c.nav.lendPath());
    std::string log;
    auto note = [&log](int id, const NavPath& p) {
      log += std::to_string(id) + ' ' + std::to_string(int(p.state)) + ' ' + p.error + ' ';
      log.append(reinterpret_cast<const char*>(p.corners.data()), p.corners.size() * sizeof(glm::vec3));
      log.append(reinterpret_cast<const char*>(p.nodes.data()), p.nodes.size() * sizeof(NavNode));
      log += '|';
    };
    auto point = [&random] { return glm::vec3(random.range(-24.0f, 24.0f), 0, random.range(-24.0f, 24.0f)); };
    for (int round = 0; round < 30; ++round) {
      const int requests = round % 5 == 0 ? 10 : 130 + 5 * round;
      for (int i = 0; i < requests; ++i) {
        PathRequest r = c.request(point(), point(), i % 3 == 0 ? kPlayerWalkable : kMonsterWalkable);
        if (i % 17 == 0) {
          r.flee = true;
          r.fleeLength = 5;
        }
        std::shared_ptr<NavPath> path = paths[size_t(random.range(0, 63))];
        std::function<void(NavPath&)> done = [&note, i](NavPath& p) { note(i, p); };
        if (i == requests - 6) {  // closes the gap to the walkers (or opens it) under the last paths
          done = [&note, &c, i, round](NavPath& p) {
            note(i, p);
            c.nav.applyRegion(c.gap(round % 2 ? 1 : 2));
          };
        } else if (i == 9) {  // queues the object of a later request again with another request
          const std::shared_ptr<NavPath> later = paths[size_t(random.range(0, 63))];
          const PathRequest again = c.request(point(), point(), kPlayerWalkable);
          done = [&note, &c, i, later, again](NavPath& p) {
            note(i, p);
            c.nav.queuePath(later, again);
          };
        }
        c.nav.queuePath(path, r, i % 11 == 0, std::move(done));
      }
      c.nav.processQueue();
      ahead += c.nav.lastComputedAhead();
      for (const auto& p : paths) note(-1, *p);
    }
    return log;
  };
  Course alone, pooled;
  WorkerPool pool(pooled.world, 3);
  size_t aheadAlone = 0, ahead = 0;
  const std::string expected = play(alone, aheadAlone);
  EXPECT_TRUE(play(pooled, ahead) == expected) << "the pooled course's callbacks saw other paths";
  EXPECT_EQ(aheadAlone, 0u);
  EXPECT_GT(ahead, 2000u);
}

TEST(NavPaths, AFleePathLeadsAwayWithinItsLength) {
  Course c;
  PathRequest r = c.request({10, 0, -20}, {10, 0, -24}, kPlayerWalkable);
  r.flee = true;
  r.fleeLength = 6;
  auto p = c.nav.computePath(r);
  expectWalkablePath(c, *p);
  EXPECT_LE(p->length(), 6.01f);
  EXPECT_GT(glm::distance(p->corners.back(), r.end), glm::distance(r.start, r.end) + 4.5f)
      << "nearly the whole length is spent getting farther away";

  // Backed against the wall: it runs along it rather than through it.
  PathRequest wall = c.request({10, 0, -1.5f}, {10, 0, -4}, kPlayerWalkable);
  wall.flee = true;
  wall.fleeLength = 5;
  auto q = c.nav.computePath(wall);
  expectWalkablePath(c, *q);
  EXPECT_LT(q->corners.back().z, -0.8f);
}

/// Open flat ground 60 m across with long edges allowed: a few polygons tens of metres wide.
std::unique_ptr<NavGraph> bigPolygonField() {
  NavBuildInput in;
  const float h = 30;
  in.triangles = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {-h, 0, -h}, {h, 0, h}, {h, 0, -h}};
  NavBuildSettings s;
  s.cellSize = 0.4f;
  s.defaultTag = 1;
  s.edgeMaxLength = 24;
  std::string error;
  auto g = NavGraph::build(in, s, &error);
  EXPECT_NE(g, nullptr) << error;
  return g;
}

TEST(NavPaths, ShortPathsInsideAndAcrossBigPolygonsAreFound) {
  World w;
  NavSystem nav(w);
  ASSERT_GE(nav.addGraph(bigPolygonField()), 0);
  ASSERT_LT(nav.graph(0)->nodeCount(), 40) << "the fixture's polygons are big";
  // Starts over the whole field (inside polygons and next to their shared edges), the threat
  // 1 m to one side: a 3 m flee spends nearly all of its length getting away; a 2.2 m walk is
  // the straight line.
  for (float x = -24; x <= 24; x += 6)
    for (float z = -24; z <= 24; z += 6) {
      const glm::vec3 start(x, 0, z);
      for (glm::vec3 side : {glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(-0.6f, 0, 0.8f)}) {
        PathRequest flee;
        flee.start = start;
        flee.end = start + side;
        flee.tagMask = testing::kPlayerWalkable;
        flee.nearestTagMask = testing::kPlayerWalkable;
        flee.flee = true;
        flee.fleeLength = 3;
        auto p = nav.computePath(flee);
        ASSERT_TRUE(p->succeeded()) << p->error << " at " << x << ", " << z;
        EXPECT_LE(p->length(), 3.01f) << x << ", " << z;
        EXPECT_GT(p->length(), 2.5f) << "a short flee is not empty at " << x << ", " << z;
        EXPECT_GT(glm::distance(p->corners.back(), flee.end), 3.0f) << "it leads away at " << x << ", " << z;

        PathRequest walk;
        walk.start = start;
        walk.end = start + glm::vec3(side.z, 0, -side.x) * 2.2f;
        walk.tagMask = testing::kPlayerWalkable;
        auto q = nav.computePath(walk);
        ASSERT_TRUE(q->succeeded()) << q->error;
        EXPECT_NEAR(q->length(), 2.2f, 0.05f) << x << ", " << z;
      }
    }
}

// Paths that share a goal (a crowd going for the knight) end on the node a fresh nearest-point
// query gives for that goal, whatever came between: other goals, other tag masks for the goal's
// node, the goal's ground retagged under it and back.
TEST(NavPaths, PathsToASharedGoalEndWhereAFreshQueryPutsTheGoal) {
  Course c;
  const glm::vec3 goal(-15, 0, 15);  // in the spawn area (tag 2); its tag-1 ground is the area's edge
  const NavRegion area1 = NavRegion::box(goal, {4, 3, 4}, 0, 1), area2 = NavRegion::box(goal, {4, 3, 4}, 0, 2);
  struct Step {
    const char* what;
    glm::vec3 end;
    int32_t nearestMask;
    const NavRegion* retag;
  } steps[] = {
      {"knight ground", goal, kPlayerWalkable, nullptr},
      {"the same goal again", goal, kPlayerWalkable, nullptr},
      {"the spawner's tag", goal, testing::kLockedSpawner, nullptr},
      {"another goal", goal + glm::vec3(0.5f, 0, 0), kPlayerWalkable, nullptr},
      {"back to the goal", goal, kPlayerWalkable, nullptr},
      {"the area made knight ground", goal, kPlayerWalkable, &area1},
      {"the area given back to the spawner", goal, kPlayerWalkable, &area2},
      {"any tag", goal, kEverything, nullptr},
  };
  NavNode previous;
  for (const Step& s : steps) {
    if (s.retag) {
      ASSERT_GT(c.nav.applyRegion(*s.retag), 0) << s.what;
    }
    PathRequest r = c.request({10, 0, -20}, s.end, kEverything);
    r.nearestTagMask = s.nearestMask;
    const std::shared_ptr<NavPath> p = c.nav.computePath(r);
    const NearestPoint fresh = c.nav.nearest(s.end, kAnyGraph, s.nearestMask);
    ASSERT_TRUE(p->succeeded()) << s.what << ": " << p->error;
    ASSERT_TRUE(fresh.found()) << s.what;
    EXPECT_EQ(p->nodes.back(), fresh.node) << s.what;
    EXPECT_LT(glm::distance(p->corners.back(), fresh.point), 1e-4f) << s.what;
    if (s.retag) {
      EXPECT_NE(fresh.node, previous) << s.what << ": the goal's node changed with its tag";
    }
    previous = fresh.node;
  }
}

TEST(NavPaths, RandomZonePointsLieInTheZoneOnTheGraph) {
  Course c;
  Random random(7);
  for (int i = 0; i < 100; ++i) {
    NearestPoint p = c.nav.randomPointInZone({-15, 0, 15}, {6, 6}, 30, random);
    ASSERT_TRUE(p.found());
    EXPECT_LT(c.offGraph(p.point), 0.01f);
    glm::vec3 d = p.point - glm::vec3(-15, 0, 15);
    EXPECT_LE(glm::length(glm::vec2(d.x, d.z)), std::sqrt(18.0f) + 0.01f);
  }
}

TEST(NavPaths, SpreadPointsEndApartOnTheGraph) {
  Course c;
  std::vector<glm::vec3> pts(5, glm::vec3(0, 0, -3));
  c.nav.spreadPoints(pts, 1.0f);
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_LT(c.offGraph(pts[i]), 0.05f);
    for (size_t j = i + 1; j < pts.size(); ++j) EXPECT_GT(glm::distance(pts[i], pts[j]), 0.9f) << i << ", " << j;
  }
}

// Lent path objects: one given back is the next one lent, cleared and with its lists' room, and it
// gives what a new object gives; one given back while still queued is computed for the queue's
// callback all the same and not kept; many lent objects queued at once are all computed.
TEST(NavPaths, LentPathObjectsComeBackClearedAndAreKeptOnlyWhenNothingElseHoldsThem) {
  Course c;
  FixedStepDriver driver(c.world);
  const PathRequest across = c.request({-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable);
  const PathRequest back = c.request({8, 0, 6}, {-6, 0, -9}, kPlayerWalkable);
  std::shared_ptr<NavPath> a = c.nav.lendPath();
  EXPECT_EQ(c.nav.lentPaths(), 1);
  EXPECT_GE(a->corners.capacity(), NavGraph::kUsualPathLength);
  EXPECT_GE(a->nodes.capacity(), NavGraph::kUsualPathLength);
  c.nav.queuePath(a, across);
  driver.runFrame();
  expectWalkablePath(c, *a);
  EXPECT_EQ(a->corners, c.nav.computePath(across)->corners);

  const NavPath* object = a.get();
  const glm::vec3* storage = a->corners.data();
  c.nav.giveBackPath(std::move(a));
  EXPECT_EQ(c.nav.lentPaths(), 0);
  EXPECT_EQ(c.nav.sparePaths(), 1);
  std::shared_ptr<NavPath> b = c.nav.lendPath();
  EXPECT_EQ(b.get(), object) << "the one given back";
  EXPECT_EQ(b->corners.data(), storage) << "with its room";
  EXPECT_TRUE(b->corners.empty() && b->nodes.empty() && b->error.empty());
  EXPECT_EQ(b->state, NavPath::State::Pending);
  c.nav.queuePath(b, back);
  driver.runFrame();
  expectWalkablePath(c, *b);
  EXPECT_EQ(b->corners, c.nav.computePath(back)->corners) << "the same as a new object's";
  EXPECT_EQ(b->nodes, c.nav.computePath(back)->nodes);

  bool computed = false;
  c.nav.queuePath(b, across, false, [&](NavPath& p) { computed = p.succeeded(); });
  c.nav.giveBackPath(std::move(b));
  EXPECT_EQ(c.nav.sparePaths(), 0) << "the queue still holds it";
  driver.runFrame();
  EXPECT_TRUE(computed);
  EXPECT_EQ(c.nav.lentPaths(), 0);

  std::vector<std::shared_ptr<NavPath>> many;
  for (int i = 0; i < 200; ++i) many.push_back(c.nav.lendPath());
  EXPECT_EQ(c.nav.lentPaths(), 200);
  for (size_t i = 0; i < many.size(); ++i) c.nav.queuePath(many[i], i % 2 ? across : back, i % 3 == 0);
  EXPECT_EQ(c.nav.queuedCount(), 200);
  driver.runFrame();
  for (const auto& p : many) EXPECT_TRUE(p->succeeded());
  for (auto& p : many) c.nav.giveBackPath(std::move(p));
  EXPECT_EQ(c.nav.lentPaths(), 0);
  EXPECT_EQ(c.nav.sparePaths(), 200);
}

// A failing search writes its message into the path's own room: a lent path keeps the storage it
// was lent with through every kind of failure, and a success after one clears the message.
TEST(NavPaths, ALentPathsFailureMessagesGoIntoTheRoomItWasLentWith) {
  Course c;
  FixedStepDriver driver(c.world);
  PathRequest flee = c.request({-10, 0, -10}, {-10, 0, -5}, kPlayerWalkable);
  flee.flee = true;
  flee.fleeLength = 0;
  PathRequest far = c.request({-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable);
  far.start = {500, 0, 500};
  far.nearestTagMask = 1 << 20;  // no node carries that tag
  struct Case {
    PathRequest request;
    int gapTag;
    const char* error;
  } cases[] = {
      {c.request({-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable), 0, "the goal cannot be reached with these tags"},
      {c.request({-15, 0, 15}, {-15, 0, 5}, kPlayerWalkable), 1, "the start node's tag is not in the path's tag mask"},
      {flee, 1, "a flee path needs a positive length"},
      {far, 1, "no node near the start"},
  };
  std::shared_ptr<NavPath> p = c.nav.lendPath();
  ASSERT_GE(p->error.capacity(), NavGraph::kPathErrorRoom);
  const char* room = p->error.data();
  for (const Case& k : cases) {
    c.nav.applyRegion(c.gap(k.gapTag));
    c.nav.queuePath(p, k.request);
    driver.runFrame();
    EXPECT_EQ(p->state, NavPath::State::Failed) << k.error;
    EXPECT_EQ(p->error, k.error);
    EXPECT_EQ(p->error.data(), room) << k.error;
    c.nav.applyRegion(c.gap(1));
    c.nav.queuePath(p, c.request({-10, 0, -10}, {-10, 0, 10}, kPlayerWalkable));
    driver.runFrame();
    expectWalkablePath(c, *p);
    EXPECT_TRUE(p->error.empty()) << "after " << k.error;
    EXPECT_EQ(p->error.data(), room);
  }
}

TEST(NavPaths, RequestsWithoutAGraphFail) {
  World w;
  NavSystem nav(w);
  auto p = nav.computePath({});
  EXPECT_EQ(p->state, NavPath::State::Failed);
  EXPECT_EQ(p->error, "no navigation graph");
}

}  // namespace
}  // namespace engine::navigation

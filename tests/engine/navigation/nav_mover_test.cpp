#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/navigation/nav_mover.h"
#include "nav_fixture.h"

namespace engine::navigation {
namespace {

using testing::Course;
using testing::crossesWall;
using testing::kPlayerWalkable;

NavMover* makeMover(Course& c, glm::vec3 at) {
  GameObject* g = c.world.createObject("Walker");
  auto* m = g->addComponent<NavMover>();
  m->teleport(at);
  return m;
}

TEST(NavMover, SteppedByHandItReachesTheDestinationWithoutLeavingTheGraph) {
  Course c;
  NavMover* m = makeMover(c, {-10, 0, -10});
  m->canMove = false;
  m->setPath(c.nav.computePath(c.request(m->position(), {-10, 0, 10}, kPlayerWalkable)));
  ASSERT_TRUE(m->hasPath());
  EXPECT_FALSE(m->reachedEndOfPath());
  float startRemaining = m->remainingDistance();
  EXPECT_GT(startRemaining, 26.0f);

  float dt = 1.0f / 60.0f;
  glm::vec3 last = m->position();
  int frames = 0;
  for (; frames < 60 * 30 && !m->reachedEndOfPath(); ++frames) {
    glm::vec3 p;
    glm::quat r;
    m->movementUpdate(dt, p, r);
    EXPECT_EQ(m->position(), last) << "movementUpdate does not move";
    m->finalizeMovement(p, r);
    ASSERT_LT(c.offGraph(m->position()), 0.05f) << "frame " << frames;
    ASSERT_FALSE(crossesWall(last, m->position())) << "frame " << frames;
    EXPECT_LE(glm::distance(last, m->position()), m->maxSpeed * dt * 1.01f + 1e-4f);
    last = m->position();
  }
  EXPECT_TRUE(m->reachedEndOfPath());
  EXPECT_LT(glm::distance(m->position(), glm::vec3(-10, 0, 10)), 0.25f);
  EXPECT_GT(frames, int(startRemaining / m->maxSpeed * 60) - 5) << "it never goes faster than its top speed";
}

// A corner within pickNextWaypointDistance is passed, but not one where the way turns back while
// the mover has still to reach it: heading for the corner after it would take the mover away from
// the one it must go round, and clamped to the edge it stands on it would never get round.
TEST(NavMover, ItPassesANearCornerUnlessTheWayTurnsBackThereBeforeItIsReached) {
  const glm::vec3 start{-5, 0, -5}, corner{-4.8f, 0, -5};
  struct Case {
    const char* name;
    glm::vec3 at, after;
    bool steersAtCorner;
  } cases[] = {
      {"a gentle turn", start, {-3, 0, -4}, false},
      {"turning back, not reached", start, {-6, 0, -4}, true},
      {"turning back, reached", {-4.795f, 0, -5}, {-6, 0, -4}, false},
      {"turning back, gone by", {-4.7f, 0, -5}, {-6, 0, -4}, false},
      {"straight on", start, {-2, 0, -5}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Course c;
    NavMover* m = makeMover(c, k.at);
    m->canMove = false;
    NavPath path;
    path.state = NavPath::State::Done;
    path.corners = {start, corner, k.after};
    m->setPath(path);
    ASSERT_TRUE(m->hasPath());
    const glm::vec3 target = m->steeringTarget();
    EXPECT_EQ(glm::distance(target, corner) < 1e-4f, k.steersAtCorner) << target.x << " " << target.z;
  }
}

TEST(NavMover, APositionOffTheGraphIsClampedBackOntoIt) {
  Course c;
  NavMover* m = makeMover(c, {-3, 0, -2});
  m->finalizeMovement({-3, 0, 2}, glm::quat(1, 0, 0, 0));  // straight into the west wall
  EXPECT_LT(c.offGraph(m->position()), 0.05f);
  EXPECT_LT(m->position().z, -0.8f) << "slides along the wall instead of passing it";
  EXPECT_TRUE(m->node().valid());
}

TEST(NavMover, MovingByItselfItClimbsTheRampOntoThePlatform) {
  Course c;
  NavMover* m = makeMover(c, {-20, 0, -4});
  m->destination = {-20, 2, -20};
  m->searchPath();
  EXPECT_TRUE(m->pathPending());
  FixedStepDriver driver(c.world);
  driver.runFrame();
  EXPECT_FALSE(m->pathPending());
  EXPECT_TRUE(m->hasPath());
  driver.runFor(12);
  EXPECT_TRUE(m->reachedEndOfPath());
  EXPECT_NEAR(m->position().y, 2.0f, 0.15f);
  EXPECT_LT(glm::length(m->velocity()), 0.3f) << "it slows down at the end";
}

TEST(NavMover, TurnsAtItsRotationSpeedAndReportsItsSteeringTarget) {
  Course c;
  NavMover* m = makeMover(c, {10, 0, -20});
  EXPECT_EQ(m->steeringTarget(), m->position()) << "no path: its own position";
  EXPECT_TRUE(std::isinf(m->remainingDistance()));
  glm::quat q = m->simulateRotationTowards({1, 0, 0}, 30);  // facing +z, target +x: 90 degrees away
  EXPECT_NEAR(glm::degrees(glm::angle(q)), 30.0f, 0.1f);
  EXPECT_NEAR(glm::degrees(glm::angle(m->simulateRotationTowards({1, 0, 0}, 200))), 90.0f, 0.1f);

  m->setPath(c.nav.computePath(c.request(m->position(), {15, 0, -20}, kPlayerWalkable)));
  EXPECT_NEAR(m->steeringTarget().x, 15, 0.2f);
  EXPECT_NEAR(m->remainingDistance(), 5, 0.2f);
  NavPath failed;
  failed.state = NavPath::State::Failed;
  m->setPath(failed);
  EXPECT_FALSE(m->hasPath()) << "a failed path clears the current one";
}

// A move that starts where the last one ended begins from the node it ended on without asking
// the graph again. Walkers doing that and walkers asking every time, given the same seeded moves
// (short steps, long ones into walls and up the ramp, outside pushes, teleports, the gap retagged
// under them), stay on the same point and node bit for bit.
TEST(NavMover, StartingFromTheSettledNodeGivesTheSameMovesAsAskingTheGraph) {
  Course c;
  struct Pair {
    NavMover* fast;
    NavMover* slow;
  };
  const glm::vec3 starts[] = {{-10, 0, -10}, {-20, 0, -5}, {-20, 2, -20}, {0, 0, -1}, {-3, 0, -1}, {14, 0, 5}, {-15, 0, 15}, {2.5f, 0, 0.5f}};
  std::vector<Pair> pairs;
  for (size_t i = 0; i < std::size(starts); ++i) {
    Pair p{makeMover(c, starts[i]), makeMover(c, starts[i])};
    p.slow->reuseSettledNode = false;
    if (i % 2) p.fast->tagMask = p.slow->tagMask = kPlayerWalkable;
    pairs.push_back(p);
  }
  Random random(20261219);
  const glm::quat still(1, 0, 0, 0);
  int frames = 0;
  for (; frames < 1500; ++frames) {
    if (frames % 300 == 150) c.nav.applyRegion(c.gap((frames / 300) % 2 ? 1 : 2));
    for (Pair& p : pairs) {
      const float roll = random.value();
      if (roll < 0.01f) {
        const glm::vec3 to{random.range(-25.0f, 25.0f), 0, random.range(-25.0f, 25.0f)};
        p.fast->teleport(to);
        p.slow->teleport(to);
        continue;
      }
      if (roll < 0.04f) {  // pushed by something else
        const glm::vec3 push{random.range(-0.3f, 0.3f), 0, random.range(-0.3f, 0.3f)};
        p.fast->transform().setPosition(p.fast->position() + push);
        p.slow->transform().setPosition(p.slow->position() + push);
      }
      const float angle = random.range(0.0f, 6.2831853f);
      const float length = roll < 0.14f ? random.range(1.0f, 6.0f) : random.range(0.0f, 0.12f);
      const glm::vec3 step{std::cos(angle) * length, 0, std::sin(angle) * length};
      p.fast->finalizeMovement(p.fast->position() + step, still);
      p.slow->finalizeMovement(p.slow->position() + step, still);
      const glm::vec3 a = p.fast->position(), b = p.slow->position();
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "frame " << frames << ": " << a.x << " " << a.y << " " << a.z
                                                  << " vs " << b.x << " " << b.y << " " << b.z;
      ASSERT_EQ(p.fast->node(), p.slow->node()) << "frame " << frames;
    }
  }
  uint64_t reused = 0;
  for (const Pair& p : pairs) {
    EXPECT_EQ(p.slow->settledStarts(), 0u);
    reused += p.fast->settledStarts();
  }
  EXPECT_GT(reused, uint64_t(frames) * pairs.size() / 2) << "most moves start from the settled node";
}

// A destroyed mover's path lists and search path go to the navigation system and serve the next
// mover, which walks its path exactly as a mover with lists of its own does.
TEST(NavMover, ADestroyedMoversListsServeTheNextMoverWhichWalksAsAnyOther) {
  Course c;
  FixedStepDriver driver(c.world);
  NavMover* first = makeMover(c, {-10, 0, -10});
  first->canMove = false;
  first->setPath(c.nav.computePath(c.request(first->position(), {-10, 0, 10}, kPlayerWalkable)));
  ASSERT_TRUE(first->hasPath());
  ASSERT_GT(first->pathCorners().size(), 2u);
  first->destination = {10, 0, 10};
  first->searchPath();
  EXPECT_EQ(c.nav.lentPaths(), 1) << "its searches go into a lent path object";
  driver.runFrame();
  const glm::vec3* storage = first->pathCorners().data();
  c.world.destroy(&first->gameObject());
  driver.runFrame();
  EXPECT_EQ(c.nav.lentPaths(), 0);
  EXPECT_EQ(c.nav.sparePaths(), 1);

  NavMover* reusing = makeMover(c, {-10, 0, -10});
  NavMover* own = makeMover(c, {-10, 0, -10});
  for (NavMover* m : {reusing, own}) {
    m->canMove = false;
    m->setPath(c.nav.computePath(c.request(m->position(), {-10, 0, 10}, kPlayerWalkable)));
    ASSERT_TRUE(m->hasPath());
  }
  EXPECT_EQ(reusing->pathCorners().data(), storage) << "the destroyed mover's list";
  EXPECT_EQ(reusing->pathCorners(), own->pathCorners());
  int frames = 0;
  for (; frames < 60 * 30 && !own->reachedEndOfPath(); ++frames) {
    for (NavMover* m : {reusing, own}) {
      glm::vec3 p;
      glm::quat r;
      m->movementUpdate(1.0f / 60.0f, p, r);
      m->finalizeMovement(p, r);
    }
    const glm::vec3 a = reusing->position(), b = own->position();
    ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "frame " << frames;
    ASSERT_EQ(reusing->remainingDistance(), own->remainingDistance()) << "frame " << frames;
  }
  EXPECT_TRUE(reusing->reachedEndOfPath());
  EXPECT_GT(frames, 60);
}

// The distance left along a path is the flat distance to the corner it heads for plus the later
// legs, added in path order: walkers on seeded paths over the course (end distances short, long
// and beyond the first leg) must report exactly that sum for some corner at or past the last
// one, and "reached the end" exactly when that distance is within the end distance.
TEST(NavMover, TheDistanceLeftIsTheSumOfTheLegsAheadAndDecidesTheEnd) {
  Course c;
  Random random(7);
  const float endDistances[] = {0.2f, 1.5f, 6.0f};
  int checked = 0, reachedSeen = 0;
  for (int walk = 0; walk < 12; ++walk) {
    NavMover* m = makeMover(c, {random.range(-20.0f, 20.0f), 0, random.range(-20.0f, 20.0f)});
    m->canMove = false;
    m->endReachedDistance = endDistances[walk % 3];
    const glm::vec3 goal{random.range(-20.0f, 20.0f), 0, random.range(-20.0f, 20.0f)};
    m->setPath(c.nav.computePath(c.request(m->position(), goal, kPlayerWalkable)));
    if (!m->hasPath()) continue;
    size_t corner = 0;
    for (int frame = 0; frame < 600; ++frame) {
      const std::vector<glm::vec3>& cs = m->pathCorners();
      const glm::vec3 pos = m->position();
      const float left = m->remainingDistance();
      bool matched = false;
      for (size_t k = corner; k < cs.size() && !matched; ++k) {
        float d = glm::length(glm::vec2(pos.x - cs[k].x, pos.z - cs[k].z));
        for (size_t i = k + 1; i < cs.size(); ++i) d += glm::distance(cs[i - 1], cs[i]);
        if (std::memcmp(&d, &left, sizeof d) == 0) {
          matched = true;
          corner = k;
        }
      }
      ASSERT_TRUE(matched) << "walk " << walk << " frame " << frame << ": " << left;
      const bool reached = m->reachedEndOfPath();
      ASSERT_EQ(reached, left <= m->endReachedDistance) << "walk " << walk << " frame " << frame;
      ++checked;
      if (reached) {
        ++reachedSeen;
        break;
      }
      glm::vec3 p;
      glm::quat r;
      m->movementUpdate(1.0f / 60.0f, p, r);
      m->finalizeMovement(p, r);
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GE(reachedSeen, 6);
}

// Whether a path is waiting decides both what pathPending says and whether a completed path is
// taken up. After each way of setting, replacing or dropping the waiting path, the mover reports
// it waiting exactly while one is set, keeps following its current path meanwhile, takes up the
// one left waiting once it completes (a failed one clears the current path), and never takes up
// one it let go.
TEST(NavMover, OnlyThePathLeftWaitingIsTakenUpWhenItCompletes) {
  Course c;
  NavMover* m = makeMover(c, {-10, 0, -10});
  m->canMove = false;
  auto donePath = [](std::vector<glm::vec3> corners) {
    NavPath p;
    p.state = NavPath::State::Done;
    p.corners = std::move(corners);
    return p;
  };
  const std::vector<glm::vec3> current = {{-10, 0, -10}, {-10, 0, -5}};
  const std::vector<glm::vec3> late = {{-10, 0, -10}, {-5, 0, -10}, {-5, 0, -5}};
  const std::vector<glm::vec3> other = {{-10, 0, -10}, {-12, 0, -12}};
  const NavPath currentPath = donePath(current), otherPath = donePath(other);

  struct Case {
    const char* name;
    void (*meanwhile)(NavMover&, const NavPath& other);  // what happens while `late` waits
    bool waitsAfter;                                      // pathPending right after it
    NavPath::State outcome;                               // how `late` then ends
    const std::vector<glm::vec3>* followedAtEnd;          // null: no path
  };
  const Case cases[] = {
      {"left waiting, done", [](NavMover&, const NavPath&) {}, true, NavPath::State::Done, &late},
      {"left waiting, failed", [](NavMover&, const NavPath&) {}, true, NavPath::State::Failed, nullptr},
      {"cleared", [](NavMover& mv, const NavPath&) { mv.clearPath(); }, false, NavPath::State::Done, nullptr},
      {"null path set", [](NavMover& mv, const NavPath&) { mv.setPath(std::shared_ptr<NavPath>()); }, false,
       NavPath::State::Done, nullptr},
      {"ready path set", [](NavMover& mv, const NavPath& o) { mv.setPath(o); }, false, NavPath::State::Done, &other},
      {"ready shared path set", [](NavMover& mv, const NavPath& o) { mv.setPath(std::make_shared<NavPath>(o)); },
       false, NavPath::State::Done, &other},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    m->setPath(currentPath);
    ASSERT_FALSE(m->pathPending());
    auto p = std::make_shared<NavPath>();  // Pending until the test completes it
    p->corners = late;
    m->setPath(p);
    EXPECT_TRUE(m->pathPending());
    EXPECT_TRUE(m->hasPath());
    EXPECT_EQ(m->pathCorners(), current) << "the current path is followed while the new one waits";
    EXPECT_TRUE(m->pathPending()) << "asking does not take up an unfinished path";
    k.meanwhile(*m, otherPath);
    EXPECT_EQ(m->pathPending(), k.waitsAfter);
    p->state = k.outcome;
    EXPECT_EQ(m->hasPath(), k.followedAtEnd != nullptr);
    EXPECT_FALSE(m->pathPending());
    if (k.followedAtEnd) {
      EXPECT_EQ(m->pathCorners(), *k.followedAtEnd);
    }
  }

  // Its own searches: waiting from the request until the queue computes it, then followed.
  m->clearPath();
  m->destination = {-10, 0, 10};
  m->searchPath();
  EXPECT_TRUE(m->pathPending());
  EXPECT_FALSE(m->hasPath());
  c.nav.processQueue();
  EXPECT_TRUE(m->hasPath());
  EXPECT_FALSE(m->pathPending());
  EXPECT_NEAR(m->pathCorners().back().z, 10.0f, 0.2f);
  m->destination = glm::vec3(std::numeric_limits<float>::infinity());
  m->searchPath();
  EXPECT_FALSE(m->pathPending()) << "no search toward a destination that is not finite";
}

// The mover reads and writes its object's transform: under a parent that moves, its position
// and rotation are the object's world ones, and its moves land on the object.
TEST(NavMover, ItsPoseIsItsObjectsUnderAMovingParent) {
  Course c;
  GameObject* parent = c.world.createObject("Carrier");
  GameObject* g = c.world.createObject("Rider");
  g->setParent(parent);
  auto* m = g->addComponent<NavMover>();
  m->canMove = false;
  EXPECT_EQ(m->position(), g->transform().position());
  parent->transform().setPosition({-10, 0, -10});
  parent->transform().setRotation(eulerToQuat({0, 90, 0}));
  EXPECT_EQ(m->position(), g->transform().position());
  EXPECT_EQ(m->rotation(), g->transform().rotation());
  m->finalizeMovement({-10, 0, -8}, glm::quat(1, 0, 0, 0));
  const glm::vec3 landed = g->transform().position();  // on the graph's surface there
  EXPECT_NEAR(landed.x, -10.0f, 1e-4f);
  EXPECT_NEAR(landed.z, -8.0f, 1e-4f);
  EXPECT_EQ(m->position(), landed);
  parent->transform().setPosition({-12, 0, -8});
  EXPECT_LT(glm::distance(m->position(), landed + glm::vec3(-2, 0, 2)), 1e-4f) << "it rides along";
}

}  // namespace
}  // namespace engine::navigation

// Locomotion_NavChar on the obstacle course's navigation graph: path truncation, the spreading
// vector, the frame step, snapping, the destination test, dashes and the death hand-shake, and the
// trigger body that fills the nearby list.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "CombatWorld.h"
#include "apps/common/register_game_types.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_seeker.h"
#include "engine/navigation/nav_system.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/register_render_types.h"
#include "game/combat/Loco_spread_fromChars.h"
#include "game/combat/Locomotion_NavChar.h"
#include "game/combat/NavTagMasks.h"

namespace hw::test {
namespace {

using engine::navigation::NavMover;
using engine::navigation::NavSeeker;
using engine::navigation::NavSystem;

/// The smallest concrete locomotion: its death movement ends at once.
class TestLocomotion : public Locomotion_NavChar {
 public:
  // Counts the runs of the hook below, so the death test can tell one call from none and from
  // several.
  int willDieCalls = 0;

 protected:
  void On_will_die_soon() override {
    ++willDieCalls;
    // Set inside the hook itself, so the flag reads true as soon as OnWillDie_soon() returns; the
    // death test checks it without running a frame in between.
    ready_for_finishDeath = true;
  }
};

// Gives walker() setters for the character's mover and locomotion pointers, so that a character
// built in a test can be wired by hand.
class MovingCharacter : public TestCharacter {
 public:
  void setMover(NavMover* m) { _navAgentComponent = m; }
  void setLoco(Locomotion_NavChar* l) { _locomotion_navChar = l; }
};

/// A combat world with physics, navigation and (optionally) the obstacle course loaded: ground of
/// tag 1, a wall across z = 0 with a 4 m gap at x = 0, and a tag-2 spawn area around (-15, 0, 15).
struct NavWorld : CombatWorld {
  // The base, which holds the world, is built before these members and outlives them, so the world
  // they are bound to is there for their whole life. They go in reverse order: scenes, navigation,
  // physics.
  engine::physics::PhysicsWorld physics{world};
  NavSystem nav{world};
  engine::content::SceneManager scenes{world};

  // The text is wrapped in std::string on purpose: a plain literal converts to bool more readily
  // than to std::string, so without the wrapping this constructor would delegate to itself.
  explicit NavWorld(bool withCourse = true) : NavWorld(std::string(withCourse ? "Obstacle Course" : "")) {}
  explicit NavWorld(const std::string& sceneName) {
    registerGameTypes();  // the scenes name every kind of game component (HUD, probes, kill gold)
    engine::registerRenderTypes();
    engine::navigation::registerNavigationTypes();
    engine::TypeRegistry::instance().add<MovingCharacter, TestCharacter>("MovingCharacter");
    // An empty name skips loading and leaves a world without a navigation graph, which the
    // LocomotionWithoutGraph tests need.
    if (!sceneName.empty()) {
      scene = scenes.loadScene(sceneName);
      // A constructor cannot use the ASSERT_ macros, since they return from the function. A failed
      // load is reported and the set-up goes on with a null scene, which rootPosition() checks
      // for.
      EXPECT_NE(scene, nullptr) << sceneName;
    }
    run(1);  // the scene's graph is built in this frame's late phase
  }
  engine::Scene* scene = nullptr;
  // Looks at root objects only, not at their children, and takes the first with exactly this name.
  // When there is none the test is marked as failed and the origin is returned, so the caller
  // still runs on.
  glm::vec3 rootPosition(const std::string& name) const {
    if (scene)
      for (engine::GameObject* g : scene->rootObjects())
        if (g->name() == name) return g->transform().position();
    ADD_FAILURE() << "no root object " << name;
    return glm::vec3(0);
  }

  // Borrowed pointers to four components of one object. The world owns that object, so they dangle
  // once it is destroyed.
  struct Walker {
    MovingCharacter* character;
    TestLocomotion* loco;
    NavMover* mover;
    NavSeeker* seeker;
  };
  // Builds an object that can path and dash without a scene behind it. Call it before the frames
  // that are to count: the new components take their first frame step only in the next frame.
  Walker walker(const std::string& name, glm::vec3 at) {
    engine::GameObject* g = world.createObject(name);
    g->transform().setPosition(at);
    // A braced list is evaluated from left to right, so the components are added in this order:
    // character, locomotion, mover, seeker.
    Walker w{g->addComponent<MovingCharacter>(), g->addComponent<TestLocomotion>(), g->addComponent<NavMover>(),
             g->addComponent<NavSeeker>()};
    // Movement here comes from explicit steps, either DashTo_TravelNavPath() or movementUpdate()
    // with finalizeMovement(), so the mover's own is switched off.
    w.mover->canMove = false;
    w.character->setMover(w.mover);
    w.character->setLoco(w.loco);
    // The links run both ways and are set before any frame: the character knows its mover and
    // locomotion, and the locomotion knows its owner, mover and seeker.
    w.loco->_OWNER = w.character;
    w.loco->_navAgent = w.mover;
    w.loco->_navAgentSeeker = w.seeker;
    return w;
  }
};

// Distance on the ground plane. Height is left out, so a difference in y between a graph point and
// a character does not count.
float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Truncation --------------------------------------------------------------------------------------

struct TruncationCase {
  const char* name;
  std::vector<glm::vec3> path;
  // Metres to take off the end; the rows also try negative values and values longer than the path.
  float cut;
  // In every row this is the cut limited to the range from 0 to the whole length: 5 on a 3 m path
  // gives 3, and -3 gives 0.
  float returned;
  // The length before cutting, which the function hands back through its third argument.
  float entire;
  std::vector<glm::vec3> after;
};

TEST(LocomotionTruncation, CutsFromTheEndAndReportsTheWholeLength) {
  // In the first row the cut of 2 uses up the 1 m last segment, so its end point goes, and the
  // remaining 1 m shortens the 4 m segment to x = 3. When the cut reaches the whole length, the
  // first two corners stay where they are, so the points left can be longer than the difference of
  // the two lengths: in the row cut by 9, 1 m of path remains although 2 of 2 m are reported.
  const std::vector<TruncationCase> cases = {
      {"a 4 m + 1 m path cut by 2 m loses its last point and the middle one moves 1 m back",
       {{0, 0, 0}, {4, 0, 0}, {4, 0, 1}},
       2,
       2,
       5,
       {{0, 0, 0}, {3, 0, 0}}},
      {"a cut inside the last segment moves only the last point",
       {{0, 0, 0}, {4, 0, 0}, {4, 0, 3}},
       1,
       1,
       7,
       {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}}},
      {"a 2-point path no longer than the cut keeps both points and reports its length twice",
       {{0, 0, 0}, {3, 0, 0}},
       5,
       3,
       3,
       {{0, 0, 0}, {3, 0, 0}}},
      {"a longer path no longer than the cut keeps its first two points",
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
       9,
       2,
       2,
       {{0, 0, 0}, {1, 0, 0}}},
      {"a cut of 0 changes nothing", {{0, 0, 0}, {2, 0, 0}}, 0, 0, 2, {{0, 0, 0}, {2, 0, 0}}},
      {"a negative cut counts as 0", {{0, 0, 0}, {2, 0, 0}}, -3, 0, 2, {{0, 0, 0}, {2, 0, 0}}},
      {"one point is left alone", {{1, 0, 1}}, 1, 0, 0, {{1, 0, 1}}},
      {"no point is left alone", {}, 1, 0, 0, {}},
  };
  for (const TruncationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The function edits the corners in place, so each row works on a copy.
    std::vector<glm::vec3> corners = c.path;
    // No length is negative, so -1 shows up a call that leaves the output unset, even in the rows
    // that expect 0.
    float entire = -1;
    EXPECT_FLOAT_EQ(Locomotion_NavChar::TruncateLength_fromEnd(corners, c.cut, entire), c.returned);
    EXPECT_FLOAT_EQ(entire, c.entire);
    // Fatal, because the loop below indexes the expected points by the number of actual ones.
    ASSERT_EQ(corners.size(), c.after.size());
    for (size_t i = 0; i < corners.size(); ++i) EXPECT_LT(glm::distance(corners[i], c.after[i]), 1e-5f) << i;
  }
}

// Frame step and spreading ----------------------------------------------------------------------------

class LocomotionWithoutGraph : public ::testing::Test {
 protected:
  // With no scene there is no graph, which leaves the frame step, the spreading and the fallbacks
  // for a missing path or graph to be tested alone.
  NavWorld w{false};
};

TEST_F(LocomotionWithoutGraph, FrameStepKeepsTheMoverAtFourTimesTheUsableMoveSpeed) {
  auto a = w.walker("a", {0, 0, 0});
  // A value the frame step has to overwrite; if it did not run, 99 would still be there.
  a.mover->maxSpeed = 99;
  w.run(2);
  EXPECT_FLOAT_EQ(a.mover->maxSpeed,
                  4 * a.character->character_stats().currStat_toUsableValue(StatName::movement_speed));
  // The walker has not moved, so the speed measured from its positions is zero.
  EXPECT_FLOAT_EQ(a.loco->witnessed_SpeedPerSec(), 0);
}

TEST_F(LocomotionWithoutGraph, FirstUpdateSwitchesTheMoversOwnPathSearchingOff) {
  auto a = w.walker("a", {0, 0, 0});
  // Switched on first, so that the false below can only come from the update.
  a.mover->autoRepath = true;
  w.run(2);
  EXPECT_FALSE(a.mover->autoRepath);
}

struct SpreadCase {
  const char* name;
  std::vector<glm::vec3> bodies;  // positions of the nearby bodies; the character stands at the origin
  glm::vec3 direction;            // expected direction of the vector (zero: the vector is zero)
};

TEST_F(LocomotionWithoutGraph, SpreadingPushesAwayFromTheBodiesByTheFrameTimeAtMost) {
  // Distance carries no weight: the bodies at 0.5 m and 8 m each count as one unit vector, (0, 0,
  // -1) and (-1, 0, 0), and the expected result is their sum brought back to length 1, times the
  // frame time. A body on the very same spot gives no direction, so the result has to be exactly
  // zero and not a division by a zero length.
  const std::vector<SpreadCase> cases = {
      {"no bodies", {}, {0, 0, 0}},
      {"one body on the same spot", {{0, 0, 0}}, {0, 0, 0}},
      {"two bodies on opposite sides cancel", {{2, 0, 0}, {-2, 0, 0}}, {0, 0, 0}},
      {"one body to the east pushes west", {{3, 0, 0}}, {-1, 0, 0}},
      {"a near and a far body push alike", {{0, 0, 0.5f}, {8, 0, 0}}, glm::normalize(glm::vec3(-1, 0, -1))},
  };
  for (const SpreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto me = w.walker("me", {0, 0, 0});
    std::vector<engine::GameObject*> made;
    for (glm::vec3 p : c.bodies) {
      engine::GameObject* g = w.world.createObject("body");
      g->transform().setPosition(p);
      // Stored by hand, since these bodies have no colliders that could report them.
      me.loco->StoreNearbyBody(g->addComponent<Loco_spread_fromChars>());
      made.push_back(g);
    }
    w.run(2);  // made in this frame, it takes its first frame step in the next
    // Read after the run, so it is the length of the last frame, the one in which the vector was
    // last computed.
    const float dt = static_cast<float>(w.world.clock().deltaTime);
    const glm::vec3 v = me.loco->_charSpreading_vec;
    // The factor leaves room for rounding, as a full push has exactly the length of the frame
    // time.
    EXPECT_LE(glm::length(v), dt * 1.0001f);
    if (glm::length(c.direction) == 0)
      EXPECT_EQ(v, glm::vec3(0));
    else
      EXPECT_LT(glm::distance(v, c.direction * dt), 1e-5f);
    // Each row clears away its walker and bodies and runs a frame, so nothing of it can reach the
    // next row's list.
    for (engine::GameObject* g : made) w.world.destroy(g);
    w.world.destroy(&me.character->gameObject());
    w.run(1);
  }
}

TEST_F(LocomotionWithoutGraph, DestroyedAndEmptyEntriesAreDroppedAtTheNextSpreadingUpdate) {
  auto me = w.walker("me", {0, 0, 0});
  engine::GameObject* gone = w.world.createObject("gone");
  engine::GameObject* kept = w.world.createObject("kept");
  kept->transform().setPosition({0, 0, 2});
  me.loco->StoreNearbyBody(gone->addComponent<Loco_spread_fromChars>());
  // An empty handle is accepted into the list and goes only when the spreading is next updated,
  // like the entry of the body destroyed below.
  me.loco->StoreNearbyBody({});
  me.loco->StoreNearbyBody(kept->addComponent<Loco_spread_fromChars>());
  w.world.destroy(gone);
  w.run(2);
  ASSERT_EQ(me.loco->nearbyBodies().size(), 1u);
  EXPECT_EQ(me.loco->nearbyBodies()[0].get(), kept->getComponent<Loco_spread_fromChars>());
  // The body that is left stands at z = 2, so the push goes towards negative z.
  EXPECT_LT(me.loco->_charSpreading_vec.z, 0);
}

TEST_F(LocomotionWithoutGraph, ForgettingABodyRemovesOnlyItsFirstEntry) {
  auto me = w.walker("me", {0, 0, 0});
  auto* b = w.world.createObject("b")->addComponent<Loco_spread_fromChars>();
  me.loco->StoreNearbyBody(b);
  // Storing does not look for duplicates: the list now holds the body twice, and every store needs
  // a forget of its own.
  me.loco->StoreNearbyBody(b);
  me.loco->ForgetNearbyBody(b);
  EXPECT_EQ(me.loco->nearbyBodies().size(), 1u);
  me.loco->ForgetNearbyBody({});  // not there: nothing happens
  EXPECT_EQ(me.loco->nearbyBodies().size(), 1u);
}

TEST_F(LocomotionWithoutGraph, SnappingWithoutAGraphLeavesThePositionAlone) {
  auto me = w.walker("me", {0, 0, 0});
  glm::vec3 p(3, 7, -2);
  // The last argument is the tag mask. As -1 it has every bit set, so the point stays because
  // there is no graph and not because no tag matches.
  me.loco->ClampToNavMesh(p, -1, -1);
  EXPECT_EQ(p, glm::vec3(3, 7, -2));
}

TEST_F(LocomotionWithoutGraph, ADashWithoutAPathEndsAtItsFirstStepTellingItsCallback) {
  auto dasher = w.walker("dasher", {0, 0, 0});
  auto target = w.walker("target", {5, 0, 0});
  w.run(2);
  int calls = 0;
  // Made before the dash starts, as the message is logged inside Dash_to_Character().
  engine::LogCapture capture;
  dasher.loco->Dash_to_Character(
      *target.character,
      Locomotion_NavChar::DashCompleted::lambda(nullptr, [&calls](Character*, Character*) { ++calls; }),
      NavTagMasks::playerWalkable, 1.5f, 6);
  EXPECT_TRUE(capture.contains("no path to the target"));
  // A failed path search does not end the dash at once. It stays on until the next
  // DashTo_TravelNavPath(), which ends it and calls the callback, so isDashing() is no proof of a
  // path and the callback is no proof of arrival.
  EXPECT_TRUE(dasher.loco->isDashing());
  dasher.loco->DashTo_TravelNavPath();
  EXPECT_FALSE(dasher.loco->isDashing());
  EXPECT_EQ(calls, 1);
}

TEST_F(LocomotionWithoutGraph, TriggerBodiesFillAndEmptyTheNearbyList) {
  // Makes a walker with a 1 m trigger sphere. Two of them overlap when their centres are less than
  // 2 m apart: not at 5 m, but at 1.5 m.
  auto makeBody = [&](const char* name, glm::vec3 at) {
    auto wk = w.walker(name, at);
    engine::GameObject& g = wk.character->gameObject();
    g.addComponent<engine::physics::RigidBody>();
    auto* s = g.addComponent<engine::physics::SphereCollider>();
    s->radius = 1;
    s->isTrigger = true;
    auto* body = g.addComponent<Loco_spread_fromChars>();
    // Tells the trigger body whose nearby list it fills and empties.
    body->_myLoco = wk.loco;
    return std::pair{wk, body};
  };
  auto [a, aBody] = makeBody("a", {0, 0, 0});
  auto [b, bBody] = makeBody("b", {5, 0, 0});
  w.run(5);
  EXPECT_TRUE(a.loco->nearbyBodies().empty());
  b.character->gameObject().transform().setPosition({1.5f, 0, 0});
  // Several frames, so that physics can notice the new positions and report them, and the
  // spreading can be computed from the changed lists.
  w.run(5);
  ASSERT_EQ(a.loco->nearbyBodies().size(), 1u);
  // Each list holds the other's body and not its own, although both carry the same kinds of
  // component.
  EXPECT_EQ(a.loco->nearbyBodies()[0].get(), bBody);
  ASSERT_EQ(b.loco->nearbyBodies().size(), 1u);
  EXPECT_EQ(b.loco->nearbyBodies()[0].get(), aBody);
  // They stand at x = 0 and x = 1.5, so the left one is pushed west and the right one east.
  EXPECT_LT(a.loco->_charSpreading_vec.x, 0);
  EXPECT_GT(b.loco->_charSpreading_vec.x, 0);
  // 6 m apart the spheres no longer touch, and leaving has to take the entries out on both sides.
  b.character->gameObject().transform().setPosition({6, 0, 0});
  w.run(5);
  EXPECT_TRUE(a.loco->nearbyBodies().empty());
  EXPECT_TRUE(b.loco->nearbyBodies().empty());
}

// On the graph ---------------------------------------------------------------------------------------

class LocomotionOnCourse : public ::testing::Test {
 protected:
  NavWorld w;
};

TEST_F(LocomotionOnCourse, SnappingKeepsToTheTagMaskAndRemembersTheNode) {
  auto me = w.walker("me", {10, 0, -10});
  glm::vec3 inSpawnArea(-15, 0, 15);
  glm::vec3 p = inSpawnArea;
  // The point is corrected in place, and the node it was snapped to stays in
  // _nearest_pathfindNode.
  me.loco->ClampToNavMesh(p, -1, NavTagMasks::playerWalkable);
  EXPECT_TRUE(me.loco->_nearest_pathfindNode.valid());
  EXPECT_EQ(w.nav.tagOf(me.loco->_nearest_pathfindNode), 1);
  // The area reaches 4 m from its centre to each side, so the closest ground of tag 1 is about
  // that far away; 3.5 leaves some slack.
  EXPECT_GT(flat(p, inSpawnArea), 3.5f);  // out of the 8 x 8 m area of tag 2
  glm::vec3 q = inSpawnArea;
  // This mask takes in tag 2, so the same point stays put, and the remembered node is replaced by
  // one inside the area.
  me.loco->ClampToNavMesh(q, -1, NavTagMasks::monsterWalkable);
  EXPECT_EQ(w.nav.tagOf(me.loco->_nearest_pathfindNode), 2);
  EXPECT_LT(flat(q, inSpawnArea), 0.1f);
}

TEST_F(LocomotionOnCourse, DestinationTestIsTrueWhilePendingAndMeasuresTheDestinationLessTheRadius) {
  auto me = w.walker("me", {10, 0, -10});
  // Without a path the answer is false even for the walker's own position and a reach of 100 m.
  EXPECT_FALSE(me.loco->will_Destination_touch_Coord({10, 0, -10}, 100));  // no path
  engine::navigation::PathRequest r;
  r.start = {10, 0, -10};
  r.end = {10, 0, -4};
  me.mover->destination = r.end;
  me.seeker->startPath(r);
  // Until the path is computed the answer is true for any place, here one far off with a reach of
  // 0. A caller must not read it as a measured result.
  EXPECT_TRUE(me.loco->will_Destination_touch_Coord({1000, 0, 1000}, 0));  // still computing
  w.run(1);
  ASSERT_TRUE(me.mover->hasPath());
  // The destination at z = -4 and the point at z = -1.5 are 2.5 m apart. Less the radius of 1 that
  // leaves 1.5, which the reaches 1.6 and 1.4 enclose.
  me.loco->_nav_radius = 1;
  EXPECT_TRUE(me.loco->will_Destination_touch_Coord({10, 0, -1.5f}, 1.6f));   // 2.5 - 1 <= 1.6
  EXPECT_FALSE(me.loco->will_Destination_touch_Coord({10, 0, -1.5f}, 1.4f));  // 2.5 - 1 > 1.4
}

TEST_F(LocomotionOnCourse, SeekerNarrowsTheTagsAndHandsThePathToTheMover) {
  auto me = w.walker("me", {10, 0, -10});
  me.seeker->traversableTags = NavTagMasks::playerWalkable;
  engine::navigation::PathRequest r;
  r.start = {10, 0, -10};
  r.end = {-15, 0, 15};  // inside the spawn area, tag 2: not reachable over tag 1
  r.nearestTagMask = NavTagMasks::everything;
  // The request keeps its default tag mask here, and the seeker's own tags come out.
  EXPECT_EQ(me.seeker->narrowed(r).tagMask, NavTagMasks::playerWalkable);
  // A request that asks for more than the seeker allows is cut down to what both have in common,
  // so it cannot widen the seeker's tags.
  r.tagMask = NavTagMasks::monsterWalkable | NavTagMasks::playerWalkable;
  EXPECT_EQ(me.seeker->narrowed(r).tagMask, NavTagMasks::playerWalkable);
  auto path = me.seeker->startPath(r);
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(me.mover->pathPending());
  w.run(1);
  EXPECT_TRUE(path->done());
  // The end lies on tag 2, yet no node of that tag may be in the path: the narrowing holds for the
  // request that startPath() really runs.
  for (engine::navigation::NavNode n : path->nodes) EXPECT_EQ(w.nav.tagOf(n), 1);
}

TEST_F(LocomotionOnCourse, ANewerSeekerRequestReplacesAPendingOneWhichIsNeitherFollowedNorTold) {
  auto me = w.walker("me", {10, 0, -10});
  // Takes the last corner of each path reported, which tells the two requests apart by where they
  // end.
  std::vector<glm::vec3> told;
  auto record = engine::navigation::NavSeeker::PathDone::lambda(
      nullptr, [&told](engine::navigation::NavPath& p) { told.push_back(p.corners.back()); });
  engine::navigation::PathRequest r;
  r.start = {10, 0, -10};
  r.end = {10, 0, -4};
  me.seeker->startPath(r, record);
  r.end = {4, 0, -10};
  // No frame has run since the first request, so that one is still pending when this one replaces
  // it.
  me.seeker->startPath(r, record);
  w.run(1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_LT(flat(told[0], {4, 0, -10}), 0.3f);
  ASSERT_TRUE(me.mover->hasPath());
  EXPECT_LT(flat(me.mover->pathCorners().back(), {4, 0, -10}), 0.3f);
  // Re-pathing again and again keeps to the seeker's two path objects once they are free.
  std::set<const engine::navigation::NavPath*> objects;
  for (int i = 0; i < 6; ++i) {
    // The end moves between x = 4, 5 and 6, so no request repeats the one before it.
    r.end = {4.0f + float(i % 3), 0, -10};
    // Only the address is kept. Holding on to the returned pointer would keep the path object in
    // use, and the seeker could not take it again.
    objects.insert(me.seeker->startPath(r).get());
    w.run(1);
    EXPECT_TRUE(me.mover->hasPath());
  }
  EXPECT_LE(objects.size(), 2u);
}

TEST_F(LocomotionOnCourse, SeekerPostProcessingDropsRepeatedCorners) {
  auto me = w.walker("me", {0, 0, 0});
  engine::navigation::NavPath p;
  // No request was made for this path, so its state is set by hand.
  p.state = engine::navigation::NavPath::State::Done;
  p.corners = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  me.seeker->postProcess(p);
  EXPECT_EQ(p.corners, (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  // Both corners are equal, yet both must stay: with one dropped there would be no segment left to
  // follow.
  p.corners = {{3, 0, 0}, {3, 0, 0}};
  me.seeker->postProcess(p);
  EXPECT_EQ(p.corners.size(), 2u);
}

struct DashRecord {
  int calls = 0;
  Character* dasher = nullptr;
  Character* target = nullptr;
  int64_t frame = -1;
};

class DashOnCourse : public LocomotionOnCourse {
 protected:
  // The two stand on opposite sides of the wall. The line between them is about 28.3 m long and
  // passes the gap at the origin. The teleports come after the first frames, so each dash starts
  // from these exact points.
  DashOnCourse() {
    dasher = w.walker("dasher", {10, 0, -10});
    target = w.walker("target", {-10, 0, 10});
    w.run(2);
    dasher.mover->teleport({10, 0, -10});
    target.mover->teleport({-10, 0, 10});
  }
  // The record is captured by reference, so it has to live until the dash has ended or been
  // cancelled.
  Locomotion_NavChar::DashCompleted recorder(DashRecord& r) {
    return Locomotion_NavChar::DashCompleted::lambda(nullptr, [&r, this](Character* d, Character* t) {
      ++r.calls;
      r.dasher = d;
      r.target = t;
      r.frame = w.clockFrame();
    });
  }
  /// Runs frames, stepping the dash in each while it lasts; returns the frames it took.
  int dashFrames(int limit = 1200) {
    // The limit of 1200 frames is 20 seconds at 60 frames a second, so a dash that gets stuck
    // fails its test instead of hanging it. The frame of the step that ends the dash is counted
    // too.
    int n = 0;
    while (dasher.loco->isDashing() && n < limit) {
      dasher.loco->DashTo_TravelNavPath();
      w.run(1);
      ++n;
    }
    return n;
  }
  NavWorld::Walker dasher{}, target{};
};

TEST_F(DashOnCourse, ADashGoesThroughTheGapAndEndsShortOfTheTargetTellingItsCallback) {
  DashRecord r;
  dasher.loco->Dash_to_Character(*target.character, recorder(r), NavTagMasks::playerWalkable, 1.5f, 6);
  EXPECT_TRUE(dasher.loco->isDashing());
  // The straight way less the 1.5 m kept from the target is about 26.8 m. At 6 m/s and 60 frames a
  // second that is some 268 frames, inside the limits of 240 and 480 below.
  const int frames = dashFrames();
  EXPECT_FALSE(dasher.loco->isDashing());
  ASSERT_EQ(r.calls, 1);
  EXPECT_EQ(r.dasher, dasher.character);
  EXPECT_EQ(r.target, target.character);
  const float d = flat(dasher.mover->position(), target.mover->position());
  EXPECT_GT(d, 1.0f);
  EXPECT_LT(d, 2.0f);
  // About 30 m through the gap at 6 m/s: five seconds, give or take the turns.
  EXPECT_GT(frames, 4 * 60);
  EXPECT_LT(frames, 8 * 60);
}

TEST_F(DashOnCourse, ADashCancelledByDeathTellsNoCallbackAndHandsShakes) {
  DashRecord r;
  dasher.loco->Dash_to_Character(*target.character, recorder(r), NavTagMasks::playerWalkable, 1.5f, 6);
  // Ten frames at 6 m/s cover about 1 m, so the dash is under way and far from its end when death
  // comes.
  for (int i = 0; i < 10; ++i) {
    dasher.loco->DashTo_TravelNavPath();
    w.run(1);
  }
  EXPECT_FALSE(dasher.loco->ready_for_finishDeath);
  dasher.loco->OnWillDie_soon();
  EXPECT_FALSE(dasher.loco->isDashing());
  EXPECT_EQ(dasher.loco->dashTarget(), nullptr);
  EXPECT_EQ(dasher.loco->willDieCalls, 1);
  EXPECT_TRUE(dasher.loco->ready_for_finishDeath);
  // With the dash cancelled this loop ends before its first step; it would finish a dash that had
  // survived, and the callback count would show it.
  dashFrames();
  EXPECT_EQ(r.calls, 0);
}

TEST_F(DashOnCourse, ANewDashTellsTheReplacedDashsCallbackBeforeItBegins) {
  auto other = w.walker("other", {12, 0, -4});
  w.run(1);
  DashRecord first, second;
  dasher.loco->Dash_to_Character(*target.character, recorder(first), NavTagMasks::playerWalkable, 1.5f, 6);
  // One step puts the first dash under way before the second replaces it.
  dasher.loco->DashTo_TravelNavPath();
  dasher.loco->Dash_to_Character(*other.character, recorder(second), NavTagMasks::playerWalkable, 1.5f, 6);
  // Checked without a frame in between: the first callback runs inside the second
  // Dash_to_Character() call. A callback therefore has to expect that another dash is about to
  // begin.
  ASSERT_EQ(first.calls, 1);
  EXPECT_EQ(first.target, target.character);
  EXPECT_EQ(second.calls, 0);
  EXPECT_EQ(dasher.loco->dashTarget(), other.character);
  dashFrames();
  // Still one: the end of the second dash must not tell the first callback again.
  EXPECT_EQ(first.calls, 1);
  ASSERT_EQ(second.calls, 1);
  EXPECT_EQ(second.target, other.character);
}

TEST_F(DashOnCourse, TheLastMetreTurnsTheDasherToFaceTheTarget) {
  DashRecord r;
  dasher.loco->Dash_to_Character(*target.character, recorder(r), NavTagMasks::playerWalkable, 1.5f, 6);
  dashFrames();
  glm::vec3 toTarget = target.mover->position() - dasher.mover->position();
  // Both directions are flattened, so a difference in height cannot spoil the comparison.
  toTarget.y = 0;
  const glm::vec3 forward = dasher.mover->rotation() * glm::vec3(0, 0, 1);
  // A dot product above 0.99 means the dasher faces the target to within about 8 degrees.
  EXPECT_GT(glm::dot(glm::normalize(toTarget), glm::normalize(glm::vec3(forward.x, 0, forward.z))), 0.99f);
}

// The authored test field -------------------------------------------------------------------------

class TestFieldWalk : public ::testing::Test {
 protected:
  // The std::string is needed: a bare literal would pick the bool constructor and load the
  // obstacle course.
  NavWorld w{std::string("Test Field")};
};

TEST_F(TestFieldWalk, TheKnightsPathFromTheStartGoesAroundTheWallToTheGoal) {
  ASSERT_TRUE(w.nav.hasActiveGraph());
  const glm::vec3 start = w.rootPosition("Start Point"), goal = w.rootPosition("Goal Point");
  auto knight = w.walker("knight", start);
  w.run(1);
  knight.mover->teleport(start);
  engine::navigation::PathRequest r;
  r.start = start;
  r.end = goal;
  // One mask limits the nodes the path may use, the other the nodes its ends may snap to; both are
  // set to the knight's tags.
  r.tagMask = r.nearestTagMask = NavTagMasks::playerWalkable;
  knight.seeker->startPath(r);
  w.run(1);
  ASSERT_TRUE(knight.mover->hasPath());
  const std::vector<glm::vec3> corners = knight.mover->pathCorners();
  ASSERT_GE(corners.size(), 3u) << "a straight line would cross the wall";
  // Walk it as a knight does: the mover stepped by hand every frame.
  bool crossedThroughTheWall = false;
  glm::vec3 last = knight.mover->position();
  // Stops after 1800 steps, 30 seconds of walking, so a walker that never arrives fails the check
  // below instead of looping on.
  for (int i = 0; i < 60 * 30 && !knight.mover->reachedEndOfPath(); ++i) {
    glm::vec3 next;
    glm::quat rot;
    // The first call works out the next position and rotation, the second applies them.
    knight.mover->movementUpdate(1.0f / 60, next, rot);
    knight.mover->finalizeMovement(next, rot);
    const glm::vec3 now = knight.mover->position();
    // A change of sign in z between two steps means the line z = 0 was crossed, and the x range is
    // where the wall stands. Going from z = -0.05 to 0.05 at x = 0 counts as a breach, at x = 8 it
    // does not.
    if ((last.z < 0) != (now.z < 0) && now.x > -11.5f && now.x < 7.5f) crossedThroughTheWall = true;
    last = now;
    w.run(1);
  }
  EXPECT_TRUE(knight.mover->reachedEndOfPath());
  EXPECT_LT(flat(knight.mover->position(), goal), 0.5f);
  EXPECT_FALSE(crossedThroughTheWall);
}

TEST_F(TestFieldWalk, TheWildWoodIsTagZeroAndTheSpawnHollowTagTwo) {
  const struct {
    const char* root;
    int tag;
  } cases[] = {{"Wild Wood", 0}, {"Spawn Hollow", 2}, {"Start Point", 1}, {"Goal Point", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    // No mask is given, so ground of tag 0 and tag 2 can be the answer as well as tag 1.
    engine::navigation::NearestPoint n = w.nav.nearest(w.rootPosition(c.root) + glm::vec3(0.3f, 0, 0.3f));
    ASSERT_TRUE(n.found());
    EXPECT_EQ(w.nav.tagOf(n.node), c.tag);
  }
  // The knight's tags keep it out of the hollow.
  engine::navigation::NearestPoint out = w.nav.nearest(w.rootPosition("Spawn Hollow"), -1, NavTagMasks::playerWalkable);
  EXPECT_GT(flat(out.point, w.rootPosition("Spawn Hollow")), 3.5f);
}

}  // namespace
}  // namespace hw::test

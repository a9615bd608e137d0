// Monster locomotion on the obstacle course: the delivery out of the spawn area, the reachable
// flag, the distance band on true path lengths, the locks and pushes, and the death movement.
#include <gtest/gtest.h>

#include <cstring>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/navigation/nav_seeker.h"
#include "game/combat/NavTagMasks.h"
#include "tests/game/monsters/MonsterField.h"

namespace hw::test {
namespace {

struct LocoField : MonsterField {
  TestCharacter* striker = nullptr;
  void kill(Character* c) {
    if (!striker) striker = character("striker");
    c->GlueAbility(*ability(striker, -1000000.0f), 0, 1);
  }
};

TEST(MonsterDelivery, WalksFromTheSpawnAreaToItsNearestEdgeAndBecomesReachable) {
  LocoField f;
  auto made = f.deployed(MonsterField::kSpawnCentre, false);
  EXPECT_EQ(made.spawn->begun, 1);
  EXPECT_FALSE(made.loco->reachableByPlayer());
  f.runUntil(10, [&] { return made.loco->reachableByPlayer(); });
  ASSERT_TRUE(made.loco->reachableByPlayer());
  // The four edges are equally far: the first (south) one is walked to, out of the tag-2 area.
  const glm::vec3 p = made.mover->position();
  EXPECT_LT(p.z, 11.3f);
  EXPECT_NEAR(p.x, MonsterField::kSpawnCentre.x, 1.0f);
  f.run(2);
  EXPECT_EQ(made.loco->navAgentSeeker()->traversableTags, NavTagMasks::playerWalkable);
  // The brain starts only now; the knight is far, so it wanders.
  EXPECT_GE(made.brain->decisionCount(), 1);
  EXPECT_EQ(made.loco->mode(), LocoNavigateMode::wanderAroundPoint);
}

TEST(MonsterDelivery, WithoutSpawnerOrEdgesTheWalkEndsAndTheMonsterIsNeverReachable) {
  for (bool noEdges : {false, true}) {
    SCOPED_TRACE(noEdges ? "a spawner without edges" : "no spawner");
    LocoField f;
    if (noEdges) f.spawner->edges.clear();
    auto made = f.deployed(MonsterField::kSpawnCentre, true, noEdges);
    f.runSeconds(2);
    EXPECT_FALSE(made.loco->reachableByPlayer());
    EXPECT_EQ(made.loco->navAgentSeeker()->traversableTags, NavTagMasks::playerWalkable);
    EXPECT_EQ(made.brain->decisionCount(), 0);
    EXPECT_LT(flatDistance(made.mover->position(), MonsterField::kSpawnCentre), 0.3f);
  }
}

TEST(MonsterDelivery, AMonsterAlreadyJoinedToTheKnightIsReachableAtOnceAndDoesNotWalk) {
  LocoField f;
  const glm::vec3 start{5, 0, -5};
  auto made = f.deployed(start, false);
  f.run(3);
  EXPECT_TRUE(made.loco->reachableByPlayer());
  EXPECT_LT(flatDistance(made.mover->position(), start), 0.3f);
}

TEST(MonsterDelivery, WhilePausedTheWalkNeitherMovesNorEnds) {
  LocoField f;
  auto made = f.deployed(MonsterField::kSpawnCentre, false);
  f.run(3);  // the edge path is computed, the walk has begun
  Core::PauseGame(true);
  const glm::vec3 before = made.mover->position();
  f.run(60);
  EXPECT_LT(glm::distance(made.mover->position(), before), 0.05f);
  EXPECT_FALSE(made.loco->reachableByPlayer());
  Core::PauseGame(false);
  f.runUntil(10, [&] { return made.loco->reachableByPlayer(); });
  EXPECT_TRUE(made.loco->reachableByPlayer());
}

// The distance band ----------------------------------------------------------------------------------------

TEST(MonsterDistanceBand, StandsFleesOrApproachesByTheTruePathLength) {
  struct Case {
    const char* name;
    glm::vec3 start, destination, band;
    double seconds;
    float minDist, maxDist;  // straight distance to the destination at the end
    bool southOfWall;
  } cases[] = {
      // 5 m of path inside (3, 4, 6): stands.
      {"inside the band it stands", {8, 0, 5}, {8, 0, 10}, {3, 4, 6}, 1.5, 4.7f, 5.3f, false},
      // 1 m of path: too near, it flees about 7 m (along the wall) and then stands inside the band.
      {"too near it flees", {8, 0, 5}, {8, 0, 6}, {6, 8, 10}, 5.0, 4.5f, 10.5f, false},
      // 1 m of path in a band of (2.5, 3, 4): a flee of 2.1 m on open ground, then it stands.
      {"a little too near it flees a short way", {12, 0, -12}, {12, 0, -11}, {2.5f, 3, 4}, 3.0, 2.5f, 4.0f, true},
      // 4 m apart in a straight line, but about 16 m of path through the gap: too far, it walks
      // around the wall and stops about 2 m of path short.
      {"the true length is far: it approaches around the wall", {8, 0, 2}, {8, 0, -2}, {1, 2, 6}, 10.0, 0.0f, 4.0f,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocoField f;
    auto made = f.deployed(c.start, false, false);  // no spawner: the brain never starts
    made.loco->set_destination(c.destination);
    made.loco->set_stayWithinRange_mode(c.band);
    f.runSeconds(c.seconds);
    const glm::vec3 p = made.mover->position();
    const float d = flatDistance(p, c.destination);
    EXPECT_GE(d, c.minDist);
    EXPECT_LE(d, c.maxDist);
    EXPECT_EQ(p.z < 0.0f, c.southOfWall);
    EXPECT_GT(made.loco->pathsPlanned(), 0);
  }
}

TEST(MonsterDistanceBand, AHeldMoveLockKeepsThePlaceEvenWhenPushedAndStillTurns) {
  LocoField f;
  const glm::vec3 start{8, 0, 5};
  auto made = f.deployed(start, false, false);
  made.loco->set_destination({8, 0, 20});
  made.loco->set_stayWithinRange_mode({1, 2, 3});
  int holder = 0;
  made.loco->ignoreMoveCommands_lock().Lock(&holder);
  made.monster->incap()->add_PushVec({3, 0, 0}, 1.0f, Push_Loco_Vec::How::strong, 0);
  f.runSeconds(1.5);
  EXPECT_LT(flatDistance(made.mover->position(), start), 0.05f);
  made.loco->ignoreMoveCommands_lock().quit_the_lock(&holder);
  f.runSeconds(1.5);
  EXPECT_GT(made.mover->position().z, start.z + 2.0f);
}

// The mover's own step by the monster's state: free, it walks toward its goal; stunned or rooted
// it stands where it stood (and turns toward the goal, standing in the band's mode).
TEST(MonsterDistanceBand, StunnedOrRootedItStandsAndTurnsFreeItWalks) {
  struct Case {
    const char* name;
    bool stun, root, walks;
  } cases[] = {{"free", false, false, true}, {"stunned", true, false, false}, {"rooted", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocoField f;
    const glm::vec3 start{8, 0, 5};
    auto made = f.deployed(start, false, false);
    f.runSeconds(0.2);
    const glm::vec3 before = made.mover->position();
    const glm::quat facing = made.mover->rotation();
    made.loco->set_destination({20, 0, 5});
    made.loco->set_stayWithinRange_mode({1, 2, 3});
    int holder = 0;
    if (c.stun) made.monster->incap()->_incapacit_stunned.Lock(&holder);
    if (c.root) made.monster->incap()->_incapacit_rooted.Lock(&holder);
    f.runSeconds(1.0);
    const glm::vec3 p = made.mover->position();
    EXPECT_EQ(p.x > before.x + 1.0f, c.walks) << p.x;
    if (!c.walks) {
      EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << "exactly where it stood";
      EXPECT_NE(made.mover->rotation(), facing) << "it turns toward the goal";
    }
  }
}

// Held while it walks (stunned, rooted or under the move lock), a monster stands: its measured
// speed falls to zero, so it no longer walks on the spot and, in the band's mode, turns toward a
// destination behind it; let go, it walks again from rest.
TEST(MonsterDistanceBand, HeldWhileWalkingItsSpeedFallsToZeroAndItTurns) {
  enum class Hold { Stun, Root, MoveLock };
  for (Hold hold : {Hold::Stun, Hold::Root, Hold::MoveLock}) {
    SCOPED_TRACE(static_cast<int>(hold));
    LocoField f;
    auto made = f.deployed({8, 0, 5}, false, false);
    f.runSeconds(0.2);
    made.loco->set_destination({8, 0, 25});
    made.loco->set_stayWithinRange_mode({1, 2, 3});
    f.runSeconds(1.0);
    ASSERT_GT(made.loco->witnessed_SpeedPerSec(), 1.0f) << "walking before the hold";
    int holder = 0;
    switch (hold) {
      case Hold::Stun: made.monster->incap()->_incapacit_stunned.Lock(&holder); break;
      case Hold::Root: made.monster->incap()->_incapacit_rooted.Lock(&holder); break;
      case Hold::MoveLock: made.loco->ignoreMoveCommands_lock().Lock(&holder); break;
    }
    const glm::vec3 held = made.mover->position();
    made.loco->set_destination(held + glm::vec3(-6, 0, -8));  // now behind it, to one side
    f.runSeconds(1.0);
    EXPECT_EQ(made.loco->witnessed_SpeedPerSec(), 0.0f);
    EXPECT_LT(flatDistance(made.mover->position(), held), 1e-4f);
    const glm::vec3 fwd = made.mover->rotation() * glm::vec3(0, 0, 1);
    EXPECT_LT(glm::distance(fwd, glm::vec3(-0.6f, 0, -0.8f)), 0.05f) << "turned to face the destination";
    switch (hold) {
      case Hold::Stun: made.monster->incap()->_incapacit_stunned.quit_the_lock(&holder); break;
      case Hold::Root: made.monster->incap()->_incapacit_rooted.quit_the_lock(&holder); break;
      case Hold::MoveLock: made.loco->ignoreMoveCommands_lock().quit_the_lock(&holder); break;
    }
    f.runSeconds(1.5);
    EXPECT_LT(made.mover->position().z, held.z - 2.0f) << "let go, it walks toward the destination";
  }
}

TEST(MonsterDistanceBand, InStopPathfindingNothingMovesItNotEvenPushes) {
  LocoField f;
  const glm::vec3 start{8, 0, 5};
  auto made = f.deployed(start, false, false);
  made.monster->incap()->add_PushVec({3, 0, 0}, 1.0f, Push_Loco_Vec::How::strong, 0);
  bool called = false;
  made.loco->add_onPathEnd_reached(&called, [&called] { called = true; });
  f.runSeconds(1.5);
  EXPECT_EQ(made.loco->mode(), LocoNavigateMode::StopPathfinding);
  EXPECT_LT(flatDistance(made.mover->position(), start), 0.05f);
  EXPECT_FALSE(called);
}

TEST(MonsterDistanceBand, PathEndHandlersRunOnceAtTheEndOfAPath) {
  LocoField f;
  auto made = f.deployed({8, 0, 5}, false, false);
  int calls = 0;
  made.loco->add_onPathEnd_reached(&calls, [&calls] { ++calls; });
  made.loco->add_onPathEnd_reached(&calls, [&calls] { calls += 10; });  // the same key replaces
  EXPECT_EQ(made.loco->pathEndHandlerCount(), 1u);
  made.loco->set_destination({8, 0, 12});
  made.loco->set_stayWithinRange_mode({0, 1, 2});
  f.runSeconds(4);
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(made.loco->pathEndHandlerCount(), 0u);
}

// Death ---------------------------------------------------------------------------------------------------------------

TEST(MonsterLocoDeath, BeforeTheDeathIsAnnouncedTheHookOnlyLogs) {
  LocoField f;
  auto made = f.deployed({8, 0, 5}, false, false);
  made.loco->set_destination({8, 0, 15});
  made.loco->set_stayWithinRange_mode({0, 1, 2});
  f.run(2);
  engine::LogCapture log;
  made.loco->OnWillDie_soon();
  EXPECT_TRUE(log.contains("OnWillDie_soon called for WanderChaseFlee_MonsterLoco"));
  const glm::vec3 before = made.mover->position();
  f.runSeconds(1);
  EXPECT_GT(glm::distance(made.mover->position(), before), 1.0f) << "the loops still run";
  EXPECT_FALSE(made.loco->ready_for_finishDeath);
}

TEST(MonsterLocoDeath, TheDeathMovementStopsTheLoopsAndReportsReadyAfterAboutThreeAndAHalfSeconds) {
  LocoField f;
  auto made = f.deployed({8, 0, 5}, true, false);
  made.loco->set_destination({8, 0, 15});
  made.loco->set_stayWithinRange_mode({0, 1, 2});
  f.run(2);
  engine::Handle<FieldMonster> monster(made.monster);
  f.kill(made.monster);
  f.run(2);
  ASSERT_TRUE(monster);
  const glm::vec3 at = made.mover->position();
  f.runSeconds(3.0);
  ASSERT_TRUE(monster) << "not before 3.6 s";
  EXPECT_FALSE(made.loco->ready_for_finishDeath);
  EXPECT_LT(glm::distance(made.mover->position(), at), 0.05f);
  f.runSeconds(1.0);
  EXPECT_FALSE(monster) << "ready, and the brain too: destroyed";
}

}  // namespace
}  // namespace hw::test

// The knight's touch-path walk on the obstacle course: placement, the walk around the wall, the
// ramp and the three locks, pause, death and restart.
#include "game/player/PlayerKnightLocomotion.h"

#include <gtest/gtest.h>

#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "KnightField.h"
#include "game/player/AnimMoveStyle_via_HeldItems.h"
#include "game/progression/CurrentGear_Holder.h"
#include "game/progression/GearPiece.h"

namespace hw::test {
namespace {

// Lies 10 m beyond the wall's line at z = 0 and, at x = -10, well to the side of the gap, which
// spans |x| < 2.
constexpr glm::vec3 kNorth{-10, 0, 10};

class KnightWalkTest : public ::testing::Test {
 protected:
  KnightWalkTest() { f.run(2); }  // started: on the start marker, the walk loop running
  /// Sends a destination and runs until the path is followed.
  void sendTo(glm::vec3 p) {
    f.loco->SetNavDestin_viaTouch(p);
    f.run(2);
  }
  // Angle in degrees between the knight's facing and the direction to the target, both flattened
  // onto the ground; it has no sign. The clamp keeps a dot product rounded to just above 1 from
  // turning acos into NaN. The target must not lie straight above or below the knight, since a
  // zero vector cannot be normalized.
  float yawTowards(glm::vec3 target) const {
    const glm::vec3 fwd = f.mover->rotation() * glm::vec3(0, 0, 1);
    glm::vec3 to = target - f.knightPos();
    to.y = 0;
    return glm::degrees(
        std::acos(glm::clamp(glm::dot(glm::normalize(glm::vec3(fwd.x, 0, fwd.z)), glm::normalize(to)), -1.0f, 1.0f)));
  }
  KnightField f;
};

TEST_F(KnightWalkTest, TheFirstFramePutsTheKnightOnTheStartMarker) {
  EXPECT_LT(flatDistance(f.knightPos(), KnightField::kStart), 0.05f);
  EXPECT_EQ(f.loco->pathByTouch(), nullptr);
}

TEST_F(KnightWalkTest, ATouchedDestinationBeyondTheWallIsReachedThroughTheGap) {
  sendTo(kNorth);
  ASSERT_TRUE(f.loco->pathByTouch());
  EXPECT_TRUE(f.loco->pathByTouch()->succeeded());
  // Starts true and is rewritten at a crossing. A knight that never crosses is caught by the
  // distance check, as the destination lies beyond the wall.
  bool crossedInGap = true;
  float prevZ = f.knightPos().z;
  // At most 20 s of frames, so a knight that gets stuck fails the test instead of hanging it.
  for (int i = 0; i < 60 * 20 && flatDistance(f.knightPos(), kNorth) > 0.5f; ++i) {
    f.run();
    const glm::vec3 p = f.knightPos();
    // A change of sign in z between two frames marks the crossing; x is tested at that moment.
    if (prevZ < 0 && p.z >= 0) crossedInGap = std::abs(p.x) < 2;
    prevZ = p.z;
  }
  EXPECT_LT(flatDistance(f.knightPos(), kNorth), 0.5f);
  EXPECT_TRUE(crossedInGap) << "the knight crossed the wall's line inside its 4 m gap";
}

TEST_F(KnightWalkTest, AnAbilityUseStopsTheKnightAtOnceAndTheNextTouchRampsUpInAFifthOfASecond) {
  sendTo(kNorth);
  // Half a second, well past the 0.2 s ramp, so the knight is at full speed when it is stopped.
  f.run(30);
  // Takes the touch-path lock and leaves the path itself in place; the next touched destination
  // releases the lock.
  f.loco->OnAbilUsed_ForgetTouchPath();
  f.run();
  EXPECT_FLOAT_EQ(f.loco->allowMove_coeff01(), 0) << "stopped within its first frame";
  const glm::vec3 held = f.knightPos();
  f.run(20);
  EXPECT_LT(flatDistance(f.knightPos(), held), 1e-4f);
  EXPECT_EQ(f.loco->witnessed_SpeedPerSec(), 0.0f) << "standing, it does not run on the spot";
  ASSERT_TRUE(f.loco->pathByTouch()) << "the path stays";
  f.loco->SetNavDestin_viaTouch(kNorth);
  // Checked before any frame runs: the touch itself opens the lock, and the ramp then needs frames
  // to rise.
  EXPECT_FALSE(f.loco->stopMoveTouchPath_lock().isLocked());
  f.run(6);  // 0.1 s
  // Half of the 0.2 s ramp has passed, so the value is near 0.5; the wide bounds allow for a frame
  // more or less.
  EXPECT_GT(f.loco->allowMove_coeff01(), 0.3f);
  EXPECT_LT(f.loco->allowMove_coeff01(), 1);
  // Brings the total to 0.21 s, just past the end of the ramp.
  f.runSeconds(0.11);
  EXPECT_FLOAT_EQ(f.loco->allowMove_coeff01(), 1);
}

// Regression: a held knight's mover stands (its velocity is zero, so the knight does not run on
// the spot), and after the hold the mover's own acceleration came on top of the walk ramp: 0.1 s
// after the hold ended the knight walked at a quarter of full speed. The ramp alone brings it back:
// half speed after 0.1 s, full speed after 0.2 s.
TEST_F(KnightWalkTest, AfterAHoldTheRampAloneBringsTheKnightBackToFullSpeed) {
  // A way to stop the knight and the matching way to free it. The caller passes the owner in, so
  // that release uses the same address as take; a lock knows its holder by it.
  struct Hold {
    const char* name;
    void (*take)(PlayerKnightLocomotion&, int&);
    void (*release)(PlayerKnightLocomotion&, int&);
  };
  const Hold holds[] = {
      {"an ability use, then a new touch", [](PlayerKnightLocomotion& l, int&) { l.OnAbilUsed_ForgetTouchPath(); },
       [](PlayerKnightLocomotion& l, int&) { l.SetNavDestin_viaTouch(kNorth); }},
      {"a movement hold, then its release",
       [](PlayerKnightLocomotion& l, int& owner) { l.stopMoving_lock().Lock(LockOwner(&owner)); },
       [](PlayerKnightLocomotion& l, int& owner) { l.stopMoving_lock().quit_the_lock(LockOwner(&owner)); }},
  };
  const float dt = 1.0f / 60;
  // Runs one frame itself and returns the speed over it, so every call also moves the ramp on by a
  // frame.
  auto speedOverAFrame = [&] {
    const glm::vec3 from = f.knightPos();
    f.run();
    return flatDistance(f.knightPos(), from) / dt;
  };
  for (const Hold& hold : holds) {
    SCOPED_TRACE(hold.name);
    // Puts the knight back on the start marker, so the second hold has the same stretch of path
    // ahead as the first.
    Core::Restart_CurrentScenes();
    f.run(2);
    sendTo(kNorth);
    f.run(30);
    const float full = f.mover->maxSpeed;
    // An assertion, because the fractions checked below mean nothing unless the knight reached
    // full speed first.
    ASSERT_NEAR(speedOverAFrame(), full, 0.02f * full) << "walking at full speed before the hold";
    int owner = 0;
    hold.take(*f.loco, owner);
    f.run(20);
    ASSERT_EQ(f.loco->witnessed_SpeedPerSec(), 0.0f) << "held, it stands";
    hold.release(*f.loco, owner);
    // The frame measured next is the sixth after the release: 6 of the ramp's 12 frames, so half
    // speed. Five more frames make the following measurement the twelfth, at full speed.
    f.run(5);
    EXPECT_NEAR(speedOverAFrame(), 0.5f * full, 0.05f * full) << "0.1 s after the hold: half speed";
    f.run(5);
    EXPECT_NEAR(speedOverAFrame(), full, 0.02f * full) << "0.2 s after the hold: full speed";
  }
}

TEST_F(KnightWalkTest, HeldByTheStopMovingLockTheKnightStaysButStillTurnsTowardItsPath) {
  int owner = 0;
  f.loco->stopMoving_lock().Lock(LockOwner(&owner));
  // Sent while the lock is held: a path is still found, and it gives the knight something to turn
  // toward.
  sendTo(kNorth);
  const glm::vec3 held = f.knightPos();
  f.run(30);
  EXPECT_LT(flatDistance(f.knightPos(), held), 1e-4f);
  EXPECT_EQ(f.loco->witnessed_SpeedPerSec(), 0.0f) << "standing, it does not run on the spot";
  // Measured against the next point the mover steers to, not the final destination, because the
  // path bends around the wall.
  EXPECT_LT(yawTowards(f.mover->steeringTarget()), 2.0f);
  f.loco->stopMoving_lock().quit_the_lock(LockOwner(&owner));
  // No new touch is sent. The path outlives the hold, and releasing the lock is enough to set the
  // knight walking.
  f.run(30);
  EXPECT_GT(flatDistance(f.knightPos(), held), 0.5f);
}

TEST_F(KnightWalkTest, TheStopRotatingLockAloneChangesNothingInWalking) {
  int owner = 0;
  f.loco->stopRotating_lock().Lock(LockOwner(&owner));
  sendTo(kNorth);
  const glm::vec3 from = f.knightPos();
  f.run(30);
  EXPECT_GT(flatDistance(f.knightPos(), from), 0.5f);
}

TEST_F(KnightWalkTest, WhilePausedTheKnightDoesNotWalk) {
  sendTo(kNorth);
  f.run(10);
  Core::PauseGame(true);
  const glm::vec3 held = f.knightPos();
  f.run(30);
  EXPECT_LT(flatDistance(f.knightPos(), held), 1e-3f);
  Core::PauseGame(false);
}

TEST_F(KnightWalkTest, DeathStopsTheWalkAtOnceAndIsReadyTwoAndAHalfSecondsLater) {
  sendTo(kNorth);
  f.run(20);
  const double t0 = f.world.clock().time;
  f.loco->OnWillDie_soon();
  // Read before any frame has run since the death call, so even one further step of walking would
  // show.
  const glm::vec3 held = f.knightPos();
  f.run(30);
  EXPECT_LT(flatDistance(f.knightPos(), held), 1e-4f);
  while (!f.loco->ready_for_finishDeath && f.world.clock().time < t0 + 5) f.run();
  // The delay is counted in whole frames, hence the margin of 1.5 frames (0.025 s). The loop gives
  // up after 5 s, and a flag that was not raised by then fails here.
  EXPECT_NEAR(f.world.clock().time - t0, 2.5, 1.5 / 60);
}

TEST_F(KnightWalkTest, ARestartDropsTheMovementHoldsButKeepsTheTouchPathLock) {
  int tutorial = 0;
  f.loco->stopMoving_lock().Lock(LockOwner(&tutorial));
  f.loco->stopRotating_lock().Lock(LockOwner(&tutorial));
  f.loco->OnAbilUsed_ForgetTouchPath();
  // This touch releases the touch-path lock taken one line earlier, so the first restart meets the
  // two movement holds alone.
  sendTo(kNorth);
  f.run(10);
  Core::Restart_CurrentScenes();
  EXPECT_FALSE(f.loco->stopMoving_lock().isLocked());
  EXPECT_FALSE(f.loco->stopRotating_lock().isLocked());
  // The emptied locks keep the room they were given when the knight was made.
  EXPECT_GE(f.loco->stopMoving_lock().capacity(), PlayerKnightLocomotion::kLockOwnersReserved);
  EXPECT_GE(f.loco->stopRotating_lock().capacity(), PlayerKnightLocomotion::kLockOwnersReserved);
  EXPECT_GE(f.loco->stopMoveTouchPath_lock().capacity(), PlayerKnightLocomotion::kLockOwnersReserved);
  EXPECT_EQ(f.loco->pathByTouch(), nullptr);
  // Taken again with no touch after it, so the second restart finds this lock held and must leave
  // it so.
  f.loco->OnAbilUsed_ForgetTouchPath();
  Core::Restart_CurrentScenes();
  EXPECT_TRUE(f.loco->stopMoveTouchPath_lock().isLocked());
  f.run(2);
  EXPECT_LT(flatDistance(f.knightPos(), KnightField::kStart), 0.05f);
  // Free to walk again after the next touch.
  sendTo(kNorth);
  // The touch just sent has released the touch-path lock that the restart kept, so the knight can
  // leave the marker.
  const glm::vec3 from = f.knightPos();
  f.run(30);
  EXPECT_GT(flatDistance(f.knightPos(), from), 0.5f);
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

TEST(KnightMoveStyle, TheHeldPiecesTable) {
  KnightField f;
  engine::GameObject* pieces = f.world.createObject("pieces");
  // Works with both arguments null: the styles and the count of changes are kept in the object
  // itself, and the table reads those.
  AnimMoveStyle_via_HeldItems style(nullptr, nullptr);
  struct Row {
    const char* name;
    std::optional<HandHeldType> weapon;  // none: an empty hand
    int expected;                        // -1: left as it was
  };
  // The order matters. The shield follows the mace and must keep 2, and the free hand follows the
  // staff and must keep 1, so a reset to 0 would be noticed.
  const Row rows[] = {{"an empty hand", std::nullopt, 0},        {"a light sword", HandHeldType::light_sword, 1},
                      {"a big mace", HandHeldType::big_mace, 2}, {"a shield keeps the value", HandHeldType::shield, -1},
                      {"a staff", HandHeldType::staff, 1},       {"a free hand keeps it", HandHeldType::free_hand, -1}};
  int changes = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int before = style.rightStyle();
    // Stays null for the empty hand, which is how a bare grip is reported.
    Weapon_GearPiece* piece = nullptr;
    if (r.weapon) {
      piece = pieces->addComponent<Weapon_GearPiece>();
      piece->_weaponType = *r.weapon;
    }
    style.setAnimParam_Hand(CharacterBodypart::rightPalmGrip_Transf, piece);
    EXPECT_EQ(style.changes(), ++changes) << "the trigger is set every time";
    EXPECT_EQ(style.rightStyle(), r.expected < 0 ? before : r.expected);
  }
  style.setAnimParam_Hand(CharacterBodypart::helm_Transf, nullptr);
  EXPECT_EQ(style.changes(), changes) << "other body parts are ignored";
}

TEST(KnightMoveStyle, TheLocomotionListensToTheKnightsGearHolder) {
  KnightField f;
  auto* gear = f.knight->gameObject().addComponent<CurrentGear_Holder>();
  // The gear is set before the first frames, so the locomotion finds the holder when it creates
  // its move style.
  f.knight->setGear(gear);
  f.run(2);
  AnimMoveStyle_via_HeldItems* style = f.loco->moveStyle_via_HandHeld();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->changes(), 2) << "both palm grips applied at creation";
  EXPECT_EQ(style->leftStyle(), 0);
  // Raises the holder's event by hand; the count going from 2 to 3 proves that the locomotion is
  // subscribed to it.
  gear->_onGearPieceChanged(CharacterBodypart::leftPalmGrip_Transf, nullptr);
  EXPECT_EQ(style->changes(), 3);
}

}  // namespace
}  // namespace hw::test

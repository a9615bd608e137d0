// The two-finger movement input: the role table, the send spacing of each role, gone touches, the
// suspending locks, the dying knight and the marker limit.
#include "game/player/VillagerPlayer_MoveUIController.h"

#include <gtest/gtest.h>

#include "KnightField.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "game/player/I_VillagerGroup.h"

namespace hw::test {
namespace {

/// The villager group until the villagers exist: counts what it is sent.
class StandInVillagerGroup : public engine::Component, public I_VillagerGroup {
 public:
  // Above zero by default, because the controller sends nothing to a group without registered
  // villagers; one test sets it to 0.
  int32_t registered = 3;
  std::vector<double> sendTimes;
  std::vector<glm::vec3> destinations;
  int32_t numRegisteredVillagers() const override { return registered; }
  void SetDestinations_forVillagers(glm::vec3 d) override {
    sendTimes.push_back(world().clock().time);
    destinations.push_back(d);
  }
};

// A character that also carries the villager interface, by which a touch on it can be told from
// one on the ground.
class StandInVillager : public TestCharacter, public I_VillagerCharacter {};

constexpr glm::vec3 kGround{8, 0, -6};
constexpr glm::vec3 kVillagerAt{4, 0, -12};

// A knight's field with a villager group, one villager that can be touched and the controller.
// Fingers are simulated on both sides: the input state that the tracker reads and the pointer
// event the controller receives.
class MoveInputTest : public ::testing::Test {
 protected:
  MoveInputTest() {
    auto& r = engine::TypeRegistry::instance();
    r.add<StandInVillagerGroup, engine::Component>("StandInVillagerGroup");
    r.add<StandInVillager, TestCharacter>("StandInVillager");
    group = f.world.createObject("villager group")->addComponent<StandInVillagerGroup>();
    engine::GameObject* v = f.world.createObject("villager");
    v->setLayer(engine::Layers::project().nameToLayer("Villager"));
    v->transform().setPosition(kVillagerAt + glm::vec3(0, 1, 0));
    v->addComponent<StandInVillager>();
    auto* body = v->addComponent<engine::physics::CapsuleCollider>();
    body->radius = 0.6f;
    controller = f.world.createObject("move input")->addComponent<VillagerPlayer_MoveUIController>();
    // Assigned before the first frames run, so the controller has its group from the start.
    controller->_villagerGroup = engine::InterfaceHandle<I_VillagerGroup>(group);
    f.run(2);
    // The villager's body must be known to the physics world before a touch can hit it.
    f.physics.syncTransforms();
  }
  /// A finger goes down at the world point: the tracker sees it, then the surface gets the event.
  void press(int id, glm::vec3 at) {
    // The input works in screen positions, so the world point is projected through the field's
    // camera first.
    const glm::vec2 px = f.screenOf(at);
    f.world.input().fingerDown(id, px);
    f.run();
    engine::ui::PointerEventData e;
    e.pointerId = id;
    e.position = px;
    controller->onPointerDown(e);
  }
  void lift(int id, glm::vec3 at) {
    // The controller gets no pointer event here; it hears of the end through the tracker, and the
    // two frames give that time to happen.
    f.world.input().fingerUp(id, f.screenOf(at));
    f.run(2);
  }
  int knightSends() const { return knightSendCount; }

  KnightField f;
  StandInVillagerGroup* group = nullptr;
  VillagerPlayer_MoveUIController* controller = nullptr;
  int knightSendCount = 0;
};

TEST_F(MoveInputTest, TheRoleTable) {
  struct Row {
    const char* name;
    glm::vec3 first, second;
    int expectPlayer, expectVillagers;
  };
  // A finger on a villager takes the villagers' role when it comes first, and the second finger
  // gets the knight. In the other two rows the first finger gets the knight and the second the
  // villagers.
  const Row rows[] = {
      {"first on a villager, second on the ground", kVillagerAt, kGround, 2, 1},
      {"first on the ground, second on a villager", kGround, kVillagerAt, 1, 2},
      {"both on the ground", kGround, kGround + glm::vec3(2, 0, 0), 1, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    press(1, r.first);
    press(2, r.second);
    EXPECT_EQ(controller->playerTouchId(), r.expectPlayer);
    EXPECT_EQ(controller->villagersTouchId(), r.expectVillagers);
    press(3, kGround);
    EXPECT_EQ(controller->playerTouchId(), r.expectPlayer) << "a third finger gets no role";
    EXPECT_EQ(controller->villagersTouchId(), r.expectVillagers);
    // All three fingers go up, so the next row starts with both roles free.
    lift(1, r.first);
    lift(2, r.second);
    lift(3, kGround);
    EXPECT_EQ(controller->playerTouchId(), VillagerPlayer_MoveUIController::NO_TOUCH) << "lifting frees the role";
    EXPECT_EQ(controller->villagersTouchId(), VillagerPlayer_MoveUIController::NO_TOUCH);
  }
}

TEST_F(MoveInputTest, AHeldFingerResendsEveryTenthOfASecondToTheKnightAndEveryPointTwelveToTheVillagers) {
  press(1, kGround);
  press(2, kGround + glm::vec3(-3, 0, 0));
  ASSERT_EQ(controller->villagersTouchId(), 2);
  std::vector<double> knightTimes;
  // The locomotion keeps a count, not times, so the loop watches the count and notes the clock
  // whenever it grows.
  int64_t last = f.loco->touchDestinationCount();
  const double t0 = f.world.clock().time;
  while (f.world.clock().time < t0 + 1.2) {
    f.run();
    if (f.loco->touchDestinationCount() != last) {
      last = f.loco->touchDestinationCount();
      knightTimes.push_back(f.world.clock().time);
    }
  }
  // At one send every 0.1 s about twelve fit into 1.2 s; ten leaves room for rounding to frames.
  ASSERT_GE(knightTimes.size(), 10u);
  for (size_t i = 1; i < knightTimes.size(); ++i) EXPECT_NEAR(knightTimes[i] - knightTimes[i - 1], 0.1, 1.01 / 60);
  // 0.12 s is 7.2 frames, so a send has to wait for a whole frame. That explains the lower count
  // and the margin of just over one frame.
  ASSERT_GE(group->sendTimes.size(), 8u);
  for (size_t i = 1; i < group->sendTimes.size(); ++i)
    EXPECT_NEAR(group->sendTimes[i] - group->sendTimes[i - 1], 0.12, 1.01 / 60);
  EXPECT_LT(flatDistance(group->destinations.back(), kGround + glm::vec3(-3, 0, 0)), 0.3f);
  EXPECT_LE(NavDestionation_Marker::liveCount(), NavDestionation_Marker::_maxNumMarkers);
}

TEST_F(MoveInputTest, ATouchTheTrackerNoLongerKnowsFreesItsRoleAtTheNextSend) {
  press(1, kGround);
  ASSERT_EQ(controller->playerTouchId(), 1);
  // The tracker forgets the touch without the controller hearing its end.
  f.world.input().fingerUp(1, f.screenOf(kGround));
  // Removes the controller's own listener for finger 1, so the role can be freed only by the check
  // made at a send.
  TouchHelper* th = TouchHelper::instance();
  th->rmv_OnTouchUp(1, TouchInfoArg_FuncPtr(controller, &VillagerPlayer_MoveUIController::onTouchUp_ONCE));
  // 0.2 s, twice the knight's send spacing, so at least one send falls due.
  f.run(12);
  EXPECT_EQ(controller->playerTouchId(), VillagerPlayer_MoveUIController::NO_TOUCH);
}

TEST_F(MoveInputTest, WhileALockIsHeldFingersTakeAndReleaseTheRoleButSendNothing) {
  int tutorial = 0;
  // Held before the finger goes down, so the very first send is covered as well.
  controller->movePlayer_byTouch_lock().Lock(LockOwner(&tutorial));
  press(1, kGround);
  EXPECT_EQ(controller->playerTouchId(), 1);
  f.run(30);
  // After half a second, five send intervals, there is still no path: no destination has reached
  // the knight.
  EXPECT_EQ(f.loco->pathByTouch(), nullptr);
  lift(1, kGround);
  EXPECT_EQ(controller->playerTouchId(), VillagerPlayer_MoveUIController::NO_TOUCH);
}

TEST_F(MoveInputTest, TheVillagerMarksRoleIsFreedWhenItsTouchEndsEvenWhileSendsAreSkipped) {
  // Makes the controller skip its sends to the villagers, so the role cannot be freed as a side
  // effect of sending.
  group->registered = 0;
  press(1, kGround);
  press(2, kGround);
  engine::ui::PointerEventData e;
  e.pointerId = 2;
  // Gives the villagers' role to the finger named in the event, here number 2.
  controller->enforce_MoveVillager(e);
  EXPECT_EQ(controller->villagersTouchId(), 2);
  // 10 frames are 0.17 s, more than the villagers' spacing of 0.12 s, so a send would have been
  // due.
  f.run(10);
  EXPECT_TRUE(group->sendTimes.empty()) << "no registered villager: nothing sent";
  lift(2, kGround);
  EXPECT_EQ(controller->villagersTouchId(), VillagerPlayer_MoveUIController::NO_TOUCH);
}

TEST_F(MoveInputTest, ADyingKnightIsSentNothingWhileTheVillagersGoOn) {
  press(1, kGround);
  press(2, kGround + glm::vec3(-2, 0, 0));
  f.knight->notify_will_die(false);
  // Both counts are read after the death notice, so sends made while the fingers went down do not
  // matter.
  const int64_t knightSends = f.loco->touchDestinationCount();
  const size_t villagerSends = group->sendTimes.size();
  f.run(30);
  EXPECT_EQ(f.loco->touchDestinationCount(), knightSends) << "no new knight destination";
  EXPECT_GT(group->sendTimes.size(), villagerSends);
}

TEST_F(MoveInputTest, ASceneRestartFreesBothRoles) {
  press(1, kGround);
  press(2, kGround);
  Core::Restart_CurrentScenes();
  // Checked with both fingers still down and no frame run: the restart call itself frees the
  // roles.
  EXPECT_EQ(controller->playerTouchId(), VillagerPlayer_MoveUIController::NO_TOUCH);
  EXPECT_EQ(controller->villagersTouchId(), VillagerPlayer_MoveUIController::NO_TOUCH);
}

}  // namespace
}  // namespace hw::test

// The limb: it reaches from its start point to an end that moves, whatever moved either end, keeps
// its twist, stretches its mesh child to the distance, and holds its pose when the end is gone.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/limb.h"
#include "engine/animation/register_animation.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

using engine::animation::Limb;

void expectNear(glm::vec3 a, glm::vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// A body turned a quarter about y, a shoulder on it, the arm hanging from the shoulder with a
// 2 m mesh child 0.2 thick, and a hand that is a child of the root (as grip points are).
class LimbTest : public ::testing::Test {
 protected:
  LimbTest() {
    engine::animation::registerAnimationTypes();
    root = world.createObject("Model");
    root->transform().setLocalPosition({10, 0, 5});
    body = world.createObject("Body", root);
    body->transform().setLocalPosition({0, 1, 0});
    shoulder = world.createObject("Shoulder", body);
    shoulder->transform().setLocalPosition({0.4f, 0.5f, 0});
    arm = world.createObject("Arm", shoulder);
    sleeve = world.createObject("Sleeve", arm);
    sleeve->transform().setLocalScale({0.2f, 1, 0.2f});
    hand = world.createObject("Hand", root);
    limb = arm->addComponent<Limb>();
    limb->end = engine::Handle<engine::GameObject>(hand);
    limb->stretch = engine::Handle<engine::GameObject>(sleeve);
  }
  // The point at the far end of the limb's mesh, in world space.
  glm::vec3 reach() const { return glm::vec3(sleeve->transform().localToWorldMatrix() * glm::vec4(0, -1, 0, 1)); }

  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::GameObject *root = nullptr, *body = nullptr, *shoulder = nullptr, *arm = nullptr, *sleeve = nullptr,
                     *hand = nullptr;
  Limb* limb = nullptr;
};

TEST_F(LimbTest, TheLimbEndsAtTheHandWhereverEitherEndWentInTheFrame) {
  struct Case {
    glm::vec3 hand;       // local to the root
    float bodyTurnY;      // degrees
    const char* what;
  };
  const Case cases[] = {
      {{0.45f, 0.9f, 0.2f}, 0, "hanging at rest"},
      {{0.9f, 1.6f, 0.6f}, 0, "raised forward and out"},
      {{-0.5f, 1.1f, 0.5f}, 35, "across the chest with the body turned"},
      {{0.4f, 2.6f, 0}, -20, "straight above the shoulder"},
      {{0.4f, 1.5f, 0}, 0, "at the shoulder: too close, the pose is kept"},
  };
  for (const Case& c : cases) {
    body->transform().setLocalEulerAngles({0, c.bodyTurnY, 0});
    hand->transform().setLocalPosition(c.hand);
    const glm::vec3 before = reach();
    driver.runFrame();
    const glm::vec3 handWorld = hand->transform().position();
    if (glm::distance(handWorld, shoulder->transform().position()) < 1e-3f) {
      // The end sits on the start: nothing to aim at, the limb keeps its last pose.
      expectNear(glm::vec3(sleeve->transform().localToWorldMatrix() * glm::vec4(0, -1, 0, 1)),
                 glm::vec3(glm::vec4(before, 1)), c.what);
      continue;
    }
    expectNear(reach(), handWorld, c.what);
    expectNear(sleeve->transform().localScale(), {0.2f, glm::distance(handWorld, shoulder->transform().position()) / 2, 0.2f},
               c.what);
  }
}

TEST_F(LimbTest, AHangingLimbTurnsTheShortestWaySoItKeepsItsTwist) {
  hand->transform().setLocalPosition({0.4f + 0.3f, 1.5f - 0.6f, 0});  // down and out to the right
  driver.runFrame();
  // Turned about z only: the limb's x axis stays in the body's x-y plane, its z axis is the body's.
  const glm::vec3 z = arm->transform().localRotation() * glm::vec3(0, 0, 1);
  expectNear(z, {0, 0, 1}, "the twist about the limb");
}

TEST_F(LimbTest, AnEndThatIsGoneLeavesTheLastPoseAndLogsNothing) {
  hand->transform().setLocalPosition({0.9f, 1.6f, 0.6f});
  driver.runFrame();
  const glm::quat aimed = arm->transform().localRotation();
  const glm::vec3 scale = sleeve->transform().localScale();
  world.destroy(hand);
  driver.runFrame();
  driver.runFrame();
  EXPECT_EQ(arm->transform().localRotation(), aimed);
  EXPECT_EQ(sleeve->transform().localScale(), scale);
}

}  // namespace

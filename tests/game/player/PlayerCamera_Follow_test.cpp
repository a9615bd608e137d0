/*
 * Checks that a camera rig trails a knight at the offset it started with, closing the gap
 * smoothly. The fixture places both objects and runs three frames, so the offset is captured
 * before a test starts. Each test then moves or destroys the knight, steps the world and compares
 * the rig's position with the expected one.
 */
#include "game/player/PlayerCamera_Follow.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

class FollowTest : public ::testing::Test {
 protected:
  FollowTest() {
    knight = w.world.createObject("knight");
    knight->transform().setPosition({2, 0, -10});
    rig = w.world.createObject("camera rig");
    rig->transform().setPosition({2, 13, -27});
    follow = rig->addComponent<PlayerCamera_Follow>();
    follow->follow(knight);
    w.run(3);
  }
  glm::vec3 rigAt() const { return rig->transform().position(); }

  GameWorld w;
  engine::GameObject* knight = nullptr;
  engine::GameObject* rig = nullptr;
  PlayerCamera_Follow* follow = nullptr;
};

TEST_F(FollowTest, TheRigKeepsItsFirstOffsetAndTrailsAMoveBeforeSettling) {
  ASSERT_TRUE(follow->hasOffset());
  // Rig minus knight at the start: (2, 13, -27) - (2, 0, -10).
  EXPECT_EQ(follow->offset(), glm::vec3(0, 13, -17));
  EXPECT_EQ(rigAt(), glm::vec3(2, 13, -27)) << "a still knight leaves the rig still";
  knight->transform().setPosition({7, 0, -10});
  w.run();
  const glm::vec3 want(7, 13, -27);
  // One 1/60 s frame closes 1 - exp(-0.1), about a tenth of the 5 m gap.
  EXPECT_GT(glm::length(want - rigAt()), 4.0f);
  EXPECT_LT(glm::length(want - rigAt()), 4.8f);
  w.run(30);  // half a second: exp(-3) of the gap (0.25 m) is left
  EXPECT_LT(glm::length(want - rigAt()), 0.5f);
  // 151 frames in all leave exp(-15.1) of the 5 m, far below a millimetre.
  w.run(120);
  EXPECT_LT(glm::length(want - rigAt()), 1e-3f);
}

TEST_F(FollowTest, WithTheFollowedObjectGoneTheRigStays) {
  w.world.destroy(knight);
  w.run(2);
  EXPECT_EQ(rigAt(), glm::vec3(2, 13, -27));
}

}  // namespace
}  // namespace hw::test

// The keyboard test rig: the key table, the turn of at most 10 degrees a frame, the move along the
// facing and the clip cross-fades.
#include "game/player/Player_Ctrl.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/animation/clip_player.h"
#include "engine/core/game_object.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

using State = Player_Ctrl::PlayerState;

// Drives the rig through the world's input, as a keyboard would. Keys stay down until released, so
// a test can hold several at once and run any number of frames.
class KeyboardRigTest : public ::testing::Test {
 protected:
  KeyboardRigTest() {
    engine::GameObject* go = w.world.createObject("test model");
    rig = go->addComponent<Player_Ctrl>();
    w.run(2);
  }
  void hold(std::initializer_list<const char*> keys) {
    for (const char* k : keys) w.world.input().keyDownEvent(k);
  }
  void release(std::initializer_list<const char*> keys) {
    for (const char* k : keys) w.world.input().keyUpEvent(k);
  }
  glm::vec3 pos() const { return rig->gameObject().transform().position(); }
  glm::vec3 fwd() const { return rig->gameObject().transform().forward(); }
  GameWorld w;
  Player_Ctrl* rig = nullptr;
};

TEST_F(KeyboardRigTest, TheKeyTable) {
  struct Row {
    const char* name;
    std::initializer_list<const char*> keys;
    State state;
    float speed;
  };
  const Row rows[] = {
      {"W walks", {"w"}, State::Walk, 3},
      {"a shift key runs", {"w", "left shift"}, State::Run, 6},
      {"the other shift key too", {"d", "right shift"}, State::Run, 6},
      {"A and D cancel: idle", {"a", "d"}, State::Idle, 0},
      {"an arrow alone changes no state", {"up"}, State::Idle, 0},
  };
  // The rows share one rig. Each ends with its keys released and a frame run, so the next starts
  // from idle.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    hold(r.keys);
    w.run();
    EXPECT_EQ(rig->PS(), r.state);
    EXPECT_FLOAT_EQ(rig->Speed(), r.speed);
    release(r.keys);
    w.run();
    EXPECT_EQ(rig->PS(), State::Idle) << "releasing every key returns to idle at once";
    EXPECT_FLOAT_EQ(rig->Speed(), 0);
  }
}

TEST_F(KeyboardRigTest, ItTurnsTenDegreesAFrameAndWalksAlongItsFacing) {
  hold({"d"});
  w.run();
  // The rig starts out facing +z, so the angle to that axis is the turn made in the first frame.
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(fwd(), glm::vec3(0, 0, 1)))), 10, 0.01f);
  EXPECT_GT(fwd().x, 0) << "toward +x: a right turn seen from above";
  // With the first frame that makes nine turns of 10 degrees, the full 90 from +z to +x.
  w.run(8);
  EXPECT_NEAR(glm::dot(fwd(), glm::vec3(1, 0, 0)), 1, 1e-4f);
  // Measured only after the turn is done, so the path is straight: 60 frames of 3/60 m make 3 m.
  const glm::vec3 from = pos();
  w.run(60);
  EXPECT_NEAR(glm::length(pos() - from), 3, 0.01f) << "3 m in a second at walking speed";
  release({"d"});
  w.run(5);
  EXPECT_NEAR(glm::dot(fwd(), glm::vec3(1, 0, 0)), 1, 1e-4f) << "the last facing stays";
}

TEST_F(KeyboardRigTest, AttackAndDeadAreNeverEntered) {
  // Tries the keys one at a time, with a frame after each release so that no key is combined with
  // the one before.
  for (const char* k : {"w", "a", "s", "d", "left shift", "up"}) {
    hold({k});
    w.run();
    EXPECT_NE(rig->PS(), State::Attack);
    EXPECT_NE(rig->PS(), State::Dead);
    release({k});
    w.run();
  }
}

}  // namespace
}  // namespace hw::test

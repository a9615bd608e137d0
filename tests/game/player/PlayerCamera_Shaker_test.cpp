/*
 * Checks the camera shake: the values each amount selects, the motion from rest and back, and what
 * the setting, a pause and a second shaker do to it. The fixture resets the shared settings, seeds
 * the shared random generator and runs two frames, so each test starts from a still camera. Tests
 * call Shake, step frames of 1/60 s and read either the shaker's state or the camera's local
 * position, which is zero at rest.
 */
#include "game/player/PlayerCamera_Shaker.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "game/foundation/settings/Settings.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

using Amount = PlayerCamera_Shaker::Amount;

class ShakerTest : public ::testing::Test {
 protected:
  ShakerTest() {
    // The settings are class-wide, so they are reset here and in the destructor; otherwise a test
    // that turns the shake off would change the ones after it.
    Settings::ResetClassWide_forTests();
    // A fixed seed gives the same random shake points on every run.
    engine::Random::shared().seed(7);
    engine::GameObject* rig = w.world.createObject("camera rig");
    shaker = rig->addComponent<PlayerCamera_Shaker>();
    w.run(2);
  }
  ~ShakerTest() override { Settings::ResetClassWide_forTests(); }
  glm::vec3 offset() const { return shaker->gameObject().transform().localPosition(); }
  /// Runs frames until the shake has lasted `seconds` of game time since `start`.
  void runUntil(double start, double seconds) {
    while (w.world.clock().time - start < seconds - 1e-9) w.run();
  }

  GameWorld w;
  PlayerCamera_Shaker* shaker = nullptr;
};

TEST_F(ShakerTest, EachAmountTakesItsRowAndStartsOnTheCircle) {
  struct Row {
    Amount amount;
    float duration, range, speed;
  };
  const Row rows[] = {
      {Amount::little, 0.33f, 0.04f, 3}, {Amount::medium, 0.37f, 0.07f, 5}, {Amount::large, 0.40f, 0.12f, 14}};
  for (const Row& r : rows) {
    shaker->Shake(r.amount);
    EXPECT_FLOAT_EQ(shaker->shakeDur(), r.duration);
    EXPECT_FLOAT_EQ(shaker->shakeRange(), r.range);
    EXPECT_FLOAT_EQ(shaker->shakeSpeed(), r.speed);
    EXPECT_TRUE(shaker->canShake());
    // A point of the camera's local x-y plane at the range's distance.
    EXPECT_NEAR(glm::length(shaker->destin()), r.range, 1e-5f);
    EXPECT_FLOAT_EQ(shaker->destin().z, 0);
  }
}

TEST_F(ShakerTest, NoneBeforeAnyOtherKeepsTheDefaults) {
  shaker->Shake(Amount::none);
  EXPECT_FLOAT_EQ(shaker->shakeDur(), 0.5f);
  EXPECT_FLOAT_EQ(shaker->shakeRange(), 0.2f);
  EXPECT_FLOAT_EQ(shaker->shakeSpeed(), 0.8f);
  EXPECT_TRUE(shaker->canShake());
}

TEST_F(ShakerTest, WithTheSettingOffTheCameraStaysStill) {
  // Turned off before the call, because the check right after Shake expects the request to be
  // refused at once.
  Settings::isCameraShake(false);
  shaker->Shake(Amount::large);
  EXPECT_FALSE(shaker->canShake());
  w.run(30);
  EXPECT_EQ(offset(), glm::vec3(0.0f));
}

TEST_F(ShakerTest, ALargeShakeMovesThenReturnsToRestExactlyAtItsEnd) {
  const double start = w.world.clock().time;
  shaker->Shake(Amount::large);
  // 0.1 s, a quarter of the 0.40 s. At speed 14 a frame can cover 0.23, more than the whole range
  // of 0.12.
  w.run(6);
  EXPECT_GT(glm::length(offset()), 0.01f) << "the camera leaves its rest position";
  // 0.33 of 0.40 s is 82.5%, just inside the return phase that starts at 0.32 s.
  runUntil(start, 0.33);
  // Past 80% of the duration it only travels back to rest.
  EXPECT_EQ(shaker->destin(), glm::vec3(0.0f));
  EXPECT_TRUE(shaker->canShake());
  runUntil(start, 0.40);
  // One more frame, so that an update has surely run past the end.
  w.run();
  EXPECT_FALSE(shaker->canShake());
  EXPECT_EQ(offset(), glm::vec3(0.0f));
}

TEST_F(ShakerTest, ItNeverMovesFasterThanItsSpeed) {
  shaker->Shake(Amount::medium);
  glm::vec3 prev = offset();
  // Half a second covers the whole 0.37 s shake, including the return and the stop.
  for (int i = 0; i < 30; ++i) {
    w.run();
    EXPECT_LE(glm::distance(prev, offset()), 5.0f / 60.0f + 1e-5f);
    prev = offset();
  }
}

TEST_F(ShakerTest, WhilePausedAShakeStalls) {
  shaker->Shake(Amount::little);
  Core::PauseGame(true);
  // Two seconds, six times the shake's 0.33 s: still shaking afterwards means that paused time is
  // not counted.
  w.run(120);
  EXPECT_TRUE(shaker->canShake());
  Core::PauseGame(false);
  w.run(30);
  EXPECT_FALSE(shaker->canShake());
}

TEST_F(ShakerTest, ASecondShakerDestroysItselfAndTheFirstStays) {
  PlayerCamera_Shaker* second = w.world.createObject("second rig")->addComponent<PlayerCamera_Shaker>();
  (void)second;
  w.run();
  EXPECT_EQ(PlayerCamera_Shaker::instance(), shaker);
}

}  // namespace
}  // namespace hw::test

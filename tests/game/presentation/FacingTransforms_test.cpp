/*
 * Checks the components that turn or scale a transform each frame: some follow the camera, some
 * spin steadily and one pulses its scale. The tests separate motion counted per frame from motion
 * that follows game time, by comparing frame rates or by running a known number of seconds. Tests
 * that need another frame rate or a fresh clock build their own world instead of using the
 * fixture's.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/camera.h"
#include "game/presentation/BetterRotationScript.h"
#include "game/presentation/BillBoard.h"
#include "game/presentation/RotateMe.h"
#include "game/presentation/RotateObject.h"
#include "game/presentation/Transform_FaceCamera.h"
#include "game/presentation/target_cross_spin.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

struct Facing : ::testing::Test {
  test::GameWorld w;
  void SetUp() override { w.camera->gameObject().tag = "MainCamera"; }
};

TEST_F(Facing, FaceCameraKeepsOneScreenSizeAndLooksAtOrAwayFromTheCamera) {
  w.camera->transform().setPosition({0, 0, -20});
  for (bool flip : {false, true}) {
    engine::GameObject* go = w.world.createObject("label", nullptr, false);
    auto* f = go->addComponent<Transform_FaceCamera>();
    f->_scale_on_screen = 0.05f;
    f->flip = flip;
    go->setActive(true);
    w.run(2);
    EXPECT_NEAR(go->transform().localScale().x, 1, 1e-4f);
    // The camera is on the negative z side of the label, so a forward z of -1 looks at it and 1
    // looks away.
    EXPECT_NEAR(go->transform().forward().z, flip ? 1 : -1, 1e-4f);
    f->_scale_on_screen = 0.1f;
    // Goes back to the value the component started with, 0.05, not the 0.1 written just before.
    f->ResetScale_toOriginal();
    EXPECT_FLOAT_EQ(f->_scale_on_screen, 0.05f);
  }
  engine::GameObject* go = w.world.createObject("orphan");
  go->addComponent<Transform_FaceCamera>();
  // Comes last because the flip cases above need this camera.
  w.world.destroy(&w.camera->gameObject());
  w.run(3);  // no camera: nothing happens
  EXPECT_EQ(go->transform().localScale(), glm::vec3(1));
}

TEST_F(Facing, RotateMeTurnsFixedDegreesPerFrameWhateverTheFrameRate) {
  for (int fps : {60, 30}) {
    test::GameWorld world;
    engine::FixedStepDriver driver(world.world, 1.0 / fps);
    engine::GameObject* go = world.world.createObject("spin");
    go->addComponent<RotateMe>()->ySpeed = 1;
    // One degree per frame gives 30 degrees after 30 frames at 60 per second, but 15 after 15
    // frames at 30.
    driver.runFrames(fps / 2);  // half a second
    EXPECT_NEAR(go->transform().localEulerAngles().y, fps / 2, 1e-2f) << fps;
  }
}

TEST_F(Facing, TimedSpinsFollowGameTime) {
  engine::GameObject* a = w.world.createObject("a");
  a->addComponent<RotateObject>();
  engine::GameObject* b = w.world.createObject("b");
  b->addComponent<BetterRotationScript>()->degreesPerSecond = 30;
  engine::GameObject* c = w.world.createObject("c");
  c->addComponent<BillBoard>();
  w.camera->transform().setRotation(glm::angleAxis(0.3f, glm::vec3(0, 1, 0)));
  w.run(61);
  EXPECT_NEAR(a->transform().eulerAngles().y, 15, 0.05f);
  // One missed step is 30 / 60 = 0.5 degrees, which the tolerance of 0.6 allows for.
  EXPECT_NEAR(b->transform().eulerAngles().y, 30, 0.6f);  // its step started one frame later
  EXPECT_NEAR(glm::dot(c->transform().rotation(), w.camera->transform().rotation()), 1, 1e-5f);
}

TEST_F(Facing, CrossSpinPunchesItsScaleEveryIntervalForAtMostTwoSeconds) {
  struct Case {
    float interval;
    float punchDuration;
  };
  // An interval of 5 is cut to the longest punch of 2, while an interval of 1 is used whole.
  for (Case c : {Case{5, 2}, Case{1, 1}}) {
    test::GameWorld world;
    engine::GameObject* go = world.world.createObject("cross");
    auto* spin = go->addComponent<target_cross_spin>();
    spin->_pulsateInterval = c.interval;
    std::vector<float> punchTimes;
    // Taken from the field's starting value, so only a later change counts as a punch.
    float last = spin->_lastPulsateTime;
    // Twelve seconds hold two punches even at the interval of 5, at about 4 s and 9 s.
    for (int i = 0; i < 60 * 12; ++i) {
      world.run();
      if (spin->_lastPulsateTime != last) {
        last = spin->_lastPulsateTime;
        punchTimes.push_back(last);
        EXPECT_FLOAT_EQ(spin->punchDuration(), c.punchDuration);
      }
    }
    ASSERT_GE(punchTimes.size(), 2u);
    // The first punch comes once game time passes -1 + the interval (at once for an interval of 1).
    EXPECT_NEAR(punchTimes[0], std::max(c.interval - 1, 1.0f / 30), 0.05f);
    for (size_t i = 1; i < punchTimes.size(); ++i) EXPECT_NEAR(punchTimes[i] - punchTimes[i - 1], c.interval, 0.05f);
    EXPECT_NEAR(go->transform().localScale().x, 1.0f, 0.3f);
  }
  // The curve is zero at both ends, so a finished punch leaves no offset behind; in between it
  // swings above zero first and then below.
  EXPECT_NEAR(punchCurve(0, 2, 0.6f), 0, 1e-6f);
  EXPECT_NEAR(punchCurve(1, 2, 0.6f), 0, 1e-6f);
  EXPECT_GT(punchCurve(0.125f, 2, 0.6f), 0.9f);
  EXPECT_LT(punchCurve(0.375f, 2, 0.6f), 0);
}

}  // namespace
}  // namespace hw

/*
 * Steps tweens through a world at a fixed frame time and checks the values they write, their
 * callbacks and the runner's count. Getter and setter lambdas tie a tween to a variable, so a test
 * starts the tween, runs frames and reads the variable back. Durations translate into frame
 * counts, such as 60 for one second. The last test evaluates the ease curves without a world.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace engine::tween {
namespace {

struct Tweens : ::testing::Test {
  // The world stands first because the driver, the runner and the target are initialized from it,
  // in the order of declaration.
  World world;
  FixedStepDriver driver{world};  // 1/60 s a frame
  TweenRunner& runner = TweenRunner::ensure(world);
  GameObject* target = world.createObject("target");
  float value = 0;
  glm::vec3 v3{1, 1, 1};

  TweenHandle toOne(float duration) {
    return runner
        .toFloat(
            target, [this] { return value; }, [this](float x) { value = x; }, 1.0f, duration)
        .setEase(Ease::Linear);
  }
};

TEST_F(Tweens, ToValueStartsAtTheCurrentValueAndEndsAfterItsDuration) {
  value = 0.5f;
  bool done = false;
  toOne(1.0f).onComplete([&] { done = true; });
  // 30 of 60 frames cover half of the way from 0.5 to 1: 0.5 + 0.5 * 0.5 = 0.75. Frame 59 must not
  // complete yet, frame 60 must.
  driver.runFrames(30);
  EXPECT_NEAR(value, 0.75f, 1e-3);
  driver.runFrames(29);
  EXPECT_FALSE(done);
  driver.runFrame();
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(Tweens, DelayAndUnscaledTime) {
  world.clock().timeScale = 0;
  toOne(0.5f).setDelay(0.5f).setUnscaled();
  driver.runFrames(29);
  EXPECT_FLOAT_EQ(value, 0);
  driver.runFrame();
  driver.runFrames(30);
  EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(Tweens, GameTimeTweensStandStillAtTimeScaleZero) {
  world.clock().timeScale = 0;
  toOne(0.5f);
  driver.runFrames(60);
  EXPECT_FLOAT_EQ(value, 0);
}

TEST_F(Tweens, CompleteAllJumpsToTheEndAndKillAllStopsWhereItIs) {
  int completed = 0;
  toOne(1.0f).onComplete([&] { ++completed; });
  driver.runFrames(15);
  EXPECT_EQ(runner.completeAll(target), 1);
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_EQ(completed, 1);
  // Puts the value back so that the second tween has a way to go; it would otherwise run from 1 to
  // 1 and the kill would show nothing.
  value = 0;
  toOne(1.0f).onComplete([&] { ++completed; });
  driver.runFrames(30);
  EXPECT_EQ(runner.killAll(target), 1);
  float at = value;
  driver.runFrames(60);
  EXPECT_FLOAT_EQ(value, at);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(runner.isTweening(target));
}

TEST_F(Tweens, ADestroyedTargetKillsItsTweens) {
  bool completed = false;
  toOne(0.2f).onComplete([&] { completed = true; });
  world.destroy(target);
  driver.runFrames(30);
  EXPECT_FALSE(completed);
  EXPECT_EQ(runner.count(), 0);
}

TEST_F(Tweens, YoyoLoopsEndAtTheStartAfterAnEvenCount) {
  toOne(0.5f).setLoops(2, LoopType::Yoyo);
  // One leg takes 30 frames. At the turn the value may be a frame's step off, 1/30 or about 0.033,
  // which the tolerance of 0.05 admits.
  driver.runFrames(30);
  EXPECT_NEAR(value, 1, 0.05);
  driver.runFrames(30);
  EXPECT_FLOAT_EQ(value, 0);
}

TEST_F(Tweens, PunchMovesTowardThePunchFirstAndEndsAtTheStart) {
  runner.punch(
      target, [this] { return v3; }, [this](glm::vec3 x) { v3 = x; }, {-0.5f, -0.5f, -0.5f}, 0.5f, 7, 0);
  driver.runFrame();
  EXPECT_LT(v3.x, 1);
  float highest = 0;
  for (int i = 0; i < 29; ++i) {
    driver.runFrame();
    highest = std::max(highest, v3.x);
  }
  EXPECT_LE(highest, 1.0f + 1e-6f);  // elasticity 0: never past the start
  driver.runFrame();
  EXPECT_EQ(v3, glm::vec3(1));
}

TEST_F(Tweens, ShakeRepeatsExactlyAndFadesBackToTheStart) {
  auto run = [&] {
    World w;
    FixedStepDriver d{w};
    glm::vec3 p{0};
    std::vector<glm::vec3> seen;
    TweenRunner::ensure(w).shake(
        nullptr, [&] { return p; }, [&](glm::vec3 x) { p = x; }, {0.9f, 0.9f, 0}, 0.3f, 8, 45, true);
    for (int i = 0; i < 18; ++i) {
      d.runFrame();
      seen.push_back(p);
    }
    return seen;
  };
  auto a = run(), b = run();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.back(), glm::vec3(0));
  float biggest = 0;
  for (auto& p : a) biggest = std::max(biggest, glm::length(p));
  // The lower bound proves that something moved; the upper one is the length of the strength
  // vector (0.9, 0.9, 0), about 1.273.
  EXPECT_GT(biggest, 0.3f);
  EXPECT_LE(biggest, 0.9f * std::sqrt(2.0f) + 1e-4f);
}

TEST_F(Tweens, HandlesReachTheirOwnTweenWhenEndedTweensLeaveTheirStorageToNewOnes) {
  // Tweens of three lengths; the short ones end and new ones take their storage.
  std::vector<float> values(9, 0.0f);
  std::vector<TweenHandle> first;
  for (int i = 0; i < 9; ++i)
    first.push_back(runner.toFloat(
        target, [&values, i] { return values[size_t(i)]; }, [&values, i](float x) { values[size_t(i)] = x; }, 1.0f,
        (i % 3 == 0) ? 0.1f : 1.0f));
  // 10 frames end the 0.1 s tweens 0, 3 and 6, which need 6 frames. Six stay active, and the three
  // started next bring the count back to 9.
  driver.runFrames(10);
  std::vector<float> later(3, 5.0f);
  std::vector<TweenHandle> second;
  for (int i = 0; i < 3; ++i)
    second.push_back(runner.toFloat(
        target, [&later, i] { return later[size_t(i)]; }, [&later, i](float x) { later[size_t(i)] = x; }, 7.0f,
        1.0f));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(first[size_t(i)].active(), i % 3 != 0) << i;
  EXPECT_EQ(runner.count(), 9);
  first[4].complete();  // one in the middle of the list
  EXPECT_FLOAT_EQ(values[4], 1);
  EXPECT_LT(values[5], 1);
  second[1].setEase(Ease::Linear).setDelay(0.5f);  // reaches the new tween, not the storage's earlier one
  // 15 frames are 0.25 s, half of second[1]'s delay, while its neighbours already move from 5
  // toward 7.
  driver.runFrames(15);
  EXPECT_FLOAT_EQ(later[1], 5) << "still in its delay: the start value is read after it";
  EXPECT_GT(later[0], 5);
  EXPECT_GT(later[2], 5);
}

TEST(Ease, EveryEaseRunsFromZeroToOne) {
  // The loop stops at InBack, so an ease placed after it in the enum is reached only when this
  // bound moves.
  for (int e = 0; e <= static_cast<int>(Ease::InBack); ++e) {
    EXPECT_NEAR(evaluate(static_cast<Ease>(e), 0), 0, 1e-5) << e;
    EXPECT_NEAR(evaluate(static_cast<Ease>(e), 1), 1, 1e-5) << e;
  }
}

}  // namespace
}  // namespace engine::tween

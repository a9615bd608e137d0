/*
 * Checks a stamina timer that drains while spending is marked, refills otherwise, and reports a
 * change of state through two bound delegates. Each simulated step marks spending first and then
 * calls UpdateBy, and the Counts component records how often each delegate fires. The expected
 * values put stamina between -3 and 2, moving one unit a second, with exhaustion below 0 and
 * recovery above 1.5.
 */
#include "game/combat/hud/ExhaustTracker.h"

#include <gtest/gtest.h>

#include "HudWorld.h"

namespace hw::test {
namespace {

struct Counts : engine::Component {
  int exhausted = 0, recovered = 0;
  void onExhausted() { ++exhausted; }
  void onRecovered() { ++recovered; }
};

struct ExhaustTrackerTest : ::testing::Test {
  HudWorld w;
  ExhaustTracker* t = w.world.createObject("tracker")->addComponent<ExhaustTracker>();
  Counts* c = w.world.createObject("owner")->addComponent<Counts>();
  ExhaustTrackerTest() {
    t->BindFunctionDelegates(ZeroArgFunctionPointer::DelegateType(c, &Counts::onExhausted),
                             ZeroArgFunctionPointer::DelegateType(c, &Counts::onRecovered));
  }
  // The mark lasts for one update, so it is set again before each step. The default step of 0.125
  // is exact in binary, which lets the sums land on 0 or 1.5 without rounding; the 1e-4 slack
  // prevents an extra step when s is rounded.
  void run(float seconds, bool spending, float dt = 0.125f) {
    for (float s = 0; s < seconds - 1e-4f; s += dt) {
      if (spending) t->Update_asWorsenExhausting();
      t->UpdateBy(dt);
    }
  }
};

TEST_F(ExhaustTrackerTest, TwoSecondsOfSpendingReachZeroAndTheFirstUpdateBelowItExhaustsOnce) {
  run(2.0f, true);
  EXPECT_NEAR(t->currStamina(), 0, 1e-4f);
  EXPECT_EQ(c->exhausted, 0) << "not below zero yet";
  run(0.125f, true);
  EXPECT_TRUE(t->isExhausted());
  EXPECT_EQ(c->exhausted, 1);
  run(0.5f, true);
  EXPECT_EQ(c->exhausted, 1) << "told once";
}

TEST_F(ExhaustTrackerTest, FromTheFloorRecoveryTakesFourAndAHalfSecondsAndIsToldOnce) {
  run(6.0f, true);  // down to the floor of -3
  EXPECT_FLOAT_EQ(t->currStamina(), -3);
  run(4.5f, false);
  EXPECT_TRUE(t->isExhausted()) << "1.5 is not above the threshold";
  run(0.125f, false);
  EXPECT_FALSE(t->isExhausted());
  EXPECT_EQ(c->recovered, 1);
  run(1.0f, false);
  EXPECT_EQ(c->recovered, 1);
}

// At one unit a second stamina goes 2, 1, -1.5, 0. Neither 1 on the way down nor 0 on the way up
// flips the state.
TEST_F(ExhaustTrackerTest, BetweenZeroAndTheThresholdTheStateIsKept) {
  run(1.0f, true);  // stamina 1, never exhausted
  EXPECT_FALSE(t->isExhausted());
  run(2.5f, true);   // -0.5: exhausted
  run(1.5f, false);  // 1.0: still exhausted
  EXPECT_TRUE(t->isExhausted());
}

TEST_F(ExhaustTrackerTest, SpendingMarksCountOncePerUpdate) {
  for (int i = 0; i < 5; ++i) t->Update_asWorsenExhausting();
  t->UpdateBy(0.125f);
  EXPECT_NEAR(t->currStamina(), 1.875f, 1e-5f);
  t->UpdateBy(0.125f);
  EXPECT_NEAR(t->currStamina(), 2.0f, 1e-5f) << "the mark was cleared: refills, capped at the maximum";
}

TEST_F(ExhaustTrackerTest, CoreStepsItWithTheGameFrameTime) {
  for (int i = 0; i < 6; ++i) {
    t->Update_asWorsenExhausting();
    w.run(1);
  }
  // Six frames would spend about 0.1; asking for more than 0.05 leaves room for an uncounted
  // frame.
  EXPECT_LT(t->currStamina(), 2.0f - 3.0f / 60);
}

}  // namespace
}  // namespace hw::test

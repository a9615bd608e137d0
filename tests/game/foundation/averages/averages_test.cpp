#include <gtest/gtest.h>

#include <vector>

#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "game/foundation/Core.h"
#include "game/foundation/averages/CurrentFPS.h"
#include "game/foundation/averages/FPS_counter_UI_text.h"
#include "game/foundation/averages/MovingAverage.h"
#include "game/foundation/averages/MovingAvg_acrossTime.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

TEST(MovingAverage, CountsUnwrittenSlotsAsZeroUnlessAskedNotTo) {
  MovingAverage avg(3);
  EXPECT_EQ(avg.GetNewestVal(), 0.0f);
  EXPECT_EQ(avg.getMovingAvg_noBuildup(), 0.0f);
  avg.addVal(1);
  avg.addVal(2);
  EXPECT_FLOAT_EQ(avg.getMovingAvg(), 1.0f);
  EXPECT_FLOAT_EQ(avg.getMovingAvg_noBuildup(), 1.5f);
  EXPECT_EQ(avg.GetNewestVal(), 2.0f);
  EXPECT_EQ(avg.GetOldestVal(), 1.0f);
  avg.addVal(3);
  avg.addVal(4);  // replaces the 1: the buffer holds 4, 2, 3
  EXPECT_EQ(avg.GetOldestVal(), 2.0f);
  EXPECT_EQ(avg.GetNewestVal(), 4.0f);
  EXPECT_FLOAT_EQ(avg.getMovingAvg(), 3.0f);
  avg.addVal(5);
  avg.addVal(6);  // wrapped: 4, 5, 6
  EXPECT_EQ(avg.GetNewestVal(), 6.0f);
  EXPECT_EQ(avg.GetOldestVal(), 4.0f);
  EXPECT_FLOAT_EQ(avg.getMovingAvg_noBuildup(), 5.0f);
  EXPECT_EQ(avg.vals_size(), 3);
}

TEST(MovingAverage, ACountBelowOneTracksOneValue) {
  engine::LogCapture log;
  MovingAverage avg(0);
  EXPECT_EQ(avg.vals_size(), 1);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
  avg.addVal(7);
  avg.addVal(9);
  EXPECT_FLOAT_EQ(avg.getMovingAvg(), 9.0f);
}

TEST(MovingAvg_acrossTime, TheInitialValueCountsUntilAWindowOldAndANewerChunkExists) {
  MovingAvg_acrossTime avg(100, 0, 1, 0.1f);
  avg.UpdateMe(10, 0.05f);  // joins the open chunk
  EXPECT_FLOAT_EQ(avg.computeAvg(0.05f), 100.0f);
  avg.UpdateMe(20, 0.2f);  // closes [10] (started at 0), opens [20]
  EXPECT_FLOAT_EQ(avg.computeAvg(0.5f), 55.0f);
  EXPECT_FLOAT_EQ(avg.computeAvg(1.0f), 10.0f);  // both chunks are a window old: the newest stays
  EXPECT_EQ(avg.values().size(), 1u);
}

TEST(MovingAvg_acrossTime, ChunkMeansAreCutToWholeNonNegativeNumbersBeforeAveraging) {
  MovingAvg_acrossTime avg(59.9f, 0, 60, 1);
  avg.UpdateMe(59.5f, 0.5f);
  avg.UpdateMe(60.5f, 0.9f);
  avg.UpdateMe(1, 1.0f);  // closes the chunk of mean 60
  EXPECT_FLOAT_EQ(avg.computeAvg(1.0f), 59.5f);
  MovingAvg_acrossTime negative(-5, 0, 60, 1);
  negative.UpdateMe(4, 0.1f);
  negative.UpdateMe(0, 1.5f);
  EXPECT_FLOAT_EQ(negative.computeAvg(1.5f), 2.0f);  // -5 counts as 0
}

TEST(MovingAvg_acrossTime, TheWindowIsClampedToSixMinutes) {
  struct Case {
    float asked;
    float at;  // time of the average; the initial chunk started at 0
    float expected;
  };
  // Unclamped, a 1000 s window would still hold the initial chunk at 360 s.
  for (const Case& c : std::vector<Case>{{1000, 359, 5}, {1000, 360, 10}, {-5, 2, 10}}) {
    SCOPED_TRACE(c.asked);
    MovingAvg_acrossTime avg(0, 0, 60, 1);
    avg.setTimeFrame_ofChunk(c.asked);
    avg.UpdateMe(10, 1);  // the open chunk was empty: [10] starts at 1
    avg.UpdateMe(10, 2);  // closes [10]: chunks 0 (at 0) and 10 (at 1)
    EXPECT_FLOAT_EQ(avg.computeAvg(c.at), c.expected);
  }
}

struct FpsFixture : ::testing::Test {
  test::GameWorld w;
  /// An object with a UI text, then the display component T on it.
  template <class T>
  T* display(const char* name) {
    engine::GameObject* go = w.world.createObject(name);
    go->addComponent<engine::ui::Text>();
    return go->addComponent<T>();
  }
  template <class T>
  static std::string shown(T* c) {
    return std::string(c->gameObject().template getComponent<engine::ui::Text>()->text());
  }
};

TEST_F(FpsFixture, TheFrameRateTextAveragesOverGameTimeAndStandsStillWhilePaused) {
  // Frame times exact in binary, so each sample is exactly 64 or 32 (each chunk mean is cut to a
  // whole number, which would turn 59.99 into 59).
  engine::FixedStepDriver at64(w.world, 1.0 / 64), at32(w.world, 1.0 / 32);
  auto* fps = display<FPS_counter_UI_text>("FPS");
  EXPECT_EQ(FPS_counter_UI_text::instance(), fps);
  at64.runFrames(3);
  EXPECT_FALSE(fps->gameObject().activeSelf());  // hidden before its first frame
  fps->Show();
  at64.runFor(2.0);
  EXPECT_TRUE(fps->gameObject().activeSelf());
  EXPECT_EQ(shown(fps), "64.00 fps");

  Core::PauseGame(true);
  at32.runFor(2.0);
  EXPECT_EQ(shown(fps), "64.00 fps");  // game time crawls: no chunk closes
  Core::PauseGame(false);
  at32.runFor(1.5);  // a whole window later
  EXPECT_EQ(shown(fps), "32.00 fps");
}

TEST_F(FpsFixture, ShowTwiceThenHideOnceLeavesNoUpdate) {
  auto* fps = display<FPS_counter_UI_text>("FPS");
  w.run(3);
  fps->Show();
  fps->Show();
  w.driver.runFor(2.0);
  fps->Hide();
  const std::string before = shown(fps);
  engine::FixedStepDriver thirty(w.world, 1.0 / 30);
  thirty.runFor(2.0);
  EXPECT_FALSE(fps->gameObject().activeSelf());
  EXPECT_EQ(shown(fps), before);
  auto* second = display<FPS_counter_UI_text>("FPS 2");
  EXPECT_FALSE(second->alive());  // the single instance stays
  EXPECT_EQ(FPS_counter_UI_text::instance(), fps);
}

TEST_F(FpsFixture, CurrentFpsWritesTheFramesOfEachPeriod) {
  engine::FixedStepDriver at64(w.world, 1.0 / 64);  // exact in binary: no rounding at period ends
  auto* counter = display<CurrentFPS>("Counter");
  at64.runFor(2.0);
  EXPECT_EQ(counter->currentFPS, 64);  // 32 frames in 0.5 s
  EXPECT_EQ(shown(counter), "64 FPS");
}

TEST_F(FpsFixture, CurrentFpsReplacesAPeriodThatCannotCount) {
  engine::LogCapture log;
  auto* counter = display<CurrentFPS>("Counter");
  counter->period = 0;
  w.driver.runFor(2.0);
  EXPECT_EQ(log.count("CurrentFPS"), 1);
  EXPECT_EQ(counter->period, 0.5f);
  EXPECT_EQ(shown(counter), "60 FPS");
}

}  // namespace
}  // namespace hw

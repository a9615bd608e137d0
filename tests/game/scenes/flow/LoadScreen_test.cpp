// The load screens' hints and load bar: every hint once a round, the forced first hint, the press
// and release, the bar's easing, its clamp above 1 and its pace while the game is paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/ui/events.h"
#include "game/scenes/flow/LoadScreenHints_Manager.h"
#include "game/scenes/flow/Loadbar_SmoothStretching.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class HintsTest : public ::testing::Test {
 protected:
  HintsTest() {
    engine::Random::shared().seed(7);
    hints = w.world.createObject("Hints")->addComponent<LoadScreenHints_Manager>();
  }
  void tap() {
    engine::ui::PointerEventData e;
    hints->onPointerDown(e);
    hints->onPointerUp(e);
  }
  test::GameWorld w;
  LoadScreenHints_Manager* hints = nullptr;
};

TEST_F(HintsTest, TheListHoldsFortyOneHintsWithSevenListedTwice) {
  const auto& all = LoadScreenHints_Manager::allHints();
  ASSERT_EQ(hints->_loadscreenHints.size(), 41u);
  std::vector<std::string> unique(all.begin(), all.end());
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(unique.size(), 34u);
  for (int first : {1, 7, 9, 12, 14, 34, 40}) EXPECT_STREQ(all[first - 1], all[first]) << "entry " << first;
  for (const char* h : all) EXPECT_FALSE(std::string(h).empty());
}

TEST_F(HintsTest, EveryRoundShowsEachOfTheFortyOneEntriesOnceBeforeTheListIsRefilled) {
  for (int round = 0; round < 3; ++round) {
    std::vector<std::string> shown;
    if (round == 0) {
      hints->Begin_ShowingHints(false);
      shown.push_back(hints->shownHint());
    }
    while (shown.size() < 41) {
      tap();
      shown.push_back(hints->shownHint());
    }
    EXPECT_TRUE(hints->_unread_hints.empty()) << "round " << round;
    EXPECT_EQ(sorted(shown), sorted(hints->_loadscreenHints)) << "round " << round;
  }
  tap();  // the refill: a full list less the hint now shown
  EXPECT_EQ(hints->_unread_hints.size(), 40u);
}

TEST_F(HintsTest, TheForcedFirstHintIsTheSwipeHintAndKeepsAllFortyOneUnread) {
  hints->Begin_ShowingHints(true);
  EXPECT_EQ(hints->shownHint(), "Pausing the game allows you to swipe pages. \nTap this hint to show another one.");
  EXPECT_EQ(hints->_unread_hints.size(), 41u);
  std::vector<std::string> shown;
  for (int i = 0; i < 41; ++i) {
    tap();
    shown.push_back(hints->shownHint());
  }
  EXPECT_EQ(sorted(shown), sorted(hints->_loadscreenHints));
}

TEST_F(HintsTest, OnlyAReleaseAfterAPressShowsTheNextHint) {
  hints->Begin_ShowingHints(true);
  engine::ui::PointerEventData e;
  hints->onPointerUp(e);  // no press before it
  EXPECT_EQ(hints->_unread_hints.size(), 41u);
  hints->onPointerDown(e);
  hints->onPointerDown(e);  // a second press while pressed changes nothing
  EXPECT_TRUE(hints->_isPressed);
  hints->onPointerUp(e);
  EXPECT_FALSE(hints->_isPressed);
  EXPECT_EQ(hints->_unread_hints.size(), 40u);
}

TEST_F(HintsTest, TheHintFadesInOverRealTimeAndHidesAtOnce) {
  hints->Begin_ShowingHints(false);
  EXPECT_FLOAT_EQ(hints->shownAlpha(), 0.0f);
  w.run(static_cast<int>(LoadScreenHints_Manager::kFadeSeconds * 60) + 2);
  EXPECT_FLOAT_EQ(hints->shownAlpha(), 1.0f);
  hints->Hide_instantly();
  EXPECT_FLOAT_EQ(hints->shownAlpha(), 0.0f);
  hints->Begin_ShowingHints(false);
  hints->Stop_ShowingHints();
  w.run(static_cast<int>(LoadScreenHints_Manager::kFadeSeconds * 60) + 2);
  EXPECT_FLOAT_EQ(hints->shownAlpha(), 0.0f);
}

class LoadbarTest : public ::testing::Test {
 protected:
  LoadbarTest() {
    bar = w.world.createObject("Bar")->addComponent<Loadbar_SmoothStretching>();
    w.run();  // the update joins Core's group in the next frame
  }
  float x() const { return bar->gameObject().transform().localScale().x; }
  test::GameWorld w;
  Loadbar_SmoothStretching* bar = nullptr;
};

TEST_F(LoadbarTest, StartsAtTheStartScale) {
  EXPECT_EQ(bar->gameObject().transform().localScale(), glm::vec3(0, 1, 1));
}

TEST_F(LoadbarTest, AProgressAboveOneFillsTheBarExactlyToTheFinalScale) {
  bar->Lerp(1.056f);
  w.run(30);
  EXPECT_EQ(bar->gameObject().transform().localScale(), glm::vec3(1, 1, 1));
  bar->Lerp(-0.5f);  // below 0: back to the start scale
  w.run(30);
  EXPECT_EQ(bar->gameObject().transform().localScale(), glm::vec3(0, 1, 1));
}

TEST_F(LoadbarTest, ReportsEveryFrameMoveTheBarByTheWeightOfOneGameStep) {
  // A report between two frames restarts the streak at the last frame's game step (1/60 s), so
  // every frame blends with the same small weight.
  const float w1 = std::sin((1.0f / 60.0f) / 0.4f * 3.14159265f * 0.5f);
  float expected = 0;
  for (int i = 0; i < 5; ++i) {
    bar->Lerp(0.5f);
    w.run();
    expected = expected * (1 - w1) + 0.5f * w1;
    EXPECT_NEAR(x(), expected, 1e-5f) << "frame " << i;
  }
  EXPECT_LT(x(), 0.25f);  // five one-step weights stay far from the target
}

TEST_F(LoadbarTest, OnceReportsStopTheBarReachesItsTargetWithinTheLerpDuration) {
  bar->Lerp(0.8f);
  w.run(static_cast<int>(0.4f * 60) + 2);  // 0.4 s of real time and a frame
  EXPECT_FLOAT_EQ(x(), 0.8f);
}

TEST_F(LoadbarTest, WhilePausedTheStreakGrowsWithRealTimeNotGameTime) {
  w.world.clock().timeScale = 0.0001f;
  bar->Lerp(1.0f);
  w.run(static_cast<int>(0.4f * 60) + 2);
  EXPECT_FLOAT_EQ(x(), 1.0f);
  // Reported every frame while paused, each report carries a game step of almost 0: the bar
  // hardly moves toward a new target.
  for (int i = 0; i < 10; ++i) {
    bar->Lerp(0.0f);
    w.run();
  }
  EXPECT_GT(x(), 0.99f);
}

}  // namespace
}  // namespace hw

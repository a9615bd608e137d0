// The run timer frame by frame: pace events, the time left, and the announcements of the pace text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scenes/flow/FlowWorld.h"

namespace hw::test {
namespace {

// One entry per change of the pace text, not per frame. A text that hides and comes back with the
// same words gets a new entry too, because watch() also compares the showing flag.
struct Shown {
  float at;  // seconds of run time at the first frame it showed
  std::string rank, minutes;
};

/// Runs the timer for `seconds` of run time, noting every change of what the pace text shows.
template <class W>
std::vector<Shown> watch(W& w, float seconds, int* fast = nullptr, int* medium = nullptr, int* slow = nullptr,
                         float* lastLeft = nullptr) {
  std::vector<Shown> shown;
  // The counter pointer is copied into the returned lambda, so a null one turns the event into a
  // no-op. Nothing here removes the handlers, so a counter has to stay alive as long as the
  // tracker can still raise events.
  auto count = [](int* c) {
    return [c] {
      if (c) ++*c;
    };
  };
  w.tracker->onFastSpeed_Began.add(engine::Delegate<void()>::lambda(w.tracker, count(fast)));
  w.tracker->onMediumSpeed_Began.add(engine::Delegate<void()>::lambda(w.tracker, count(medium)));
  w.tracker->onSlowSpeed_Began.add(engine::Delegate<void()>::lambda(w.tracker, count(slow)));
  w.tracker->onRemainingTime_forCurrentSpeed.add(engine::Delegate<void(float)>::lambda(w.tracker, [lastLeft](float s) {
    if (lastLeft) *lastLeft = s;
  }));
  // Taken before the starting zone is passed, so that the announcement this call brings up is
  // noted at 0.
  const float start = w.gameTime();
  w.judge->OnStartingZonePassed();
  std::string rank, minutes;
  bool showing = false;
  // The text is read before the frame runs; reading it afterwards would date the opening
  // announcement one frame late. The loop ends on game time and would not finish if that stood
  // still.
  while (w.gameTime() - start < seconds) {
    if (w.paceText->isShowing() && (!showing || w.paceText->rankText() != rank || w.paceText->minutesText() != minutes))
      shown.push_back({w.gameTime() - start, w.paceText->rankText(), w.paceText->minutesText()});
    showing = w.paceText->isShowing();
    rank = w.paceText->rankText();
    minutes = w.paceText->minutesText();
    w.run(1);
  }
  return shown;
}

// One frame is 1/60 s: the marks land within a frame of their time; 0.05 s leaves room for one more.
constexpr float kAt = 0.05f;

TEST(SceneRunTimer, MushroomGroveAtDifficultyZeroAnnouncesFrameByFrame) {
  FlowWorld<MushroomGrove_ClassicSR> w("Mushroom Grove");  // fast 240 s, medium 330 s
  int fast = 0, medium = 0, slow = 0;
  // 335 s runs 5 s past the medium limit of 330 s, so the start of slow falls inside the watch.
  const std::vector<Shown> shown = watch(w, 335, &fast, &medium, &slow);
  std::vector<Shown> expected = {
      {0, "Fast:", "4 Minutes"}, {60, "Fast:", "3 Minutes"}, {120, "Fast:", "2 Minutes"}, {180, "Fast:", "1 Minute"}};
  // The last ten seconds before the 240 s limit count down one by one: 10 shows at 230 s and 1 at
  // 239 s.
  for (int i = 10; i >= 1; --i) expected.push_back({230.0f + static_cast<float>(10 - i), "Fast:", std::to_string(i)});
  // Medium opens with the time left to its own limit: 330 - 240 = 90 s, hence 1.5 minutes. No
  // further mark is expected until its countdown starts at 320 s.
  expected.push_back({240, "Medium:", "1.5 Minutes"});
  for (int i = 10; i >= 1; --i) expected.push_back({320.0f + static_cast<float>(10 - i), "Medium:", std::to_string(i)});
  // 4 minute marks, 10 counts, 1 medium opening and 10 counts make 25. The assertion stops the
  // test here on a mismatch, since the loop below indexes both lists.
  ASSERT_EQ(shown.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(shown[i].rank, expected[i].rank) << i;
    EXPECT_EQ(shown[i].minutes, expected[i].minutes) << i;
    EXPECT_NEAR(shown[i].at, expected[i].at, kAt) << i << ": " << shown[i].rank << " " << shown[i].minutes;
  }
  // The marks already reached at the first frame ("5 Minutes", "4 Minutes") were skipped above.
  EXPECT_EQ(fast, 1);
  EXPECT_EQ(medium, 1);
  EXPECT_EQ(slow, 1);
  EXPECT_FALSE(w.tracker->isWatching());  // slow ends the watch: no further announcement or report
}

TEST(SceneRunTimer, ALongFastLimitOpensWithItsMinutesAndTheFiveMinuteMarkFollowsLater) {
  FlowWorld<ImmuredVault_ClassicSR> w("Immured Vault");
  for (int i = 0; i < 4; ++i) SceneDifficulty::increment_classicDifficulty("Immured Vault", false);  // fast 420 s
  float left = 0;
  const std::vector<Shown> shown = watch(w, 125, nullptr, nullptr, nullptr, &left);
  // 420 s opens as 7 minutes, and the five-minute mark comes when 300 s are left, at 120 s. The
  // watch lasts 125 s to include it, and no entry for 6 minutes is expected in between.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].minutes, "7 Minutes");
  EXPECT_EQ(shown[1].minutes, "5 Minutes");
  EXPECT_NEAR(shown[1].at, 120, kAt);
  EXPECT_NEAR(left, 420 - 125, 0.1);
}

TEST(SceneRunTimer, CompletionStopsTheWatchSilentlyAndARestartStartsTheScriptAgain) {
  FlowWorld<> w;
  int fast = 0;
  watch(w, 3, &fast);
  w.judge->OnEndingZonePassed();  // nothing engaged: completes
  EXPECT_TRUE(w.judge->isCompleted());
  w.run(1);
  EXPECT_FALSE(w.tracker->isWatching());
  EXPECT_FALSE(w.paceText->isShowing());
  w.core().Restart_CurrentScenes();
  w.run(1);
  EXPECT_EQ(w.tracker->nextAnnouncement(), SceneRemainingTime_tracker::ProgressAnnouncement::Fast_start);
  // A separate counter for the second watch. The first counter is checked again at the end and
  // must still be 1.
  int fastAgain = 0;
  const std::vector<Shown> again = watch(w, 1, &fastAgain);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0].minutes, "4.5 Minutes");
  EXPECT_EQ(fast, 1);
  EXPECT_EQ(fastAgain, 0);  // the pace seen last survives the restart: still Fast, no event
}

TEST(SceneCompletionText, ARaisedDifficultyShowsThePlayedOneThenTheNewOneAndNeedsTwoTouches) {
  FlowWorld<> w;
  // Two raises give the 0-based difficulty 2, which the text shows as 3.
  for (int i = 0; i < 2; ++i) SceneDifficulty::increment_classicDifficulty("Suspense Fields", false);
  w.villagers->count = 3;  // fast with three villagers: large, raised from 2 to 3
  w.judge->OnStartingZonePassed();
  w.run(10);
  int panels = 0;
  w.judge->onShowCompletionPanel.add(engine::Delegate<void()>::lambda(w.judge, [&panels] { ++panels; }));
  w.judge->OnEndingZonePassed();
  // The stored difficulty is raised as soon as the ending zone is passed, while the text still
  // shows the one just played: 3 is stored and "3" stands for the old 2.
  EXPECT_EQ(SceneDifficulty::thisSceneDifficulty_0based(), 3);
  EXPECT_EQ(w.completionText->difficultyText(), "3");
  EXPECT_EQ(w.completionText->qualityText(), "Great");
  // Seconds become frames at 60 per second; the text accepts a touch once this time has run.
  w.run(static_cast<int>(60 * SceneCompletion_AnnounceText::kCompletedSeconds));
  EXPECT_TRUE(w.completionText->isWaitingForTouch());
  w.tap();
  w.run(static_cast<int>(60 * SceneCompletion_AnnounceText::kIncreasedSeconds) + 5);
  EXPECT_EQ(w.completionText->difficultyText(), "4");
  // The first touch was spent on moving to the new difficulty, so the panel must still be closed.
  EXPECT_EQ(panels, 0);
  w.tap();
  w.run(2);
  EXPECT_EQ(panels, 1);
  EXPECT_TRUE(Core::isPaused());
  // The pause is set through a static call and is undone here, so that it does not reach the next
  // test.
  Core::PauseGame(false);
}

TEST(SceneCompletionText, ARestartWhileItWaitsForATouchTakesTheBoxOffTheScreen) {
  FlowWorld<> w;
  w.villagers->count = 0;
  w.judge->OnStartingZonePassed();
  w.run(10);
  int panels = 0;
  w.judge->onShowCompletionPanel.add(engine::Delegate<void()>::lambda(w.judge, [&panels] { ++panels; }));
  w.judge->OnEndingZonePassed();
  ASSERT_TRUE(w.completionText->gameObject().activeSelf());
  w.run(static_cast<int>(60 * SceneCompletion_AnnounceText::kCompletedSeconds));
  ASSERT_TRUE(w.completionText->isWaitingForTouch());
  w.core().Restart_CurrentScenes();
  w.run(1);
  EXPECT_FALSE(w.completionText->gameObject().activeSelf());
  EXPECT_FALSE(w.completionText->isWaitingForTouch());
  // The touch comes after the restart has cleared the wait. If the wait had survived, this tap
  // would open the panel.
  w.tap();
  w.run(2);
  EXPECT_EQ(panels, 0) << "a touch after the restart opens nothing";
}

TEST(SceneCompletionText, WithoutARaiseOneTouchOpensThePanel) {
  FlowWorld<> w;
  w.villagers->count = 0;  // tiny: no raise
  w.judge->OnStartingZonePassed();
  w.run(10);
  int panels = 0;
  w.judge->onShowCompletionPanel.add(engine::Delegate<void()>::lambda(w.judge, [&panels] { ++panels; }));
  w.judge->OnEndingZonePassed();
  EXPECT_EQ(w.completionText->difficultyText(), "1");
  EXPECT_EQ(w.completionText->qualityText(), "Low");
  w.run(static_cast<int>(60 * SceneCompletion_AnnounceText::kCompletedSeconds));
  // A single tap is enough here, because no second text with a new difficulty stands between the
  // completion and the panel.
  w.tap();
  w.run(2);
  EXPECT_EQ(panels, 1);
  Core::PauseGame(false);
}

}  // namespace
}  // namespace hw::test

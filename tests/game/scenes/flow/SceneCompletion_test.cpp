// Completion judging at the end zone, the raise rule, the restart, and the open run settled at
// scene begin.
#include <gtest/gtest.h>

#include "tests/game/scenes/flow/FlowWorld.h"

namespace hw::test {
namespace {

using PA = SceneRemainingTime_tracker::ProgressAnnouncement;

/// Contacts of the knight standing in the end zone, `frames` frames long (two contacts a frame, as
/// several physics steps may touch in one frame).
template <class W>
void stayInEndZone(W& w, int frames) {
  for (int i = 0; i < frames; ++i) {
    w.judge->OnEndingZonePassed();
    w.judge->OnEndingZonePassed();
    w.run(1);
  }
}

TEST(SceneEndZone, AnEngagedMonsterBlocksWithAWarningThatRepeatsOnlyAfterFourSecondsAway) {
  FlowWorld<> w;
  auto m = w.deployed({5, 0, 5}, true);
  w.run(2);
  ASSERT_EQ(w.zone->numAggroedMonsters_nonDead(), 1);
  w.judge->OnStartingZonePassed();
  EXPECT_FALSE(w.judge->canPlayerCompleteYet());

  stayInEndZone(w, 5 * 60);  // five seconds inside: one warning
  EXPECT_EQ(w.warnings->shownCount(), 1);
  EXPECT_EQ(w.warnings->shownText(), SceneCompletionManager::kEngagedWarning);
  EXPECT_FALSE(w.judge->isCompleted());

  w.run(3 * 60);  // three seconds out: not enough
  stayInEndZone(w, 10);
  EXPECT_EQ(w.warnings->shownCount(), 1);
  w.run(4 * 60 + 10);  // more than four seconds out
  stayInEndZone(w, 10);
  EXPECT_EQ(w.warnings->shownCount(), 2);

  w.kill(m.monster);  // the last engaged monster dies while the knight stands inside
  for (int i = 0; i < 30 && !w.judge->isCompleted(); ++i) stayInEndZone(w, 1);
  EXPECT_TRUE(w.judge->isCompleted());
  EXPECT_EQ(w.warnings->shownCount(), 2);
  Core::PauseGame(false);
}

// The warning line keeps its text in room reused from line to line: a shorter line after a longer
// one must show only itself, time its own two seconds, and a line may be shown again from itself.
TEST(SceneWarningLine, AShorterLineReplacingALongerOneShowsOnlyItselfAndHidesTwoSecondsAfterItself) {
  FlowWorld<> w;
  auto* text = w.world.createObject("Warning Text")->addComponent<engine::ui::Text>();
  w.warnings->_text = engine::Handle<engine::ui::Text>(text);
  w.warnings->ShowHide_2sec_text(SceneCompletionManager::kEngagedWarning);
  EXPECT_TRUE(w.warnings->isShowing());
  EXPECT_EQ(text->text(), SceneCompletionManager::kEngagedWarning);
  EXPECT_EQ(text->color.a, 1.0f);
  w.run(60);  // a second later, a shorter line
  w.warnings->ShowHide_2sec_text("Hold on");
  EXPECT_EQ(text->text(), "Hold on");
  EXPECT_EQ(w.warnings->shownText(), "Hold on");
  w.run(90);  // 2.5 s after the first line, 1.5 s after the second
  EXPECT_TRUE(w.warnings->isShowing()) << "hidden on the first line's time";
  w.run(40);
  EXPECT_FALSE(w.warnings->isShowing());
  EXPECT_EQ(text->color.a, 0.0f);
  w.warnings->ShowHide_2sec_text(w.warnings->shownText());
  EXPECT_EQ(text->text(), "Hold on");
  EXPECT_TRUE(w.warnings->isShowing());
  EXPECT_EQ(w.warnings->shownCount(), 3);
}

TEST(SceneEndZone, ALockOrADyingKnightCompletesNothing) {
  FlowWorld<> w;
  w.judge->OnStartingZonePassed();
  int owner = 0;
  w.judge->ignoreOnEnter_lock().Lock(&owner);
  stayInEndZone(w, 10);
  EXPECT_FALSE(w.judge->isCompleted());
  w.judge->ignoreOnEnter_lock().quit_the_lock(&owner);

  w.kill(w.knight);
  w.run(2);
  ASSERT_TRUE(w.knight->is_will_die());
  stayInEndZone(w, 10);
  EXPECT_FALSE(w.judge->isCompleted());
}

TEST(SceneEndZone, CompletionSnapshotsTheRunSavesTheGoldAndTellsTheRecord) {
  FlowWorld<> w;
  w.inventory._playerGameplay_info().plusSceneGold_dontSaveYet(37);
  w.villagers->count = 2;
  w.judge->OnStartingZonePassed();
  w.run(120);
  w.judge->OnEndingZonePassed();
  ASSERT_TRUE(w.judge->isCompleted());
  ASSERT_TRUE(w.judge->completionSnapshot());
  const SceneCompleted_Data& s = *w.judge->completionSnapshot();
  EXPECT_EQ(s.speed_whenCompleted, SceneCompleteSpeed::Fast);
  EXPECT_EQ(s.villagers_whenCompleted, 2);
  EXPECT_EQ(s.difficulty_whenCompleted, 0);
  EXPECT_EQ(s.rewardSize_whenCompleted, RewardSize::medium);
  EXPECT_NEAR(w.judge->timer().time_upToCompletion(), 2.0f, 0.05f);
  EXPECT_EQ(w.judge->collectedGold(), 37);
  EXPECT_EQ(w.inventory._playerGameplay_info()._sceneGold(), 0);
  std::string latest;
  bool open = true;
  SceneLoading::SwitchingScenes::getRecentScene(latest, open);
  EXPECT_EQ(latest, "Suspense Fields");
  EXPECT_FALSE(open);  // won: the run is closed
}

TEST(SceneEndZone, TheRaiseRule) {
  struct Case {
    int32_t difficulty, villagers;
    int32_t after;
    RewardSize size;
  };
  const Case cases[] = {
      {0, 1, 1, RewardSize::medium}, {3, 2, 4, RewardSize::medium}, {4, 3, 4, RewardSize::large},
      {2, 0, 2, RewardSize::tiny},   {1, 4, 1, RewardSize::tiny},
  };
  for (const Case& c : cases) {
    FlowWorld<> w;
    for (int i = 0; i < c.difficulty; ++i) SceneDifficulty::increment_classicDifficulty("Suspense Fields", false);
    w.villagers->count = c.villagers;
    w.judge->OnStartingZonePassed();
    w.run(30);
    SceneCompleted_Data snapshot;
    bool raised = false;
    RewardSize size = RewardSize::tiny;
    w.judge->incrementDifficulty_ifCan(snapshot, raised, size);
    EXPECT_EQ(size, c.size) << "d=" << c.difficulty << " v=" << c.villagers;
    EXPECT_EQ(raised, c.after != c.difficulty) << "d=" << c.difficulty;
    EXPECT_EQ(snapshot.difficulty_whenCompleted, c.difficulty);
    EXPECT_EQ(SceneDifficulty::thisSceneDifficulty_0based(), c.after);
  }
}

TEST(SceneEndZone, ARestartInPlaceIgnoresTheKnightForFortyFramesAndDropsOldLockOwners) {
  FlowWorld<> w;
  w.judge->OnStartingZonePassed();
  w.run(5);
  w.judge->OnEndingZonePassed();
  ASSERT_TRUE(w.judge->isCompleted());
  Core::PauseGame(false);
  int tutorial = 0;
  w.judge->ignoreOnEnter_lock().Lock(&tutorial);
  w.core().Restart_CurrentScenes();
  EXPECT_FALSE(w.judge->ignoreOnEnter_lock().isLocked());
  EXPECT_FALSE(w.judge->timer().isFinished());
  EXPECT_EQ(w.judge->collectedGold(), 0);
  w.run(SceneCompletionManager::kFramesIgnoredAfterRestart - 2);
  EXPECT_TRUE(w.judge->isCompleted());  // still ignoring the end zone
  EXPECT_TRUE(w.judge->completionSnapshot());
  w.run(3);
  EXPECT_FALSE(w.judge->isCompleted());
  EXPECT_FALSE(w.judge->completionSnapshot());
  w.judge->OnStartingZonePassed();
  w.run(2);
  w.judge->OnEndingZonePassed();
  EXPECT_TRUE(w.judge->isCompleted());
  Core::PauseGame(false);
}

TEST(SceneEndZone, CompletingWithoutTheStartZoneCountsFromTheStartOfGameTime) {
  FlowWorld<> w;
  w.run(90);
  w.judge->OnEndingZonePassed();
  ASSERT_TRUE(w.judge->isCompleted());
  EXPECT_NEAR(w.judge->timer().time_upToCompletion(), w.gameTime(), 0.05f);
  Core::PauseGame(false);
}

TEST(SceneStartZone, TheFirstEntryOpensTheRunOnceAndTheTutorialModeOnlyColours) {
  FlowWorld<> w;
  auto* zone = w.world.createObject("Start Zone")->addComponent<SceneStarting_Zone>();
  w.run(1);  // its restart handler joins Core's group in the late phase
  int started = 0;
  SceneStarting_Zone::onStarted().add(engine::Delegate<void()>::lambda(zone, [&started] { ++started; }));
  zone->OnPlayerEntered();
  zone->OnPlayerEntered();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(w.tracker->isWatching());
  std::string latest;
  bool open = false;
  SceneLoading::SwitchingScenes::getRecentScene(latest, open);
  EXPECT_TRUE(open);

  w.core().Restart_CurrentScenes();
  w.run(1);
  EXPECT_FALSE(zone->started);
  SceneStarting_Zone::OnlyColor_mode(true);
  const float before = w.judge->timer()._sceneStartTime;
  w.run(10);
  zone->OnPlayerEntered();
  EXPECT_EQ(started, 2);
  EXPECT_EQ(w.judge->timer()._sceneStartTime, before);  // no run opened
}

TEST(SceneBegin, AnOpenRunFoundAtSceneBeginCountsAsLost) {
  FlowWorld<> w;
  for (int i = 0; i < 2; ++i) SceneDifficulty::increment_classicDifficulty("Suspense Fields", true);
  SceneLoading::SwitchingScenes::StoreScene_asLatest_andUnstable("Suspense Fields", true);
  // The application was closed during the run: the next scene begin settles it.
  w.world.createObject("Begin")->addComponent<SceneBegin_Manager>();
  EXPECT_EQ(SceneDifficulty::thisSceneDifficulty_0based(), 1);
  std::string latest;
  bool open = true;
  SceneLoading::SwitchingScenes::getRecentScene(latest, open);
  EXPECT_FALSE(open);
  EXPECT_TRUE(SceneLoading::SwitchingScenes::IsScene_recentlyDecreased("Suspense Fields"));
}

// A tutorial set waiting in a scene that has no tutorial manager is not waited for for ever: after
// the frames a manager is given to set itself up, the scene plays without it (logged). The open run
// is settled the tutorial's way at once.
TEST(SceneBegin, AWaitingTutorialWithNoManagerIsLetGoAfterItsSetUpFramesAndTheRunIsSettledItsWay) {
  FlowWorld<> w;
  SceneLoading::SwitchingScenes::StoreScene_asLatest_andUnstable("Immured Vault", true);
  BasicTutorialManager::set_waitingToShow_tutorial(true);
  engine::LogCapture log;
  w.world.createObject("Begin")->addComponent<SceneBegin_Manager>();
  std::string latest;
  bool open = true;
  SceneLoading::SwitchingScenes::getRecentScene(latest, open);
  EXPECT_EQ(latest, "Immured Vault");  // the waiting tutorial's settlement keeps the lost scene as latest
  EXPECT_FALSE(open);
  w.run(4);
  EXPECT_TRUE(BasicTutorialManager::isWaitingToShowTutorial()) << "a manager may still be setting itself up";
  w.run(SceneBegin_Manager::kTutorialSetUpFrames + 2);
  EXPECT_FALSE(BasicTutorialManager::isWaitingToShowTutorial());
  EXPECT_TRUE(log.contains("has no tutorial manager; the scene plays without it"));
}

TEST(SceneBegin, TheBeginEventTwoFramesInThenThePanelWaitsForATouch) {
  FlowWorld<> w;
  auto* panel = w.world.createObject("Begin Panel")->addComponent<SceneBegan_Panel>();
  int begins = 0;
  bool restarted = true;
  SceneBegin_Manager::onSceneWithPlayer_Start().add(
      engine::Delegate<void(bool)>::lambda(panel, [&](bool r) { ++begins, restarted = r; }));
  auto* begin = w.world.createObject("Begin")->addComponent<SceneBegin_Manager>();
  w.run(1);
  EXPECT_EQ(begins, 0);
  w.run(2);
  EXPECT_EQ(begins, 1);
  EXPECT_FALSE(restarted);
  w.run(120);
  EXPECT_TRUE(panel->isWaitingToClose());
  EXPECT_FALSE(panel->controlsShown());
  w.tap();
  EXPECT_FALSE(panel->isShowing());
  EXPECT_TRUE(panel->controlsShown());
  w.core().Restart_CurrentScenes();  // the whole begin again, with the restart flag
  w.run(3);
  EXPECT_EQ(begins, 2);
  EXPECT_TRUE(restarted);
  EXPECT_EQ(begin->beginsLaunched(), 2);
  SceneBegin_Manager::onSceneWithPlayer_Start() = {};
}

}  // namespace
}  // namespace hw::test

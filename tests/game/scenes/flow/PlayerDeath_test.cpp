// The knight's death fails the scene: the loss is recorded, 30 % of the scene gold is kept, the game
// pauses 0.7 s of real time after the panel shows, and a card choice restarts or leaves; a scene
// already completed stays won.
#include <gtest/gtest.h>

#include "game/scenes/flow/PlayerDeathManager.h"
#include "tests/game/scenes/flow/FlowWorld.h"

namespace hw::test {
namespace {

/// A failure panel that keeps what it was shown.
class FailedPanelDouble : public engine::Component, public I_SceneFailedPanel {
 public:
  int shows = 0;
  std::vector<std::string> scenes;
  int32_t gold = -1;
  OnSelected choose;
  void Show(const std::vector<std::string>& nextScenes, OnSelected onSelected, int32_t recoveredGold) override {
    ++shows;
    scenes = nextScenes;
    choose = std::move(onSelected);
    gold = recoveredGold;
  }
};

struct DeathWorld : FlowWorld<> {
  PlayerDeathManager* death = nullptr;
  engine::GameObject* band = nullptr;
  engine::ui::Text* goldText = nullptr;
  DeathWorld() {
    PlayerDeathManager::ResetInstance_forTests();
    engine::GameObject* go = world.createObject("Death Manager");
    death = go->addComponent<PlayerDeathManager>();
    band = world.createObject("Fallen Band", go, false);
    goldText = world.createObject("Gold Kept", band)->addComponent<engine::ui::Text>();
    death->_fallbackRoot = engine::Handle<engine::GameObject>(band);
    death->_fallbackGold_txt = engine::Handle<engine::ui::Text>(goldText);
    knight->set_deathManager(death);
    SceneDifficulty::increment_classicDifficulty("Suspense Fields", true);
    SceneDifficulty::increment_classicDifficulty("Suspense Fields", true);
  }
  ~DeathWorld() {
    Core::PauseGame(false);
    PlayerDeathManager::ResetInstance_forTests();
  }
  /// Kills the knight and plays until the death manager took over.
  void die() {
    kill(knight);
    for (int i = 0; i < 10 && !death->isFailing(); ++i) run(1);
    ASSERT_TRUE(death->isFailing());
  }
};

TEST(PlayerDeath, KeptGoldIsThirtyPercentRoundedDown) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {3, 0}, {9, 2}, {10, 3}, {57, 17}, {101, 30}};
  for (auto [scene, kept] : cases) EXPECT_EQ(PlayerDeathManager::keptGold(scene), kept) << scene;
}

TEST(PlayerDeath, TheDeathRecordsTheLossKeepsGoldAndPausesLaterThenATouchRestartsInPlace) {
  DeathWorld w;
  w.inventory._playerGameplay_info().plusSceneGold_dontSaveYet(57);
  const int32_t savedBefore = w.inventory._playerGameplay_info()._goldFromDisk();
  w.judge->OnStartingZonePassed();  // the run is open
  w.die();

  EXPECT_EQ(SceneDifficulty::thisSceneDifficulty_0based(), 1);  // the loss lowered it from 2
  std::string latest;
  bool open = true;
  SceneLoading::SwitchingScenes::getRecentScene(latest, open);
  EXPECT_EQ(latest, "Suspense Fields");
  EXPECT_FALSE(open);  // the run is settled, not left for the next scene begin
  EXPECT_EQ(w.inventory._playerGameplay_info()._sceneGold(), 0);
  EXPECT_EQ(w.inventory._playerGameplay_info()._goldFromDisk(), savedBefore + 17);
  EXPECT_EQ(w.death->lastKeptGold(), 17);

  // No failure panel: the fallback band shows the kept gold; the pause comes 0.7 s later.
  w.run(1);
  EXPECT_TRUE(w.band->activeSelf());
  EXPECT_EQ(w.goldText->text(), "17");
  EXPECT_FALSE(Core::isPaused());
  w.run(30);  // half a second
  EXPECT_FALSE(Core::isPaused());
  w.tap();  // too early: the band is read first
  EXPECT_TRUE(w.death->isFailing());
  w.run(20);
  EXPECT_TRUE(Core::isPaused());
  ASSERT_TRUE(w.death->isWaitingForFallbackTouch());

  w.tap();
  EXPECT_FALSE(w.death->isFailing());
  EXPECT_FALSE(Core::isPaused());
  EXPECT_FALSE(w.band->activeSelf());
  EXPECT_FALSE(w.knight->is_will_die());  // the restart in place revived the knight
}

TEST(PlayerDeath, ThePanelGetsTheLossListAndAnEarlyChoiceDropsThePendingPause) {
  DeathWorld w;
  auto* panel = w.world.createObject("Failed Panel")->addComponent<FailedPanelDouble>();
  w.death->_failedPanel = engine::InterfaceHandle<I_SceneFailedPanel>(panel);
  w.inventory._playerGameplay_info().plusSceneGold_dontSaveYet(10);
  w.die();
  w.run(1);
  ASSERT_EQ(panel->shows, 1);
  EXPECT_EQ(panel->gold, 3);
  EXPECT_EQ(panel->scenes, SceneLoading::SwitchingScenes::get_nextScenes_forWhenLoss());
  EXPECT_EQ(panel->scenes.size(), 3u);
  EXPECT_FALSE(w.band->activeSelf());

  panel->choose("Suspense Fields");  // within 0.7 s
  EXPECT_FALSE(w.death->isFailing());
  w.run(90);
  EXPECT_FALSE(Core::isPaused());  // the pending pause never fell on the restarted scene
}

TEST(PlayerDeath, ADeathAfterCompletionFailsNothing) {
  DeathWorld w;
  w.judge->OnStartingZonePassed();
  w.run(60);
  w.judge->OnEndingZonePassed();
  ASSERT_TRUE(w.judge->isCompleted());
  w.inventory._playerGameplay_info().plusSceneGold_dontSaveYet(20);
  w.kill(w.knight);
  w.run(10);
  EXPECT_FALSE(w.death->isFailing());
  EXPECT_EQ(w.inventory._playerGameplay_info()._sceneGold(), 20);
  EXPECT_EQ(SceneDifficulty::thisSceneDifficulty_0based(), 2);
}

TEST(PlayerDeath, ASecondManagerDestroysItself) {
  DeathWorld w;
  engine::GameObject* other = w.world.createObject("Second");
  auto* second = other->addComponent<PlayerDeathManager>();
  const engine::Handle<PlayerDeathManager> h(second);
  w.run(2);
  EXPECT_EQ(PlayerDeathManager::instance(), w.death);
  EXPECT_FALSE(h.get());
}

}  // namespace
}  // namespace hw::test

// The knight's death fails the scene: the loss is recorded, 30 % of the scene gold is kept, the game
// pauses 0.7 s of real time after the panel shows, and a card choice restarts or leaves; a scene
// already completed stays won.
#include <gtest/gtest.h>

#include "engine/content/object_tree.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/progression/Gold_UI_Manager.h"
#include "game/progression/SceneGold_UI_Manager.h"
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

/// The gold HUD of a play scene: the counter made before the flying coins, as in its template.
struct GoldHud {
  SceneGold_UI_Manager* counter = nullptr;
  Gold_UI_Manager* coins = nullptr;
  engine::ui::Text* text = nullptr;
  explicit GoldHud(engine::World& world) {
    SceneGold_UI_Manager::ResetInstance_forTests();
    Gold_UI_Manager::ResetInstance_forTests();
    engine::content::ContentReport report;
    auto t = engine::content::Template::fromText("Death Test Coin", R"({"format": "hearthward.template", "version": 1,
      "root": {"name": "Coin", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.04, 0.04]}, {"type": "Image"}]}})",
                                                 report);
    EXPECT_TRUE(t) << (report.issues.empty() ? "" : report.issues.front().line());
    if (t) engine::content::Template::remember(std::move(t));
    engine::GameObject* hud = world.createObject("Gold HUD");
    engine::GameObject* counterGo = world.createObject("Counter", hud, false);
    text = world.createObject("Count", counterGo)->addComponent<engine::ui::Text>();
    counter = counterGo->addComponent<SceneGold_UI_Manager>();
    counter->_goldText = text;
    counter->_goldCounter_icon = world.createObject("Icon", counterGo)->addComponent<engine::ui::Image>();
    counterGo->setActive(true);
    auto* region = world.createObject("Region", hud)->addComponent<engine::ui::RectTransform>();
    region->setAnchors({0, 0}, {1, 1});
    engine::GameObject* coinsGo = world.createObject("Coins", hud, false);
    coins = coinsGo->addComponent<Gold_UI_Manager>();
    coins->_coinsSpawnRegion = region;
    coins->_coinTemplate.name = "Death Test Coin";
    coinsGo->setActive(true);
  }
  ~GoldHud() {
    SceneGold_UI_Manager::ResetInstance_forTests();
    Gold_UI_Manager::ResetInstance_forTests();
  }
};

// Regression: the band said "Gold kept: 4" while the counter still showed the 16 the coins had
// brought. At the death the counter shows what the player keeps, the coins still flying included
// (they land first), and no coin of the cut gold raises it afterwards.
TEST(PlayerDeath, TheCounterShowsTheKeptGoldAsTheBandDoes) {
  DeathWorld w;
  GoldHud hud(w.world);
  w.run(2);
  PlayerGameplay_Info& gold = w.inventory._playerGameplay_info();
  gold.plusSceneGold_dontSaveYet(12);
  hud.counter->onCoin_98pcntDone(12);  // coins of earlier kills arrived
  gold.plusSceneGold_dontSaveYet(4);
  hud.counter->Show_lootedGoldCoins_UI({0.5f, 0.5f}, 4, 4);  // a last kill's coins still fly
  w.run(2);
  ASSERT_FALSE(hud.coins->coinsInFlight().empty());
  w.die();
  EXPECT_EQ(w.death->lastKeptGold(), 4);  // 30 % of 16
  EXPECT_TRUE(hud.coins->coinsInFlight().empty()) << "the coins in flight landed";
  EXPECT_EQ(hud.counter->currCount(), 4);
  EXPECT_EQ(hud.text->text(), "4");
  w.run(1);
  EXPECT_EQ(w.goldText->text(), hud.text->text()) << "the band and the counter agree";
  w.run(120);
  EXPECT_EQ(hud.text->text(), "4");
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

// A paused play-scene stand-in for the shop page: the player's records (a knight, an inventory,
// the scene records in a fresh data folder), a touch tracker, a 1280 x 720 overlay canvas with the
// main four-page scroller, and the shop page built under its first page (the current page).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/ui_system.h"
#include "game/foundation/Core.h"
#include "game/foundation/register_foundation.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "game/progression/register_progression.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/register_scene_flow.h"
#include "game/screens/shop/ShopBuyGems_Panel.h"
#include "game/screens/shop/ShopPage_Builder.h"
#include "game/screens/shop/ShopPage_Manager.h"
#include "game/screens/shop/ShopPage_goldHUD_UI.h"
#include "game/screens/shop/Shop_SceneDifficultyManager.h"
#include "game/screens/shop/register_shop.h"
#include "player_records_world.h"

namespace hw::test {

// SetUp() prepares everything except the shop page, so that a test can first shape the records and
// then call buildPage() itself. Class-wide state is cleared both before and after each test,
// because it would otherwise carry over into the next one.
class ShopPageWorld : public PlayerRecordsWorld {
 protected:
  ShopPageWorld() : PlayerRecordsWorld("hw_shop_page") {}

  void SetUp() override {
    PlayerRecordsWorld::SetUp();
    resetShop();
    SceneLoading::SwitchingScenes::ResetClassWide_forTests();
    SceneDifficulty::ResetClassWide_forTests();
    SceneNeighbours::hooks() = SceneNeighbours{};
    BasicTutorialManager::isShowingTutorial(false);
    engine::ui::registerUiTypes();
    registerFoundationTypes();
    registerPresentationUiTypes();
    registerPresentationAnimTypes();
    registerProgressionTypes();
    registerSceneFlowTypes();
    registerShopTypes();
    // The hook reads `currentScene` at each call, so a test can change the scene name later. It is
    // installed before the two InitByCore calls, and since it captures this fixture, TearDown()
    // must replace it.
    SceneNeighbours::hooks().currentSceneName = [this] { return currentScene; };
    SceneLoading::SwitchingScenes::InitByCore_duringAwake();
    SceneDifficulty::InitByCore_duringAwake();
    engine::World& w = world();
    w.createObject("Touch")->addComponent<TouchHelper>();
    engine::ui::UiSystem::ensure(w);
    auto* canvasGo = w.createObject("Pages Canvas");
    canvasGo->addComponent<engine::ui::RectTransform>()->setSizeDelta({1280, 720});
    canvasGo->addComponent<engine::ui::Canvas>();
    engine::ui::UiSystem::ensure(w).refreshCanvases();
    // Created inactive and switched on after the scroller's page fields are filled in, so that the
    // scroller does not come up with null pages.
    auto* viewGo = w.createObject("Main Pages", canvasGo, false);
    auto* view = viewGo->addComponent<engine::ui::RectTransform>();
    // Anchors from corner to corner with a zero size delta stretch the view over the whole 1280 x
    // 720 canvas.
    view->setAnchors({0, 0}, {1, 1});
    view->setSizeDelta({0, 0});
    auto* content = w.createObject("Content", viewGo)->addComponent<engine::ui::RectTransform>();
    const char* names[4] = {"Shop Page", "Crafting Page", "Gameplay Page", "Abilities Page"};
    for (int i = 0; i < 4; ++i) {
      auto* p = w.createObject(names[i], &content->gameObject())->addComponent<engine::ui::RectTransform>();
      p->setSizeDelta({1280, 720});
      // The pages lie side by side, one screen width apart: x is 0, 1280, 2560 and 3840.
      p->setAnchoredPosition({1280.0f * i, 0});
      pages[i] = p;
    }
    scroller = viewGo->addComponent<Game_PageScroller>();
    scroller->_contentObject = content;
    scroller->_defaultPage = pages[0];
    scroller->_shopPage = pages[0];
    scroller->_craftingPage = pages[1];
    scroller->_mainGameplayPage = pages[2];
    scroller->_abilitiesPage = pages[3];
    viewGo->setActive(true);
    startScene();
  }

  // The pause is lifted and the hook dropped before the base tears its part down; the scene
  // classes are reset after it.
  void TearDown() override {
    Core::PauseGame(false);
    resetShop();
    BasicTutorialManager::isShowingTutorial(false);
    SceneNeighbours::hooks() = SceneNeighbours{};
    PlayerRecordsWorld::TearDown();
    SceneLoading::SwitchingScenes::ResetClassWide_forTests();
    SceneDifficulty::ResetClassWide_forTests();
  }

  static void resetShop() {
    GameShopPage::ShopPage_Manager::ResetInstance_forTests();
    GameShopPage::ShopPage_goldHUD_UI::ResetInstance_forTests();
    GameShopPage::ShopBuyGems_Panel::ResetInstance_forTests();
    GameShopPage::Shop_SceneDifficultyManager::ResetInstance_forTests();
  }

  /// Builds the page (after the records are set as the test wants them), pauses, and lets the
  /// page's first updates run.
  void buildPage() {
    GameShopPage::buildShopPage(world(), &pages[0]->gameObject());
    Core::PauseGame(true);
    run(3);
  }

  engine::World& world() { return w_->world; }
  void run(int frames = 1) { w_->run(frames); }
  // Checks the condition before each frame, so one that already holds costs no frames. After the
  // last frame it is checked once more, so a change made by that frame still counts; with `frames`
  // at 0 it is checked just once.
  bool runUntil(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      run(1);
    }
    return done();
  }
  void runSeconds(double s) { w_->driver.runFor(s); }

  /// The screen centre of a rectangle (overlay canvas: pixels).
  static glm::vec2 centreOf(const engine::ui::RectTransform& rt) {
    // A rectangle at (100, 200) of size 80 x 40 gives (140, 220).
    const engine::ui::Rect r = engine::ui::screenRectOf(rt, nullptr);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  /// A finger lands at `p`, stays two frames and lifts where it is, or `slide` pixels further.
  void tapAt(glm::vec2 p, glm::vec2 slide = {0, 0}, int id = 5) {
    // The frames between the steps let the page see the landing, the slide and the lift
    // separately. With a zero slide no move is sent, and the finger lifts at `p`. A second finger
    // held at the same time needs its own `id`.
    world().input().fingerDown(id, p);
    run(2);
    if (slide != glm::vec2(0)) {
      world().input().fingerMove(id, p + slide);
      run(2);
    }
    world().input().fingerUp(id, p + slide);
    run(2);
  }
  void tap(const engine::ui::RectTransform& rt) { tapAt(centreOf(rt)); }
  void tapNowhere() { tapAt({5, 5}); }

  /// The page's object named `name` (depth-first), or null.
  engine::GameObject* find(const std::string& name) const { return findIn(&pages[0]->gameObject(), name); }
  // An object is tested before its children, and the children in order, so the first match wins
  // when names repeat. Active state is not looked at, so hidden objects are found too.
  static engine::GameObject* findIn(engine::GameObject* go, const std::string& name) {
    if (!go) return nullptr;
    if (go->name() == name) return go;
    for (int i = 0; i < go->childCount(); ++i)
      if (engine::GameObject* f = findIn(go->child(i), name)) return f;
    return nullptr;
  }
  // Null when the page has no object of that name, so check the result before passing it to tap(),
  // which takes a reference.
  engine::ui::RectTransform* rectOf(const std::string& name) const {
    engine::GameObject* go = find(name);
    return go ? go->getComponent<engine::ui::RectTransform>() : nullptr;
  }

  int32_t savedGold() { return inv()._playerGameplay_info()._goldFromDisk(); }
  // Gold can be changed here just by an amount, so the difference from the saved total is added:
  // with 300 saved and 120 wanted, that is -180. One frame then runs so that the page can react.
  void setGold(int32_t gold) {
    inv()._playerGameplay_info().plusGold_directlyToSavable(gold - savedGold(), true);
    run(1);
  }
  // Sums the counts of the six item ids 111 to 116, both ends included.
  int32_t gemTotal() {
    int32_t n = 0;
    for (int32_t id = 111; id <= 116; ++id) n += inv()._craftItems_ofPlayer().getQuickCount(id);
    return n;
  }

  std::string currentScene = "Suspense Fields";
  // Filled by SetUp() in the order shop, crafting, gameplay, abilities. The shop page is built
  // under index 0, which is also where find() starts.
  engine::ui::RectTransform* pages[4] = {};
  Game_PageScroller* scroller = nullptr;
};

}  // namespace hw::test

/*
 * Handles a lost scene from the knight's death to the next load. `Launch` reports the loss, cuts
 * and saves the scene gold, holds the page scroller on the gameplay page and starts the panel
 * sequence, which pauses the game after a delay. The failure panel or the fallback touch then
 * leads to `OnSceneSelected`, which undoes the pause and the hold before it loads or restarts.
 * `_failing` spans that whole stretch: it blocks a second launch and lets only one choice through.
 */
#include "game/scenes/flow/PlayerDeathManager.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/Inventory.h"
#include "game/progression/SceneGold_UI_Manager.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/SceneCompletionManager.h"

namespace hw {

void PlayerDeathManager::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
}

void PlayerDeathManager::OnDestroy_callback() {
  // An instance that lost the singleton place set nothing up, so it must not release anything
  // either.
  if (!_claimed) return;
  if (_fallbackWaiting)
    if (TouchHelper* touches = TouchHelper::instance())
      touches->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &PlayerDeathManager::OnFallbackTouched));
  _fallbackWaiting = false;
  releaseScroller();
  if (_instance.get() == this) _instance = {};
}

// The share is rounded down, so a fraction of a coin is lost and never rounded up in the player's
// favour.
int32_t PlayerDeathManager::keptGold(int32_t sceneGold) {
  return static_cast<int32_t>(std::floor(static_cast<float>(sceneGold) * kKeptShare));
}

void PlayerDeathManager::Launch() {
  // A completed scene outranks a later death: neither the loss record nor the gold is touched.
  if (SceneCompletionManager* judge = SceneCompletionManager::instance(); judge && judge->isCompleted()) {
    engine::log::info("PlayerDeathManager: the knight died after the scene was completed; the scene stays won");
    return;
  }
  if (_failing) {
    engine::log::error("PlayerDeathManager: Launch while the scene is already failing; ignored");
    return;
  }
  _failing = true;
  const std::string scene = CurrentScene_Info::thisSceneName();
  // The loss is reported before the panel sequence starts, because that sequence reads its scene
  // list from the record of `SwitchingScenes`.
  SceneLoading::SwitchingScenes::OnSceneLost(scene, scene);

  _keptGold = 0;
  if (Inventory* inventory = Inventory::getInventory_ofLocalPlayer()) {
    PlayerGameplay_Info& gold = inventory->_playerGameplay_info();
    _keptGold = keptGold(gold._sceneGold());
    // The reduced amount replaces the scene gold and is saved at once, before any panel appears.
    // Without an inventory the kept amount stays 0.
    gold._sceneGold(_keptGold);
    gold.save_SceneGold_toDisk();
  }
  // The counter shows what the player keeps, as the band or the failure panel does.
  if (SceneGold_UI_Manager* counter = SceneGold_UI_Manager::instance()) counter->Show_keptGold(_keptGold);
  if (Game_PageScroller* pages = Game_PageScroller::instance()) {
    if (pages->mainGameplayPage()) pages->Force_GoToPage(pages->mainGameplayPage());
    pages->_lock.Lock(this);
    // Remembers that the lock is ours, so `releaseScroller` gives it back once and does nothing
    // when no lock was taken.
    _holdsScroller = true;
  }
  _panelSequence = startSequence(ShowPanel_then_PauseGame(_keptGold));
}

engine::Sequence PlayerDeathManager::ShowPanel_then_PauseGame(int32_t recoveredGold) {
  // Read in place: the panel copies the names before the first wait.
  const std::vector<std::string>& nextScenes = SceneLoading::SwitchingScenes::record().scenes_forWhenLoss;
  if (I_SceneFailedPanel* panel = _failedPanel.get()) {
    // The panel may keep the callback longer than this manager lives, so it holds a handle and
    // checks it instead of using a bare `this`.
    const engine::Handle<PlayerDeathManager> self(this);
    panel->Show(nextScenes,
                [self](const std::string& chosen) {
                  if (PlayerDeathManager* manager = self.get()) manager->OnSceneSelected(chosen);
                },
                recoveredGold);
  } else {
    _fallbackSequence = startSequence(fallbackPanel(recoveredGold));
  }
  co_await engine::WaitRealtimeSeconds{kPauseDelay};
  _panelSequence = {};
  // The pause applies only while the loss is still open; after a choice it would freeze the scene
  // that comes next.
  if (_failing) Core::PauseGame(true);
}

engine::Sequence PlayerDeathManager::fallbackPanel(int32_t recoveredGold) {
  engine::log::warning("PlayerDeathManager: the scene has no failure panel; a touch restarts the scene");
  if (engine::ui::Text* text = _fallbackGold_txt.get()) text->setText(std::to_string(recoveredGold));
  if (engine::GameObject* root = _fallbackRoot.get()) root->setActive(true);
  // Touches before the pause (the fight's fingers) do not count: the band is read first.
  co_await engine::WaitRealtimeSeconds{kPauseDelay};
  _fallbackTouched = false;
  // Marks that a touch callback may be registered, which tells `stopFallback` and
  // `OnDestroy_callback` to remove it.
  _fallbackWaiting = true;
  if (TouchHelper* touches = TouchHelper::instance())
    touches->OnAnyTouchDown_ONCE(TouchInfoArg_FuncPtr(this, &PlayerDeathManager::OnFallbackTouched));
  while (!_fallbackTouched) co_await engine::NextFrame{};
  _fallbackWaiting = false;
  // Handle and flag are cleared before `OnSceneSelected`, because that calls `stopFallback`, which
  // would otherwise stop the very sequence it is being called from.
  _fallbackSequence = {};
  OnSceneSelected(CurrentScene_Info::thisSceneName());
}

void PlayerDeathManager::stopFallback() {
  if (_fallbackSequence) stopSequence(_fallbackSequence);
  _fallbackSequence = {};
  if (_fallbackWaiting)
    if (TouchHelper* touches = TouchHelper::instance())
      touches->rmv_onAnyTouchDownONCE(TouchInfoArg_FuncPtr(this, &PlayerDeathManager::OnFallbackTouched));
  _fallbackWaiting = false;
  if (engine::GameObject* root = _fallbackRoot.get()) root->setActive(false);
}

void PlayerDeathManager::OnFallbackTouched(const TouchInfoRef& /*touch*/) { _fallbackTouched = true; }

void PlayerDeathManager::releaseScroller() {
  if (!_holdsScroller) return;
  _holdsScroller = false;
  if (Game_PageScroller* pages = Game_PageScroller::instance()) {
    if (pages->mainGameplayPage()) pages->Force_GoToPage(pages->mainGameplayPage());
    pages->_lock.quit_the_lock(this);
  }
}

void PlayerDeathManager::OnSceneSelected(const std::string& newScene) {
  if (!_failing) {
    engine::log::error("PlayerDeathManager: a scene was chosen while nothing failed; ignored");
    return;
  }
  // Cleared first, so a second choice arriving during the steps below is refused.
  _failing = false;
  if (_panelSequence) stopSequence(_panelSequence);  // the pending pause must not fall on the next scene
  _panelSequence = {};
  stopFallback();
  releaseScroller();
  // The game is resumed before the switch, so the next scene does not begin paused.
  Core::PauseGame(false);
  SceneLoading::SwitchingScenes::OnNextSceneChosen_forLoad(newScene);
  LoadScene_del_Objects* loader = LoadScene_del_Objects::instance();
  if (newScene != CurrentScene_Info::thisSceneName()) {
    // Behind this scene's load screen; a scene with only the plain screen switches at once.
    LoadScreen_InterScenes* screen = LoadScreen_InterScenes::get_screen_ofCurrentScene();
    // A true result means the load screen has taken over the switch; otherwise the loader does it
    // directly.
    if (screen && screen->Launch(newScene)) return;
    if (loader) loader->loadAdditive_then_del_objects({newScene});
    else engine::log::error("PlayerDeathManager: no scene loader to leave for \"" + newScene + "\"");
  } else if (loader) {
    // Choosing the scene that was just lost means a restart, through the loader if there is one
    // and through `Core` if not.
    loader->restartCurrentScenes();
  } else {
    Core::Restart_CurrentScenes();
  }
}

void PlayerDeathManager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_failedPanel", _failedPanel);
  engine::field(v, "_fallbackRoot", _fallbackRoot);
  engine::field(v, "_fallbackGold_txt", _fallbackGold_txt);
}

}  // namespace hw

#include "game/scenes/SceneBegin_Manager.h"

#include "engine/core/fields.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/NewGameVersion_welcomePanel.h"
#include "engine/core/log.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/SceneBegan_Panel.h"

namespace hw {

void SceneBegin_Manager::Awake_callback() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  _claimed = true;
  Core::register_OnSceneRestart(Callback0(this, &SceneBegin_Manager::OnSceneRestart));
  stopAllSequences();
  startSequence(OnSceneBegins(false, 0));
  // Shader warm-up: this renderer builds its programs when the device starts, so there is none.
}

void SceneBegin_Manager::OnDestroy_callback() {
  if (!_claimed) return;
  Core::unregister_OnSceneRestart(Callback0(this, &SceneBegin_Manager::OnSceneRestart));
  if (_instance.get() == this) _instance = {};
}

void SceneBegin_Manager::OnSceneRestart() {
  stopAllSequences();
  startSequence(OnSceneBegins(true, 0.5f));
  if (Game_PageScroller* pages = Game_PageScroller::instance())
    if (pages->mainGameplayPage()) pages->Force_GoToPage(pages->mainGameplayPage());
}

void SceneBegin_Manager::Check_if_RecentSession() {
  const std::string current = CurrentScene_Info::thisSceneName();
  std::string latest;
  bool open = false;
  SceneLoading::SwitchingScenes::getRecentScene(latest, open);
  if (BasicTutorialManager::isWaitingToShowTutorial()) {
    if (open) SceneLoading::SwitchingScenes::OnSceneLost(latest, latest);
    return;
  }
  if (open) {
    SceneLoading::SwitchingScenes::OnSceneLost(latest, current);
    return;
  }
  SceneLoading::SwitchingScenes::Store_scene_asLatest(current, false);
  SceneLoading::SwitchingScenes::Store_LatestScene_asStable(true);
}

void SceneBegin_Manager::LaunchCallbacks(bool sceneWasRestarted) {
  ++_begins;
  if (do_onSceneWithPlayer_Start && !_onSceneWithPlayer_Start.empty()) _onSceneWithPlayer_Start(sceneWasRestarted);
  if (NewGameVersion_welcomePanel* panel = NewGameVersion_welcomePanel::instance()) panel->OnSceneBegan();
}

engine::Sequence SceneBegin_Manager::OnSceneBegins(bool sceneWasRestarted, float sceneBeganPanel_delay) {
  Check_if_RecentSession();
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  LaunchCallbacks(sceneWasRestarted);
  if (BasicTutorialManager::isWaitingToShowTutorial()) {
    // The tutorial takes the scene over once its manager has set itself up; the latest scene of
    // the progress record is where it sends the player at its end.
    std::string latest;
    bool open = false;
    SceneLoading::SwitchingScenes::getRecentScene(latest, open);
    for (int frame = 0;; ++frame) {
      if (BasicTutorialManager::tryShowTutorial(latest)) co_return;
      // A scene without a tutorial manager (or one that took itself away) never takes it up: the
      // scene plays without it rather than waiting for ever.
      if (frame >= kTutorialSetUpFrames) {
        engine::log::error("SceneBegin_Manager: the tutorial waits to start but \"" + CurrentScene_Info::thisSceneName() +
                           "\" has no tutorial manager; the scene plays without it");
        BasicTutorialManager::set_waitingToShow_tutorial(false);
        break;
      }
      co_await engine::NextFrame{};
    }
  }
  while (!SceneBegan_Panel::instance()) co_await engine::NextFrame{};
  SceneBegan_Panel::instance()->ShowPanel(sceneBeganPanel_delay);
}

void SceneBegin_Manager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "do_onSceneWithPlayer_Start", do_onSceneWithPlayer_Start);
}

}  // namespace hw

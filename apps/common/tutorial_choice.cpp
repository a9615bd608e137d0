/*
 * Settles the tutorial's state in one pass of early returns: a run that plays it raises at most
 * the waiting flag, and any other writes preferences only while the completion is missing.
 */
#include "apps/common/tutorial_choice.h"

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/settings/Settings.h"
#include "game/progression/NewGameVersion_welcomePanel.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SwitchingScenes.h"

namespace hw::app {

void chooseTutorial(bool playTutorial, const std::string& firstScene) {
  if (playTutorial) {
    if (firstScene == SceneLoading::SwitchingScenes::basicTutorial_scene)
      BasicTutorialManager::set_waitingToShow_tutorial(true);
    return;
  }
  // A folder already completed leaves here, so its panel edition stays as it is, even when absent.
  if (BasicTutorialManager::isCompleted_atLeastOnce()) return;
  engine::prefs::PreferenceStore* store = Settings::preferenceStore();
  if (!store) return;  // isCompleted_atLeastOnce logged it
  BasicTutorialManager::set_CompletedAtLeastOnce();
  // An edition already recorded is kept, not replaced by the current one.
  if (!store->hasKey(NewGameVersion_welcomePanel::kPanelPref))
    store->setString(NewGameVersion_welcomePanel::kPanelPref, NewGameVersion_welcomePanel::kPanelEdition);
  engine::log::info("the tutorial is marked as completed: this run has no player to play it (--tutorial plays it)");
}

}  // namespace hw::app

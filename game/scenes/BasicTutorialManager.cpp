/*
 * Reads and writes the tutorial's completion mark, fetching the preference store from Settings on
 * each call and logging an error when there is none.
 */
#include "game/scenes/BasicTutorialManager.h"

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/settings/Settings.h"

namespace hw {

bool BasicTutorialManager::isCompleted_atLeastOnce() {
  const engine::prefs::PreferenceStore* store = Settings::preferenceStore();
  if (!store) {
    engine::log::error("BasicTutorialManager: no preference store; the tutorial counts as not completed");
    return false;
  }
  return store->getInt(kCompletedOncePref, 0) == 1;
}

void BasicTutorialManager::set_CompletedAtLeastOnce() {
  engine::prefs::PreferenceStore* store = Settings::preferenceStore();
  if (!store) {
    engine::log::error("BasicTutorialManager: no preference store; the tutorial's completion is not stored");
    return;
  }
  // Only the preference changes: the waiting and showing flags keep their values.
  store->setInt(kCompletedOncePref, 1);
}

}  // namespace hw

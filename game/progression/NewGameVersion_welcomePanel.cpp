/*
 * Decides at the beginning of a scene whether to offer the news panel, then runs it from show clip
 * to hide clip. The decision is static and works on the preference store alone, while OnSceneBegan
 * and OnConfirmButton_Press drive the animation and the button. The confirm handler is attached
 * when the panel opens and removed when it is pressed.
 */
#include "game/progression/NewGameVersion_welcomePanel.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/settings/Settings.h"
#include "game/progression/HwrdUpdates.h"
#include "game/scenes/BasicTutorialManager.h"

namespace hw {

bool NewGameVersion_welcomePanel::takeNewsOffer_atSceneBegin() {
  engine::prefs::PreferenceStore* store = Settings::preferenceStore();
  if (!store) {
    engine::log::error("NewGameVersion_welcomePanel: no preference store; no news panel");
    return false;
  }
  // Recording the edition now also settles later scenes: once the tutorial is completed, the
  // stored edition is no longer older than the current one and the panel stays away.
  if (!BasicTutorialManager::isCompleted_atLeastOnce()) {
    store->setString(kPanelPref, kPanelEdition);  // new players never see the panel
    return false;
  }
  if (HwrdUpdates::compareVersions(store->getString(kPanelPref, ""), kPanelEdition) >= 0) return false;
  // Stored before anything is shown, so the offer counts as used even if OnSceneBegan then finds
  // no panel animation.
  store->setString(kPanelPref, kPanelEdition);
  return true;
}

void NewGameVersion_welcomePanel::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_panelAnim", _panelAnim);
  engine::field(v, "_showPanel_clip", _showPanel_clip);
  engine::field(v, "_hidePanel_clip", _hidePanel_clip);
  engine::field(v, "_confirmButton", _confirmButton);
}

void NewGameVersion_welcomePanel::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  Extensions::TrySet_SingletonInstance(this, _instance);
}

void NewGameVersion_welcomePanel::OnSceneBegan() {
  // Set before the decision, so code waiting on this flag is released whether or not a panel
  // appears.
  _initComplete = true;
  if (!takeNewsOffer_atSceneBegin()) return;
  AnimateEvenWhenPaused* anim = _panelAnim.get();
  if (!anim) {
    engine::log::error("NewGameVersion_welcomePanel: no panel animation; the news panel is not shown");
    return;
  }
  anim->gameObject().setActive(true);
  anim->setClip(engine::animation::AnimationClips::load(_showPanel_clip.name));
  anim->Play({}, true);
  if (engine::ui::Button* button = _confirmButton.get())
    button->onClick.add(engine::Delegate<void()>(this, &NewGameVersion_welcomePanel::OnConfirmButton_Press));
  else
    engine::log::error("NewGameVersion_welcomePanel: no confirm button; the panel cannot be closed");
}

void NewGameVersion_welcomePanel::OnConfirmButton_Press() {
  // Listeners go first, so a second press during the hide clip does not start it again. This
  // clears all of the button's listeners, not just this one.
  if (engine::ui::Button* button = _confirmButton.get()) button->onClick.clear();
  AnimateEvenWhenPaused* anim = _panelAnim.get();
  if (anim) {
    // This must come before the clip is swapped, since it has to finish the show clip and not the
    // hide clip.
    anim->ToLastFrame_thenComplete(true);
    anim->setClip(engine::animation::AnimationClips::load(_hidePanel_clip.name));
    // The callback runs after this method has returned, so it keeps a handle and looks the panel
    // up again in case it was destroyed meanwhile.
    engine::Handle<AnimateEvenWhenPaused> panel = anim;
    anim->Play(
        [panel] {
          if (AnimateEvenWhenPaused* p = panel.get()) p->gameObject().setActive(false);
        },
        true);
  }
  _initComplete = true;
}

}  // namespace hw

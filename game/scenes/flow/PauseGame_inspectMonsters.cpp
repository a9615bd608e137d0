/*
 * Turns a full pull of the panel into a game pause and undoes it on a touch, on a direct call or
 * when the game is resumed elsewhere. `WhileDragging` and `onPointerDown` both go through
 * `PauseManual`, which also switches the nameplates and the sounds. While paused, an update
 * callback registered with `Core` watches for a resume from another place. `_expanded` says that
 * the panel is locked out and `_registered` that the callback is in place. The hint runs on
 * unscaled time, because it has to move while the game is paused.
 */
#include "game/scenes/flow/PauseGame_inspectMonsters.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/presentation/ui/CoreUI.h"

namespace hw {

void PauseGame_inspectMonsters::WhileDragging(float p) {
  DisplaceTransf_byPcnt(_carrierTransf.get(), p);
  if (p < 1) return;
  StopRespondingToDrag();
  PauseManual(true);
  _expanded = true;
  if (!_allowShowSwipeHintText_lock.isLocked()) Show_SwipeTextHint();
}

void PauseGame_inspectMonsters::PauseManual(bool isPause) {
  if (isPause) {
    Core::PauseGame(true);
    // A second pause call must not add the watcher twice; one unregister has to be enough to
    // remove it.
    if (!_registered) Core::registerForUpdate(Callback0(this, &PauseGame_inspectMonsters::UpdateByCore_whilePaused));
    _registered = true;
    setNameplatesPressable(true);
    play(_pausedSound);
    return;
  }
  Core::PauseGame(false);
  Core::unregisterForUpdate(Callback0(this, &PauseGame_inspectMonsters::UpdateByCore_whilePaused));
  _registered = false;
  setNameplatesPressable(false);
  play(_unpausedSound);
  Hide_SwipeTextHint();
  // Reached with the panel still out when a caller other than `onPointerDown` resumes, since that
  // method clears `_expanded` beforehand.
  if (_expanded) {
    _expanded = false;
    Collapse_Panel();
    ForgetTouch();
  }
}

void PauseGame_inspectMonsters::onPointerDown(engine::ui::PointerEventData& e) {
  if (_allowToggle_lock.isLocked()) return;
  if (!_expanded) {
    basePointerDown(e);
    return;
  }
  // Cleared before `PauseManual(false)`, so that call does not collapse the panel a second time.
  _expanded = false;
  Hide_SwipeTextHint();
  Collapse_Panel();
  PauseManual(false);
}

void PauseGame_inspectMonsters::OnPointerUp_viaTouchHelper(const TouchInfoRef& /*touch*/) {
  if (_allowToggle_lock.isLocked()) return;
  // The finger that pulled the panel fully out is lifted after the pause began. That release only
  // forgets the touch; a release before full pull-out slides the panel back.
  if (_expanded) {
    ForgetTouch();
    return;
  }
  Hide_SwipeTextHint();
  Collapse_Panel();
  baseRelease();
}

// Does nothing while the pause lasts. On the first update after a resume made elsewhere it removes
// itself and tidies up without the resume sound.
void PauseGame_inspectMonsters::UpdateByCore_whilePaused() {
  if (Core::isPaused()) return;
  Core::unregisterForUpdate(Callback0(this, &PauseGame_inspectMonsters::UpdateByCore_whilePaused));
  _registered = false;
  setNameplatesPressable(false);
  if (_expanded) {
    _expanded = false;
    Collapse_Panel();
    Hide_SwipeTextHint();
  }
}

void PauseGame_inspectMonsters::onDestroyed() {
  Core::unregisterForUpdate(Callback0(this, &PauseGame_inspectMonsters::UpdateByCore_whilePaused));
}

void PauseGame_inspectMonsters::setNameplatesPressable(bool pressable) {
  CoreUI* ui = CoreUI::instance();
  if (I_FloatingNameplates* plates = ui ? ui->floatingNameplates() : nullptr) plates->nameplates_canRespondToPress(pressable);
}

void PauseGame_inspectMonsters::play(const engine::audio::AudioClipPtr& clip) {
  engine::audio::AudioSource* src = _audioSource.get();
  if (!src || !clip) return;
  src->setClip(clip);
  src->play();
}

float PauseGame_inspectMonsters::hintOpacity() const {
  engine::ui::Text* t = _swipe_hint_txt.get();
  return t && t->gameObject().activeSelf() ? t->color.a : 0.0f;
}

// Both handles are stopped because a fade can run alone or inside `showHint`; a leftover one would
// fight the new one over the text's alpha.
void PauseGame_inspectMonsters::stopHint() {
  stopSequence(_showSwipeTextHint_crtn);
  stopSequence(_fade_swipeTextHint_crtn);
  _showSwipeTextHint_crtn = {};
  _fade_swipeTextHint_crtn = {};
}

void PauseGame_inspectMonsters::Show_SwipeTextHint() {
  stopHint();
  _showSwipeTextHint_crtn = startSequence(showHint());
}

void PauseGame_inspectMonsters::Hide_SwipeTextHint() {
  stopHint();
  _fade_swipeTextHint_crtn = startSequence(fade(0, 0.3f));
}

engine::Sequence PauseGame_inspectMonsters::showHint() {
  co_await fade(1, 0.15f);
  co_await engine::WaitRealtimeSeconds{1.3f};
  co_await fade(0, 1.0f);
  _showSwipeTextHint_crtn = {};
}

engine::Sequence PauseGame_inspectMonsters::fade(float to, float seconds) {
  engine::ui::Text* text = _swipe_hint_txt.get();
  if (!text) co_return;
  if (to > 0) text->gameObject().setActive(true);
  const float from = text->color.a;
  const double start = world().clock().unscaledTime;
  while (seconds > 0) {
    // The text can be destroyed during a wait, so the handle is read again each frame.
    text = _swipe_hint_txt.get();
    if (!text) co_return;
    const float r = static_cast<float>((world().clock().unscaledTime - start) / seconds);
    text->color.a = from + (to - from) * std::min(r, 1.0f);
    if (r > 1) break;
    co_await engine::NextFrame{};
  }
  if ((text = _swipe_hint_txt.get())) {
    if (seconds <= 0) text->color.a = to;
    if (text->color.a <= 0) text->gameObject().setActive(false);
  }
  _fade_swipeTextHint_crtn = {};
}

void PauseGame_inspectMonsters::describeFields(engine::FieldVisitor& v) {
  PulloutPanel::describeFields(v);
  engine::field(v, "_audioSource", _audioSource);
  engine::field(v, "_swipe_hint_txt", _swipe_hint_txt);
}

}  // namespace hw

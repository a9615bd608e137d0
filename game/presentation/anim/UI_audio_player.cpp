/*
 * Plays interface sounds for buttons and toggles through a shared cross-fade step. On awake, each
 * control resolves its authored references to random clip sets; a pointer release or a change of
 * toggle state then draws a clip and passes it to crossFadeIntoSound. The toggle finds changes by
 * polling, so it registers with Core on its first update and unregisters when destroyed.
 */
#include "game/presentation/anim/UI_audio_player.h"

#include "engine/content/data_assets.h"
#include "game/foundation/Core.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"

namespace hw {

namespace {
RandomAudioScriptableObj* loadSet(const engine::AssetRefBase& ref) {
  return ref.empty() ? nullptr : engine::DataAssets::resolveAs<RandomAudioScriptableObj>(ref);
}
engine::audio::AudioClipPtr next(RandomAudioScriptableObj* set) { return set ? set->GetRandomClip() : nullptr; }
}  // namespace

void UI_audio_player::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_dontPlay_ifTheyArePlaying", _dontPlay_ifTheyArePlaying);
  engine::field(v, "_audioSource", _audioSource);
}

bool UI_audio_player::isPlaying() const {
  DoubleAudioSource* s = _audioSource.get();
  return s && s->isPlaying();
}

void UI_audio_player::crossFadeIntoSound(engine::audio::AudioClipPtr toPlay) {
  // One listed player that is still sounding drops the request altogether; it is not queued for
  // later. Empty handles in the list are passed over.
  for (const auto& other : _dontPlay_ifTheyArePlaying)
    if (UI_audio_player* p = other.get(); p && p->isPlaying()) return;
  if (DoubleAudioSource* s = _audioSource.get())
    s->CrossFade(std::move(toPlay), 1, 0.015f, 0, PitchVariation::dont_variate);
}

void UI_audio_Button::describeFields(engine::FieldVisitor& v) {
  UI_audio_player::describeFields(v);
  engine::field(v, "_rndToPlayWhenPressed", _rndToPlayWhenPressedName);
}

void UI_audio_Button::Awake_callback() {
  // A set assigned before awake is kept, and the authored reference is used only when there is
  // none.
  if (!_rndToPlayWhenPressed) _rndToPlayWhenPressed = loadSet(_rndToPlayWhenPressedName);
}

void UI_audio_Button::OnPointerUp() {
  // Releasing the pointer after dragging it off the button makes no sound.
  if (!_isPointerInside) return;
  crossFadeIntoSound(next(_rndToPlayWhenPressed));
}

void UI_audio_Toggle::describeFields(engine::FieldVisitor& v) {
  UI_audio_player::describeFields(v);
  engine::field(v, "_toPlaySwitchingOn", _toPlaySwitchingOnName);
  engine::field(v, "_toPlaySwitchingOff", _toPlaySwitchingOffName);
  engine::field(v, "_lookAtThisToggle", _lookAtThisToggle);
}

void UI_audio_Toggle::Awake_callback() {
  if (!_toPlaySwitchingOn) _toPlaySwitchingOn = loadSet(_toPlaySwitchingOnName);
  if (!_toPlaySwitchingOff) _toPlaySwitchingOff = loadSet(_toPlaySwitchingOffName);
}

bool UI_audio_Toggle::toggleState() const {
  const engine::ui::Toggle* t = _lookAtThisToggle.get();
  // A missing toggle reads as off.
  return t && t->isOn();
}

void UI_audio_Toggle::Start_FirstUpdate() {
  if (!_lookAtThisToggle) _lookAtThisToggle = gameObject().getComponent<engine::ui::Toggle>();
  // Recorded before polling starts, so a toggle that begins switched on does not play its sound at
  // startup.
  _isOn = toggleState();
  Core::registerForUpdate(Callback0(this, &UI_audio_Toggle::UpdateMe));
  _registered = true;
}

void UI_audio_Toggle::OnDestroy_callback() {
  // The object can be destroyed before its first update, when there is no registration to remove.
  if (_registered) Core::unregisterForUpdate(Callback0(this, &UI_audio_Toggle::UpdateMe));
}

void UI_audio_Toggle::UpdateMe() {
  bool now = toggleState();
  // Only a difference between two polls counts: off to on plays the on set once, while on and back
  // off between polls plays nothing.
  if (now == _isOn) return;
  _isOn = now;
  crossFadeIntoSound(next(now ? _toPlaySwitchingOn : _toPlaySwitchingOff));
}

}  // namespace hw

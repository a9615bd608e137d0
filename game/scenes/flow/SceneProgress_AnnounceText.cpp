/*
 * Shows the pace word and minutes text, either for a fixed span or as a countdown that ends in a
 * callback. Both modes share the two text fields and the one sequence handle _clip, so starting
 * either first stops whatever is running. The pending callback is dropped uncalled when an
 * announcement, a hide or a stop cuts the countdown short.
 */
#include "game/scenes/flow/SceneProgress_AnnounceText.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"

namespace hw {

void SceneProgress_AnnounceText::Start_FirstUpdate() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  // Set only once the instance is claimed, so a rejected duplicate leaves the restart callback and
  // _instance alone when it is destroyed.
  _claimed = true;
  Core::register_OnSceneRestart(Callback0(this, &SceneProgress_AnnounceText::OnSceneRestart));
}

void SceneProgress_AnnounceText::OnDestroy_callback() {
  if (!_claimed) return;
  Core::unregister_OnSceneRestart(Callback0(this, &SceneProgress_AnnounceText::OnSceneRestart));
  if (_instance.get() == this) _instance = {};
}

void SceneProgress_AnnounceText::setTexts(const std::string& rank, const std::string& minutes) {
  _rank = rank;
  _minutes = minutes;
  if (engine::ui::Text* t = _rank_announceText.get()) t->setText(rank);
  if (engine::ui::Text* t = _minutes_announceText.get()) t->setText(minutes);
}

void SceneProgress_AnnounceText::setShowing(bool on) {
  _showing = on;
  if (engine::ui::Text* t = _rank_announceText.get()) t->gameObject().setActive(on);
  if (engine::ui::Text* t = _minutes_announceText.get()) t->gameObject().setActive(on);
}

void SceneProgress_AnnounceText::Animate_DisplayText(const std::string& rankTxt, const std::string& minutesTxt) {
  // Stopped first, or the earlier sequence would reach its own setShowing(false) and hide the new
  // text too soon.
  stopSequence(_clip);
  _onCountdownComplete = nullptr;
  setShowing(true);
  setTexts(rankTxt, minutesTxt);
  _clip = startSequence(showFor(kShowSeconds));
}

void SceneProgress_AnnounceText::Animate_CountDown(const std::string& rankTxt, std::function<void()> onComplete) {
  stopSequence(_clip);
  _countdownIx = kCountdownFrom;
  setShowing(true);
  setTexts(rankTxt, std::to_string(_countdownIx));
  _onCountdownComplete = std::move(onComplete);
  _clip = startSequence(countdown());
}

void SceneProgress_AnnounceText::OnEvent_CountdownAnim() {
  _countdownIx -= 1;
  setTexts(_rank, std::to_string(_countdownIx));
}

void SceneProgress_AnnounceText::Hide_Silently() {
  _countdownIx = kCountdownFrom;
  _onCountdownComplete = nullptr;
  stopSequence(_clip);
  _clip = {};
  setShowing(false);
}

// Unlike Hide_Silently(), this leaves the texts, their visibility and _countdownIx as they are.
void SceneProgress_AnnounceText::StopAnyCountdown() {
  _onCountdownComplete = nullptr;
  stopSequence(_clip);
  _clip = {};
}

engine::Sequence SceneProgress_AnnounceText::showFor(float seconds) {
  co_await engine::WaitRealtimeSeconds{seconds};
  setShowing(false);
}

engine::Sequence SceneProgress_AnnounceText::countdown() {
  // Each step is due at a fixed time from the start, so the steps do not drift by a frame each.
  const double start = world().clock().realtimeSinceStartup;
  // With a start at 100.0, step 1 at 101.0 shows "9", step 9 at 109.0 shows "1", and step 10 at
  // 110.0 only ends the wait, so "0" is never shown. After a long frame, overdue steps run at once
  // without waiting.
  for (int32_t step = 1; step <= kCountdownFrom; ++step) {
    const double due = start + kCountdownStepSeconds * step;
    while (world().clock().realtimeSinceStartup < due) co_await engine::NextFrame{};
    if (step < kCountdownFrom) OnEvent_CountdownAnim();
  }
  setShowing(false);
  // Moved out and cleared before the call, so a new action set from inside the callback is not
  // wiped here.
  std::function<void()> done = std::move(_onCountdownComplete);
  _onCountdownComplete = nullptr;
  if (done) done();
}

void SceneProgress_AnnounceText::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_rank_announceText", _rank_announceText);
  engine::field(v, "_minutes_announceText", _minutes_announceText);
}

}  // namespace hw

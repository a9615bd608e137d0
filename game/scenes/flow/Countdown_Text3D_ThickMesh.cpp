/*
 * Shows a run's remaining time on a world text while the player stands in a trigger. Entering
 * shows the text, picks its colour and subscribes to the tracker's events; leaving hides it and
 * unsubscribes, so time updates arrive only in between. The last pace colour is remembered in
 * recentColor_ST and used when no run is being watched.
 */
#include "game/scenes/flow/Countdown_Text3D_ThickMesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "game/scenes/flow/SceneRemainingTime_tracker.h"

namespace hw {

std::string Countdown_Text3D_ThickMesh::formatRemaining(float seconds) {
  // Rounds up before splitting, so minutes and seconds agree: 59.2 becomes 60 and reads "1:00", 65
  // reads "1:05", 9.3 reads "10", and negative time reads "0".
  const int64_t n = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(seconds)));
  const int64_t minutes = n / 60, secs = n % 60;
  if (minutes > 0) return std::to_string(minutes) + (secs < 10 ? ":0" : ":") + std::to_string(secs);
  return std::to_string(secs);
}

glm::vec4 Countdown_Text3D_ThickMesh::colorOf(SceneCompleteSpeed pace) {
  switch (pace) {
    case SceneCompleteSpeed::Fast:
      return kFastColor;
    case SceneCompleteSpeed::Medium:
      return kMediumColor;
    case SceneCompleteSpeed::Slow:
      return kSlowColor;
    default:
      // A pace without a colour of its own keeps the last remembered one.
      return recentColor_ST;
  }
}

void Countdown_Text3D_ThickMesh::onCreated() {
  _playerLayer = engine::Layers::project().nameToLayer("Player");
  setShown(false);
}

// The tracker's events hold delegates bound to this object, so they must be removed before it
// goes.
void Countdown_Text3D_ThickMesh::onDestroyed() { subscribe(false); }

void Countdown_Text3D_ThickMesh::setShown(bool on) {
  _shown = on;
  if (engine::ui::WorldText* t = _text.get()) t->setEnabled(on);
}

void Countdown_Text3D_ThickMesh::setColor(glm::vec4 c) {
  _color = c;
  if (engine::ui::WorldText* t = _text.get()) t->setColor(engine::Color(c.r, c.g, c.b, c.a));
}

// Unlike setColor, this also remembers the colour for a later entry outside a run.
void Countdown_Text3D_ThickMesh::setPace(glm::vec4 c) {
  recentColor_ST = c;
  setColor(c);
}

void Countdown_Text3D_ThickMesh::subscribe(bool on) {
  SceneRemainingTime_tracker* tracker = SceneRemainingTime_tracker::instance();
  if (!tracker) return;
  const engine::Delegate<void()> fast(this, &Countdown_Text3D_ThickMesh::OnFast);
  const engine::Delegate<void()> medium(this, &Countdown_Text3D_ThickMesh::OnMedium);
  const engine::Delegate<void()> slow(this, &Countdown_Text3D_ThickMesh::OnSlow);
  const engine::Delegate<void(float)> remaining(this, &Countdown_Text3D_ThickMesh::OnRemainingTime);
  // Removal comes first even when subscribing, so two entries in a row leave one handler per
  // event, not two. Without a tracker nothing is subscribed.
  tracker->onFastSpeed_Began.remove(fast);
  tracker->onMediumSpeed_Began.remove(medium);
  tracker->onSlowSpeed_Began.remove(slow);
  tracker->onRemainingTime_forCurrentSpeed.remove(remaining);
  if (!on) return;
  tracker->onFastSpeed_Began.add(fast);
  tracker->onMediumSpeed_Began.add(medium);
  tracker->onSlowSpeed_Began.add(slow);
  tracker->onRemainingTime_forCurrentSpeed.add(remaining);
}

void Countdown_Text3D_ThickMesh::onTriggerEnter(engine::physics::Collider& other) {
  if (other.gameObject().layer() != _playerLayer) return;
  setShown(true);
  // While a run is under way the pace is known: take its colour rather than waiting for a change.
  SceneRemainingTime_tracker* tracker = SceneRemainingTime_tracker::instance();
  const bool running = tracker && tracker->isWatching();
  setColor(running ? colorOf(tracker->recentlyObserved_Performance()) : recentColor_ST);
  subscribe(true);
}

void Countdown_Text3D_ThickMesh::onTriggerExit(engine::physics::Collider& other) {
  if (other.gameObject().layer() != _playerLayer) return;
  setShown(false);
  subscribe(false);
}

void Countdown_Text3D_ThickMesh::OnRemainingTime(float seconds) {
  // Returns before the stored second changes, so an update ignored while inactive cannot make a
  // later one look already shown.
  if (!gameObject().activeInHierarchy()) return;
  // The whole second only decides when to redraw; the text itself rounds up. 12.9 shows "13", 12.1
  // is skipped as the same second, and 11.9 shows "12".
  const int32_t whole = static_cast<int32_t>(seconds);
  if (whole == _remainingTime_sec) return;
  _remainingTime_sec = whole;
  _shownText = formatRemaining(seconds);
  if (engine::ui::WorldText* t = _text.get()) t->setText(_shownText);
}

void Countdown_Text3D_ThickMesh::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_text", _text);
}

}  // namespace hw

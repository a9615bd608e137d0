/*
 * Eases the bar's scale toward the latest progress value. Lerp stores the value and restarts a
 * timer, and OnUpdate turns that timer into a blend weight each frame, so the two meet just
 * through _pcnt_01 and _streak_LerpRequestTime.
 */
#include "game/scenes/flow/Loadbar_SmoothStretching.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {
// Registering and unregistering both build their callback here, so they name the same object and
// method.
Callback0 updateOf(Loadbar_SmoothStretching* bar) { return Callback0(bar, &Loadbar_SmoothStretching::OnUpdate); }
}  // namespace

void Loadbar_SmoothStretching::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_rTransf", _rTransf);
  engine::field(v, "_lerpDuration", _lerpDuration);
  engine::field(v, "_start_scale", _start_scale);
  engine::field(v, "_final_scale", _final_scale);
}

engine::Transform* Loadbar_SmoothStretching::bar() {
  if (engine::GameObject* go = _rTransf.get()) return &go->transform();
  return &gameObject().transform();
}

void Loadbar_SmoothStretching::onCreated() {
  Core::registerForUpdate(updateOf(this));
  bar()->setLocalScale(_start_scale);
  _lastRealtime = world().clock().realtimeSinceStartup;
}

void Loadbar_SmoothStretching::onDestroyed() { Core::unregisterForUpdate(updateOf(this)); }

void Loadbar_SmoothStretching::Lerp(float progress01) {
  _pcnt_01 = std::isfinite(progress01) ? progress01 : 0.0f;
  // Starts at one frame's game time, not 0, so the next update already moves the bar a little.
  _streak_LerpRequestTime = world().clock().deltaTime;
}

void Loadbar_SmoothStretching::OnUpdate() {
  const engine::Clock& clock = world().clock();
  const double now = clock.realtimeSinceStartup;
  // A negative last time means no earlier frame is known, so the step is 0.
  const float realStep = _lastRealtime < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - _lastRealtime));
  _lastRealtime = now;

  // Avoids a division by zero; such a tiny duration makes the bar jump almost at once.
  const float duration = _lerpDuration > 0 ? _lerpDuration : 1e-6f;
  const float p = std::clamp(_pcnt_01, 0.0f, 1.0f);
  const glm::vec3 target = _start_scale + (_final_scale - _start_scale) * p;
  const float t = std::clamp(_streak_LerpRequestTime, 0.0f, duration);
  _streak_LerpRequestTime = t;
  // For a duration of 0.4, t = 0.2 gives about 0.71 and t = 0.4 gives 1, which lands on the
  // target.
  const float w = std::sin(t / duration * 3.14159265f * 0.5f);
  _streak_LerpRequestTime += realStep;
  engine::Transform* tr = bar();
  // Blends from the current scale, so a new report never makes the bar jump back to its start.
  tr->setLocalScale(tr->localScale() * (1.0f - w) + target * w);
}

}  // namespace hw

/*
 * Turns the object a little each step and wobbles its scale once per interval. A step starts a
 * punch when the interval has passed, then sets the scale from the curve until the punch ends and
 * the resting scale is put back.
 */
#include "game/presentation/target_cross_spin.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

float punchCurve(float progress, int vibrato, float elasticity) {
  // Swings to the punch and back `vibrato` times with a decaying amplitude; each swing back goes
  // `elasticity` of the way past the rest value. Ends at rest.
  progress = std::clamp(progress, 0.0f, 1.0f);
  // One vibrato is a swing out and a swing back, so 2 gives 4 half swings; 0 or less counts as 1.
  const float swings = static_cast<float>(std::max(1, vibrato)) * 2;
  const float phase = progress * swings;
  // Capped at the last half swing: with 4 of them, progress 1 gives phase 4, which would otherwise
  // open a fifth.
  const int half = std::min(static_cast<int>(phase), static_cast<int>(swings) - 1);
  const float within = phase - static_cast<float>(half);
  const float decay = 1 - static_cast<float>(half) / swings;
  // With elasticity 0.6 and 4 half swings, the second one (half = 1) peaks at -0.6 x 0.75 = -0.45.
  const float amplitude = (half % 2 == 0 ? 1.0f : -std::clamp(elasticity, 0.0f, 1.0f)) * decay;
  return amplitude * std::sin(within * glm::pi<float>());
}

void target_cross_spin::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_spinSpeed", _spinSpeed);
  engine::field(v, "_pulsateInterval", _pulsateInterval);
}

void target_cross_spin::completePunch() {
  if (!punchActive_) return;
  transform().setLocalScale(punchBase_);
  punchActive_ = false;
}

void target_cross_spin::step() {
  const engine::Clock& clock = world().clock();
  transform().rotate({0, _spinSpeed * clock.deltaTime, 0});
  const float now = static_cast<float>(clock.time);
  if (now > _lastPulsateTime + _pulsateInterval) {
    _lastPulsateTime = now;
    // Restores the resting scale first; otherwise a punch cut short would leave its scale as the
    // new base and the size would drift.
    completePunch();
    punchActive_ = true;
    punchStart_ = clock.time;
    punchDuration_ = std::min(_pulsateInterval, 2.0f);
    punchBase_ = transform().localScale();
  }
  if (punchActive_) {
    const float progress = punchDuration_ > 0 ? static_cast<float>((clock.time - punchStart_) / punchDuration_) : 1.0f;
    if (progress >= 1) {
      completePunch();
    } else {
      transform().setLocalScale(punchBase_ + glm::vec3(-0.3f) * punchCurve(progress, 2, 0.6f));
    }
  }
}

}  // namespace hw

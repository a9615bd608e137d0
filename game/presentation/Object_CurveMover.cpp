/*
 * Each step advances a normalised time, evaluates the curves of the enabled axes and writes base
 * plus offset through the subclass. The base is read on start and again whenever a pass ends.
 */
#include "game/presentation/Object_CurveMover.h"

#include "engine/core/fields.h"
#include "engine/core/world.h"

namespace hw {

void Object_CurveMover::describeShared(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_loop", _loop);
  engine::field(v, "_duration", _duration);
  engine::field(v, "_delay", _delay);
  engine::field(v, "_multiplier", _multiplier);
  engine::field(v, "_curveX", _curveX);
  engine::field(v, "_curveY", _curveY);
  engine::field(v, "_curveZ", _curveZ);
}

// Time counts in passes, not seconds: a delay of 1 with a duration of 2 starts at -0.5 and reaches
// 0 after one second.
void Object_CurveMover::onEnable() { _time = _duration != 0 ? -_delay / _duration : 0; }

void Object_CurveMover::onStart() {
  base() = read();
  CoreStepComponent::onStart();
}

void Object_CurveMover::step() {
  if (!enabled() || _duration == 0) return;  // a finished pass waits to be enabled again
  _time += world().clock().deltaTime / _duration;
  if (_time < 0) return;
  if (_time > 1) {
    // The excess over 1 is dropped, not carried into the next pass.
    _time = 0;
    base() = read();
    if (!_loop) {
      setEnabled(false);
      return;
    }
  }
  const engine::Curve* curves[3] = {&_curveX, &_curveY, &_curveZ};
  glm::vec3 offset(0);
  for (int a = 0; a < 3; ++a)
    if (axisOn(a)) offset[a] = curves[a]->evaluate(_time) * _multiplier;
  write(base() + offset);
}

}  // namespace hw

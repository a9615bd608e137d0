/*
 * Scales a light's starting intensity by a curve over normalized time, from a negative start that
 * stands for the delay up to 1, where the fade loops or switches itself off.
 */
#include "game/presentation/Light_Fade.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace hw {

void Light_Fade::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_loop", _loop);
  engine::field(v, "_duration", _duration);
  engine::field(v, "_delay", _delay);
  engine::field(v, "_intensityCurve", _intensityCurve);
}

// With a delay of 3 and a duration of 2 the progress starts at -1.5, and step leaves the light
// untouched until it reaches 0.
void Light_Fade::onEnable() { _time = _duration != 0 ? -_delay / _duration : 0; }

void Light_Fade::onStart() {
  _light = gameObject().getComponent<engine::Light>();
  if (engine::Light* l = _light.get()) _intensity = l->intensity;
  CoreStepComponent::onStart();
}

void Light_Fade::step() {
  if (!enabled()) return;  // stopped until enabled again
  engine::Light* light = _light.get();
  if (!light || _duration == 0) return;
  _time += world().clock().deltaTime / _duration;
  if (_time < 0) return;
  light->setEnabled(true);
  if (_time > 1) {
    _time = 0;
    if (!_loop) {
      light->setEnabled(false);
      setEnabled(false);
      return;
    }
  }
  light->intensity = _intensity * _intensityCurve.evaluate(_time);
}

}  // namespace hw

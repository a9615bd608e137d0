/*
 * Sets a light to its start intensity, then drains it each step until the whole object is
 * destroyed.
 */
#include "game/presentation/lightScript.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace hw {

void lightScript::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "Impact", Impact);
}

void lightScript::onStart() {
  Impact = true;
  if (engine::Light* l = gameObject().getComponent<engine::Light>()) {
    l->intensity = startIntensity_;
    Sqr = (l->intensity < 0 ? -1.0f : 1.0f) * l->intensity * l->intensity;
  }
  CoreStepComponent::onStart();
}

void lightScript::step() {
  engine::Light* l = gameObject().getComponent<engine::Light>();
  if (!l) return;
  const float dt = world().clock().deltaTime;
  // Sqr is fixed at the start, so the fade is linear. With the defaults it is 49 and the loss is
  // 49 x 0.0001 x 3600 = 17.64 a second, so intensity 7 is gone in about 0.4 seconds.
  l->intensity -= Sqr * factor_ * 3600.0f * dt;
  if (l->intensity <= 0) world().destroy(&gameObject());
}

}  // namespace hw

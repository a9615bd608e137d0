/*
 * Picks the visible face on every Step, which is registered with Core for the component's
 * lifetime, by testing which side of the back face the camera is on.
 */
#include "game/presentation/ui/FlippingCard_FrontBackSwapper.h"

#include <glm/glm.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/foundation/Core.h"

namespace hw {

void FlippingCard_FrontBackSwapper::onCreated() {
  Core::registerForUpdate(Callback0(this, &FlippingCard_FrontBackSwapper::Step));
}

void FlippingCard_FrontBackSwapper::onDestroyed() {
  Core::unregisterForUpdate(Callback0(this, &FlippingCard_FrontBackSwapper::Step));
}

void FlippingCard_FrontBackSwapper::Step() {
  engine::Camera* cam = _cam.get();
  engine::GameObject* back = _backFace.get();
  engine::GameObject* front = _frontFace.get();
  if (!cam || !back || !front) return;
  glm::vec3 d = cam->transform().position() - back->transform().position();
  float len = glm::length(d);
  // A camera exactly at the card leaves d at zero instead of dividing by zero; the dot product is
  // then 0, which counts as not facing away.
  if (len > 0) d /= len;
  // With the back at the origin, its forward (0, 0, 1) and the camera at (0, 0, -5), d is (0, 0,
  // -1) and the dot product -1, so the front shows if _beginWithFront is true.
  bool facingAway = glm::dot(d, back->transform().forward()) < 0;
  bool showFront = facingAway ? _beginWithFront : !_beginWithFront;
  back->setActive(!showFront);
  front->setActive(showFront);
  _isFrontEnabled = showFront;
}

void FlippingCard_FrontBackSwapper::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_backFace", _backFace);
  engine::field(v, "_frontFace", _frontFace);
  engine::field(v, "_cam", _cam);
  engine::field(v, "_beginWithFront", _beginWithFront);
}

}  // namespace hw

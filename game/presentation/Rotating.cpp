/*
 * Applies a speed vector times a duration as a rotation, once per Core step with the frame's delta
 * time, or at once for a time passed to ForcedRotation.
 */
#include "game/presentation/Rotating.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

void Rotating::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "rotationSpeed", rotationSpeed);
  engine::field(v, "relativeTo", relativeTo);
}

void Rotating::onCreated() { registerCoreStep(this, &Rotating::step); }
void Rotating::onDestroyed() { unregisterCoreStep(this, &Rotating::step); }

void Rotating::ForcedRotation(float time) {
  const glm::vec3 euler = rotationSpeed * time;
  engine::Transform& t = transform();
  // The world case puts the new turn on the left of the current rotation. A y speed of 90 for 0.5
  // s is 45 degrees in both cases.
  if (relativeTo == RotationSpace::Self)
    t.rotate(euler);
  else
    t.setRotation(engine::eulerToQuat(euler) * t.rotation());
}

void Rotating::step() { ForcedRotation(world().clock().deltaTime); }

}  // namespace hw

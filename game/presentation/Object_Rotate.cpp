/*
 * Binds the shared curve stepping to the object's local Euler angles.
 */
#include "game/presentation/Object_Rotate.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace hw {

void Object_Rotate::describeFields(engine::FieldVisitor& v) {
  describeShared(v);
  engine::field(v, "_rotateX", _rotateX);
  engine::field(v, "_rotateY", _rotateY);
  engine::field(v, "_rotateZ", _rotateZ);
}

glm::vec3 Object_Rotate::read() const { return transform().localEulerAngles(); }

// Sets all three angles, so an axis that is switched off is held at its base value.
void Object_Rotate::write(glm::vec3 v) { transform().setLocalEulerAngles(v); }

}  // namespace hw

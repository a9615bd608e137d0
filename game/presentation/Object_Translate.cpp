/*
 * Binds the shared curve stepping to the object's local position.
 */
#include "game/presentation/Object_Translate.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace hw {

void Object_Translate::describeFields(engine::FieldVisitor& v) {
  describeShared(v);
  engine::field(v, "_translateX", _translateX);
  engine::field(v, "_translateY", _translateY);
  engine::field(v, "_translateZ", _translateZ);
}

glm::vec3 Object_Translate::read() const { return transform().localPosition(); }

// Receives base plus offset: a base x of 2 and a curve value of 0.5 at multiplier 1 give 2.5.
void Object_Translate::write(glm::vec3 v) { transform().setLocalPosition(v); }

}  // namespace hw

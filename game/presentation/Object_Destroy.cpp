/*
 * Hands the object and the delay to the world on start, so no timer or sequence is kept here.
 */
#include "game/presentation/Object_Destroy.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

void Object_Destroy::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_delay", _delay);
}

void Object_Destroy::onStart() {
  _gameObject = &gameObject();
  world().destroy(&gameObject(), _delay);
}

}  // namespace hw

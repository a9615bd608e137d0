/*
 * Hands the delay to the world's timed destroy once, at start, so changing the field after that
 * does not move the moment.
 */
#include "game/presentation/SelfDestruct.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

void SelfDestruct::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "selfdestruct_in", selfdestruct_in);
}

void SelfDestruct::onStart() {
  if (selfdestruct_in != 0) world().destroy(&gameObject(), selfdestruct_in);
}

}  // namespace hw

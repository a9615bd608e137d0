/*
 * Adds a fixed turn per frame, so the visible speed follows the frame rate: 1 degree becomes 60 a
 * second at 60 frames.
 */
#include "game/presentation/RotateMe.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace hw {

void RotateMe::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "xSpeed", xSpeed);
  engine::field(v, "ySpeed", ySpeed);
  engine::field(v, "zSpeed", zSpeed);
}

void RotateMe::onUpdate() { transform().rotate({xSpeed, ySpeed, zSpeed}); }

}  // namespace hw

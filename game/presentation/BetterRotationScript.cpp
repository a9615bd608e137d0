/*
 * Spins its object about the y axis at a configurable rate.
 */
#include "game/presentation/BetterRotationScript.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace hw {

void BetterRotationScript::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "degreesPerSecond", degreesPerSecond);
}

// Scaling by frame time keeps the speed independent of frame rate: 90 over 0.5 s turns 45 degrees.
void BetterRotationScript::step() { transform().rotate({0, degreesPerSecond * world().clock().deltaTime, 0}); }

}  // namespace hw

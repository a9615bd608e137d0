/*
 * Measures speed from the change of position between state updates and maps it linearly to an
 * animator parameter. The first update finds the character and stores its position, so that update
 * measures speed 0.
 */
#include "game/presentation/anim/AnimSpeedMovementSMBehavior.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

void AnimSpeedMovementSMBehavior::onStateUpdate(engine::animation::Animator& a, const engine::animation::StateInfo&,
                                                int) {
  if (Core::isPaused()) return;
  if (!_hasPrevious) {
    _character = engine::findInterface<I_AnimatedCharacter>(a.gameObject());
    // Without a character the animator's own position is measured.
    engine::Component* c = _character.component();
    _previousPosition = c ? c->transform().position() : a.transform().position();
    _hasPrevious = true;
  }
  engine::Component* c = _character.component();
  glm::vec3 now = c ? c->transform().position() : a.transform().position();
  float dt = a.world().clock().deltaTime;
  float speed = dt > 0 ? glm::length(now - _previousPosition) / dt : 0.0f;
  float span = _speedOne_magnitudeValue - _speedZero_magnitudeValue;
  // With the zero value at 1 and the one value at 5, speed 3 writes 0.5 and speed 9 writes 2, as
  // nothing is clamped. Equal values write nothing, which avoids dividing by 0.
  if (span != 0) a.setFloat(parameter_to_change.key(), (speed - _speedZero_magnitudeValue) / span);
  _previousPosition = now;
}

}  // namespace hw

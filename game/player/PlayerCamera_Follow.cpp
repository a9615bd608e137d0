/*
 * Eases the rig toward a moving target once per late phase. Waking hooks the step into Core's late
 * group and destruction unhooks it. Calling follow() only swaps the target and marks the offset
 * stale, so the next step with a live target measures it and moves nothing.
 */
#include "game/player/PlayerCamera_Follow.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

void PlayerCamera_Follow::follow(engine::GameObject* followed) {
  _followed = followed;
  _hasOffset = false;
}

void PlayerCamera_Follow::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_followed", _followed);
  engine::field(v, "_sharpness", _sharpness);
}

void PlayerCamera_Follow::Awake_callback() {
  _lateCallback = Callback0(this, &PlayerCamera_Follow::OnLateUpdate_byCore);
  Core::register_forLateUpdate(_lateCallback);
}

void PlayerCamera_Follow::OnDestroy_callback() {
  if (!_lateCallback.empty()) Core::unregister_LateUpdate(_lateCallback);
}

void PlayerCamera_Follow::OnLateUpdate_byCore() {
  engine::GameObject* followed = _followed.get();
  if (!followed) return;
  engine::Transform& rig = transform();
  const glm::vec3 at = followed->transform().position();
  if (!_hasOffset) {
    _offset = rig.position() - at;
    _hasOffset = true;
    return;
  }
  const float dt = world().clock().deltaTime;
  if (!(dt > 0)) return;
  // The exponential keeps the pace independent of frame rate: at sharpness 6 one 0.1 s frame
  // closes 1 - exp(-0.6) = 45% of the gap, the same as two 0.05 s frames.
  const float share = 1.0f - std::exp(-_sharpness * dt);
  const glm::vec3 here = rig.position();
  rig.setPosition(here + (at + _offset - here) * share);
}

}  // namespace hw

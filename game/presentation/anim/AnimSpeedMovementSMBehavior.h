// AnimSpeedMovementSMBehavior: derives a float parameter from how fast the character on the animator's object moves;
// writes nothing while the game is paused.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/param_key.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"
#include "engine/core/interface_handle.h"
#include "game/foundation/GameInterfaces.h"

namespace hw {

class AnimSpeedMovementSMBehavior : public engine::animation::StateBehaviour {
 public:
  float _speedOne_magnitudeValue = 1;
  float _speedZero_magnitudeValue = 0;
  engine::animation::ParamName parameter_to_change;
  /// The character on the animator's object, found on the first update.
  engine::InterfaceHandle<I_AnimatedCharacter> _character;
  glm::vec3 _previousPosition{0};
  bool _hasPrevious = false;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_speedOne_magnitudeValue", _speedOne_magnitudeValue);
    engine::field(v, "_speedZero_magnitudeValue", _speedZero_magnitudeValue);
    engine::field(v, "parameter_to_change", parameter_to_change);
  }
  void onStateUpdate(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override;
};

}  // namespace hw

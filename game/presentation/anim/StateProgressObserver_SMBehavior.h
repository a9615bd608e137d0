// StateProgressObserver_SMBehavior: publishes the state's normalized time in a float parameter on enter and every
// update.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/param_key.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

// Copies the playing state's normalized time into an animator float, so that other users of the
// animator can read it as a parameter. Enter writes the first value and each update overwrites it.
// Nothing is written on exit, so the last value stays.
class StateProgressObserver_SMBehavior : public engine::animation::StateBehaviour {
 public:
  // Used unless the authored field replaces it; behaviours left on this default in one animator
  // write the same parameter.
  engine::animation::ParamName _progressAnimatorParam{"AnimationProgress_Layer0"};

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_progressAnimatorParam", _progressAnimatorParam);
  }
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override {
    a.setFloat(_progressAnimatorParam.key(), s.normalizedTime);
  }
  void onStateUpdate(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override {
    a.setFloat(_progressAnimatorParam.key(), s.normalizedTime);
  }
};

}  // namespace hw

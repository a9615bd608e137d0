// ResetInt_OnStateMachineExit: sets an int on leaving its sub-state machine.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class ResetInt_OnStateMachineExit : public engine::animation::StateBehaviour {
 public:
  std::string _paramName;
  int _value_onReset = 0;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_paramName", _paramName);
    engine::field(v, "_value_onReset", _value_onReset);
  }
  void onStateMachineExit(engine::animation::Animator& a, int) override { a.setInteger(_paramName, _value_onReset); }
};

}  // namespace hw

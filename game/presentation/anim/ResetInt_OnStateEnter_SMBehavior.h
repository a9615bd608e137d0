// ResetInt_OnStateEnter_SMBehavior: sets an int on state enter.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class ResetInt_OnStateEnter_SMBehavior : public engine::animation::StateBehaviour {
 public:
  std::string _paramName;
  int _value_onReset = 0;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_paramName", _paramName);
    engine::field(v, "_value_onReset", _value_onReset);
  }
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override {
    (void)s;
    a.setInteger(_paramName, _value_onReset);
  }
};

}  // namespace hw

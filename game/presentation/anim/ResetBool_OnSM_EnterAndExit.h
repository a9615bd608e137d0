// ResetBool_OnSM_EnterAndExit: sets a bool on entering and on leaving its sub-state machine.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class ResetBool_OnSM_EnterAndExit : public engine::animation::StateBehaviour {
 public:
  std::string _paramName;
  bool _is_reset_to_true = false;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_paramName", _paramName);
    engine::field(v, "_is_reset_to_true", _is_reset_to_true);
  }
  void onStateMachineEnter(engine::animation::Animator& a, int) override { a.setBool(_paramName, _is_reset_to_true); }
  void onStateMachineExit(engine::animation::Animator& a, int) override { a.setBool(_paramName, _is_reset_to_true); }
};

}  // namespace hw

// ResetBool_OnStateEnter_SMBehavior: sets a bool on state enter.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class ResetBool_OnStateEnter_SMBehavior : public engine::animation::StateBehaviour {
 public:
  std::string _paramName;
  bool _is_reset_to_true = false;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_paramName", _paramName);
    engine::field(v, "_is_reset_to_true", _is_reset_to_true);
  }
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override {
    (void)s;
    a.setBool(_paramName, _is_reset_to_true);
  }
};

}  // namespace hw

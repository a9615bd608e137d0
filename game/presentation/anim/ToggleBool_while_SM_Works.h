// ToggleBool_while_SM_Works: a bool parameter is true while its sub-state machine runs.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class ToggleBool_while_SM_Works : public engine::animation::StateBehaviour {
 public:
  std::string paramName;

  void describeFields(engine::FieldVisitor& v) override { engine::field(v, "paramName", paramName); }
  void onStateMachineEnter(engine::animation::Animator& a, int) override { a.setBool(paramName, true); }
  void onStateMachineExit(engine::animation::Animator& a, int) override { a.setBool(paramName, false); }
};

}  // namespace hw

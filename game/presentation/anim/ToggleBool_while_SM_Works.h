// ToggleBool_while_SM_Works: a bool parameter is true while its sub-state machine runs.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/param_key.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"
#include "game/presentation/anim/AnimParamId.h"

namespace hw {

class ToggleBool_while_SM_Works : public engine::animation::StateBehaviour {
 public:
  engine::animation::ParamName paramName;

  void describeFields(engine::FieldVisitor& v) override { engine::field(v, "paramName", paramName); }
  void onStateMachineEnter(engine::animation::Animator& a, int) override { _paramId.setBool(a, paramName.key(), true); }
  void onStateMachineExit(engine::animation::Animator& a, int) override { _paramId.setBool(a, paramName.key(), false); }

 private:
  AnimParamId _paramId;  // of paramName in this copy's animator, found at the first call
};

}  // namespace hw

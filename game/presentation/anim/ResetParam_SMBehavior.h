// Ours: a project helper, not one of the game's given classes.
// ResetParam_SMBehavior: the fields and the reset of the behaviours that put a bool or an int
// parameter back to a set value; each of them picks the state-machine calls it resets on.
#pragma once

#include <string>

#include "engine/animation/animator.h"
#include "engine/animation/param_key.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"
#include "game/presentation/anim/AnimParamId.h"

namespace hw {

class ResetBool_SMBehavior : public engine::animation::StateBehaviour {
 public:
  engine::animation::ParamName _paramName;
  bool _is_reset_to_true = false;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_paramName", _paramName);
    engine::field(v, "_is_reset_to_true", _is_reset_to_true);
  }

 protected:
  // The parameter's id in this behaviour's animator (each animator has its own copy of the
  // behaviour), found at the first reset: later visits of the state write by id.
  void reset(engine::animation::Animator& a) { _paramId.setBool(a, _paramName.key(), _is_reset_to_true); }

 private:
  AnimParamId _paramId;
};

class ResetInt_SMBehavior : public engine::animation::StateBehaviour {
 public:
  engine::animation::ParamName _paramName;
  int _value_onReset = 0;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_paramName", _paramName);
    engine::field(v, "_value_onReset", _value_onReset);
  }

 protected:
  void reset(engine::animation::Animator& a) { _paramId.setInteger(a, _paramName.key(), _value_onReset); }  // as above

 private:
  AnimParamId _paramId;
};

}  // namespace hw

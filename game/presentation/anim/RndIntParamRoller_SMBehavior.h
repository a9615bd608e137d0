// RndIntParamRoller_SMBehavior: rolls an int parameter uniformly in 0 .. _maxRandomNumberInclusive on state-machine
// enter and state enter (once per animated object with _onlyOnce).
#pragma once

#include <string>

#include "engine/animation/param_key.h"
#include "game/presentation/anim/RndParamRoller_SMBehavior.h"

namespace hw {

class RndIntParamRoller_SMBehavior : public RndParamRoller_SMBehavior {
 public:
  int _maxRandomNumberInclusive = 1;
  engine::animation::ParamName _RndIntParam_Name;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_maxRandomNumberInclusive", _maxRandomNumberInclusive);
    engine::field(v, "_RndIntParam_Name", _RndIntParam_Name);
    describeOnlyOnce(v);
  }

 protected:
  void roll(engine::animation::Animator& a) override;
};

}  // namespace hw

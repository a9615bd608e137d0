// RndFloatParamRoller_SMBehavior: rolls a float parameter to k * 0.0001, k uniform in 0 .. trunc(_maxValue * 10000) -
// 1, on state-machine enter and state enter (once per animated object with _onlyOnce).
#pragma once

#include <string>

#include "engine/animation/param_key.h"
#include "game/presentation/anim/RndParamRoller_SMBehavior.h"

namespace hw {

class RndFloatParamRoller_SMBehavior : public RndParamRoller_SMBehavior {
 public:
  double _maxValue = 1;
  engine::animation::ParamName _RndFloatParam_Name;

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_maxValue", _maxValue);
    engine::field(v, "_RndFloatParam_Name", _RndFloatParam_Name);
    describeOnlyOnce(v);
  }

 protected:
  void roll(engine::animation::Animator& a) override;
};

}  // namespace hw

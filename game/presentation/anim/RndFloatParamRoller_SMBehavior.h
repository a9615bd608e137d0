// RndFloatParamRoller_SMBehavior: rolls a float parameter to k * 0.0001, k uniform in 0 .. trunc(_maxValue * 10000) - 1, on state-machine enter and state enter (once per animated object with _onlyOnce).
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class RndFloatParamRoller_SMBehavior : public engine::animation::StateBehaviour {
 public:
  double _maxValue = 1;
  std::string _RndFloatParam_Name;
  bool _onlyOnce = false;
  bool _initialized = false;

  void RollRnd(engine::animation::Animator& a);

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_maxValue", _maxValue);
    engine::field(v, "_RndFloatParam_Name", _RndFloatParam_Name);
    engine::field(v, "_onlyOnce", _onlyOnce);
  }
  void onStateMachineEnter(engine::animation::Animator& a, int) override { RollRnd(a); }
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override {
    (void)s;
    RollRnd(a);
  }
};

}  // namespace hw

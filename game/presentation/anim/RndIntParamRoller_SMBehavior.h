// RndIntParamRoller_SMBehavior: rolls an int parameter uniformly in 0 .. _maxRandomNumberInclusive on state-machine enter and state enter (once per animated object with _onlyOnce).
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class RndIntParamRoller_SMBehavior : public engine::animation::StateBehaviour {
 public:
  int _maxRandomNumberInclusive = 1;
  std::string _RndIntParam_Name;
  bool _onlyOnce = false;
  bool _initialized = false;

  void RollRnd(engine::animation::Animator& a);

  void describeFields(engine::FieldVisitor& v) override {
    engine::field(v, "_maxRandomNumberInclusive", _maxRandomNumberInclusive);
    engine::field(v, "_RndIntParam_Name", _RndIntParam_Name);
    engine::field(v, "_onlyOnce", _onlyOnce);
  }
  void onStateMachineEnter(engine::animation::Animator& a, int) override { RollRnd(a); }
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override {
    (void)s;
    RollRnd(a);
  }
};

}  // namespace hw

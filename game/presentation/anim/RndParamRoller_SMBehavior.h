// Ours: a project helper, not one of the game's given classes.
// RndParamRoller_SMBehavior: what the random parameter rollers share: a roll on state-machine enter
// and on state enter, only the first one per animated object with _onlyOnce.
#pragma once

#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/fields.h"

namespace hw {

class RndParamRoller_SMBehavior : public engine::animation::StateBehaviour {
 public:
  bool _onlyOnce = false;
  bool _initialized = false;

  void RollRnd(engine::animation::Animator& a) {
    if (_onlyOnce && _initialized) return;
    _initialized = true;
    roll(a);
  }

  void onStateMachineEnter(engine::animation::Animator& a, int) override { RollRnd(a); }
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo& s, int) override {
    (void)s;
    RollRnd(a);
  }

 protected:
  /// Sets the parameter to a fresh random value.
  virtual void roll(engine::animation::Animator& a) = 0;
  /// The shared field, after the roller's own.
  void describeOnlyOnce(engine::FieldVisitor& v) { engine::field(v, "_onlyOnce", _onlyOnce); }
};

}  // namespace hw

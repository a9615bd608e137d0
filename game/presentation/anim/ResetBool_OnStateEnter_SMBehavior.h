// ResetBool_OnStateEnter_SMBehavior: sets a bool on state enter.
#pragma once

#include "game/presentation/anim/ResetParam_SMBehavior.h"

namespace hw {

class ResetBool_OnStateEnter_SMBehavior : public ResetBool_SMBehavior {
 public:
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo&, int) override { reset(a); }
};

}  // namespace hw

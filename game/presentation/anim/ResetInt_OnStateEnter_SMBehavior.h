// ResetInt_OnStateEnter_SMBehavior: sets an int on state enter.
#pragma once

#include "game/presentation/anim/ResetParam_SMBehavior.h"

namespace hw {

class ResetInt_OnStateEnter_SMBehavior : public ResetInt_SMBehavior {
 public:
  void onStateEnter(engine::animation::Animator& a, const engine::animation::StateInfo&, int) override { reset(a); }
};

}  // namespace hw

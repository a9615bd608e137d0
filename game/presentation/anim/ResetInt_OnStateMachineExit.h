// ResetInt_OnStateMachineExit: sets an int on leaving its sub-state machine.
#pragma once

#include "game/presentation/anim/ResetParam_SMBehavior.h"

namespace hw {

class ResetInt_OnStateMachineExit : public ResetInt_SMBehavior {
 public:
  void onStateMachineExit(engine::animation::Animator& a, int) override { reset(a); }
};

}  // namespace hw

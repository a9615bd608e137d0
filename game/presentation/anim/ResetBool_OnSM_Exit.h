// ResetBool_OnSM_Exit: sets a bool on leaving its sub-state machine.
#pragma once

#include "game/presentation/anim/ResetParam_SMBehavior.h"

namespace hw {

class ResetBool_OnSM_Exit : public ResetBool_SMBehavior {
 public:
  void onStateMachineExit(engine::animation::Animator& a, int) override { reset(a); }
};

}  // namespace hw

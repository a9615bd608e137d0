// ResetBool_OnSM_EnterAndExit: sets a bool on entering and on leaving its sub-state machine.
#pragma once

#include "game/presentation/anim/ResetParam_SMBehavior.h"

namespace hw {

class ResetBool_OnSM_EnterAndExit : public ResetBool_SMBehavior {
 public:
  void onStateMachineEnter(engine::animation::Animator& a, int) override { reset(a); }
  void onStateMachineExit(engine::animation::Animator& a, int) override { reset(a); }
};

}  // namespace hw

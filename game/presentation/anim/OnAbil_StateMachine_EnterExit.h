// OnAbil_StateMachine_EnterExit: on the sub-state machine holding a character's ability
// animations, tells the character's ability brain when those animations start and stop, and on
// exit resets "Abil Anim_id int" to 0 when it still holds `_reset_ifValueEquals`.
//
// The brain is the first component implementing I_AbilityAnimationHooks on the animator's object
// or one of its parents, found on first use. Until one exists only the parameter reset runs.
#pragma once

#include "engine/animation/param_key.h"
#include "engine/animation/state_behaviour.h"
#include "engine/core/interface_handle.h"
#include "game/foundation/GameInterfaces.h"
#include "game/presentation/anim/AnimParamId.h"

namespace hw {

class OnAbil_StateMachine_EnterExit : public engine::animation::StateBehaviour {
 public:
  int _reset_ifValueEquals = 0;
  engine::InterfaceHandle<I_AbilityAnimationHooks> _abilBrain;

  void describeFields(engine::FieldVisitor& v) override;
  void onStateMachineEnter(engine::animation::Animator& animator, int machinePathHash) override;
  void onStateMachineExit(engine::animation::Animator& animator, int machinePathHash) override;

 private:
  static constexpr engine::animation::ParamKey kAbilAnimId{"Abil Anim_id int"};
  void findBrain_ifNeeded(engine::animation::Animator& animator);
  AnimParamId _abilAnimId;
};

}  // namespace hw

/*
 * Both callbacks make sure the brain handle is filled, then pass the machine's path hash to the
 * brain. The exit callback ends by checking the ability id, whether or not a brain was found.
 */
#include "game/presentation/anim/OnAbil_StateMachine_EnterExit.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace hw {

void OnAbil_StateMachine_EnterExit::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_reset_ifValueEquals", _reset_ifValueEquals);
}

void OnAbil_StateMachine_EnterExit::findBrain_ifNeeded(engine::animation::Animator& animator) {
  // Runs again on each enter and exit while the handle is empty, so a brain that appears later is
  // still found.
  if (!_abilBrain) _abilBrain = engine::findInterfaceInParent<I_AbilityAnimationHooks>(animator.gameObject());
}

void OnAbil_StateMachine_EnterExit::onStateMachineEnter(engine::animation::Animator& animator, int machinePathHash) {
  findBrain_ifNeeded(animator);
  if (I_AbilityAnimationHooks* brain = _abilBrain.get()) brain->OnAbilAnim_SM_enter(machinePathHash);
}

void OnAbil_StateMachine_EnterExit::onStateMachineExit(engine::animation::Animator& animator, int machinePathHash) {
  findBrain_ifNeeded(animator);
  if (I_AbilityAnimationHooks* brain = _abilBrain.get()) brain->OnAbilAnim_SM_exit(machinePathHash);
  // Comes after the brain's exit call, so the id is compared as it stands then: with
  // _reset_ifValueEquals 3, an id of 3 becomes 0 and an id of 5 stays.
  if (_abilAnimId.getInteger(animator, kAbilAnimId) == _reset_ifValueEquals) _abilAnimId.setInteger(animator, kAbilAnimId, 0);
}

}  // namespace hw

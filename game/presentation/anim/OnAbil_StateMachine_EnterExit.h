// OnAbil_StateMachine_EnterExit: on the sub-state machine holding a character's ability
// animations, tells the character's ability brain when those animations start and stop, and on
// exit resets "Abil Anim_id int" to 0 when it still holds `_reset_ifValueEquals`.
//
// Brain hooks: the ability brain registers its class as "AbilityBrain" in the type registry
// with the hooks "OnAbilAnim_SM_enter" and "OnAbilAnim_SM_exit" (signature BrainOperation). Until
// it does, no brain is found and only the parameter reset runs.
#pragma once

#include <functional>

#include "engine/animation/state_behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class OnAbil_StateMachine_EnterExit : public engine::animation::StateBehaviour {
 public:
  using BrainOperation = void(engine::Component& brain, int stateMachinePathHash);
  static constexpr const char* kBrainTypeName = "AbilityBrain";
  static constexpr const char* kEnterHook = "OnAbilAnim_SM_enter";
  static constexpr const char* kExitHook = "OnAbilAnim_SM_exit";

  int _reset_ifValueEquals = 0;
  const std::function<BrainOperation>* _onEnter = nullptr;
  const std::function<BrainOperation>* _onExit = nullptr;
  engine::Handle<engine::Component> _abilBrain;

  void describeFields(engine::FieldVisitor& v) override;
  void onStateMachineEnter(engine::animation::Animator& animator, int machinePathHash) override;
  void onStateMachineExit(engine::animation::Animator& animator, int machinePathHash) override;

 private:
  void findBrain_ifNeeded(engine::animation::Animator& animator);
};

}  // namespace hw

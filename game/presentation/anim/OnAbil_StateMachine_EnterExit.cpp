#include "game/presentation/anim/OnAbil_StateMachine_EnterExit.h"

#include <typeinfo>

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"

namespace hw {

void OnAbil_StateMachine_EnterExit::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_reset_ifValueEquals", _reset_ifValueEquals);
}

void OnAbil_StateMachine_EnterExit::findBrain_ifNeeded(engine::animation::Animator& animator) {
  if (_abilBrain) return;
  auto& reg = engine::TypeRegistry::instance();
  const engine::TypeInfo* brainType = reg.findByName(kBrainTypeName);
  if (!brainType) return;
  for (engine::GameObject* g = &animator.gameObject(); g; g = g->parent()) {
    for (engine::Component* c : g->components()) {
      if (!c->alive()) continue;
      const engine::TypeInfo* t = reg.find(typeid(*c));
      if (!t || !t->is(*brainType)) continue;
      _abilBrain = c;
      _onEnter = _onExit = nullptr;
      for (const engine::TypeInfo* k = t; k && (!_onEnter || !_onExit); k = k->base) {
        if (!_onEnter) _onEnter = k->hook<BrainOperation>(kEnterHook);
        if (!_onExit) _onExit = k->hook<BrainOperation>(kExitHook);
      }
      return;
    }
  }
}

void OnAbil_StateMachine_EnterExit::onStateMachineEnter(engine::animation::Animator& animator, int machinePathHash) {
  findBrain_ifNeeded(animator);
  if (engine::Component* brain = _abilBrain.get(); brain && _onEnter) (*_onEnter)(*brain, machinePathHash);
}

void OnAbil_StateMachine_EnterExit::onStateMachineExit(engine::animation::Animator& animator, int machinePathHash) {
  findBrain_ifNeeded(animator);
  if (engine::Component* brain = _abilBrain.get(); brain && _onExit) (*_onExit)(*brain, machinePathHash);
  if (animator.getInteger("Abil Anim_id int") == _reset_ifValueEquals) animator.setInteger("Abil Anim_id int", 0);
}

}  // namespace hw

/*
 * On start it runs one sequence that waits out the delay, lists the object's subtree breadth first
 * and then sets one active state on the whole list. With both flags set, or neither, nothing
 * changes.
 */
#include "game/presentation/Object_ActivateDeactivate.h"

#include <vector>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace hw {

void Object_ActivateDeactivate::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_delay", _delay);
  engine::field(v, "_activate", _activate);
  engine::field(v, "_deactivate", _deactivate);
}

void Object_ActivateDeactivate::onStart() {
  _gameObject = &gameObject();
  startSequence(run());
}

engine::Sequence Object_ActivateDeactivate::run() {
  if (_delay > 0) co_await engine::WaitSeconds{_delay};
  if (_activate == _deactivate) co_return;
  const bool active = _activate;
  // The whole subtree first: deactivating this object ends this sequence after its step.
  std::vector<engine::Handle<engine::GameObject>> order;
  if (engine::GameObject* root = _gameObject.get()) {
    order.emplace_back(root);
    // The list grows while it is walked, hence the index: A with children B and C, and D under B,
    // gives A, B, C, D.
    for (size_t i = 0; i < order.size(); ++i)
      if (engine::GameObject* g = order[i].get())
        for (engine::GameObject* c : g->children()) order.emplace_back(c);
  }
  for (auto& h : order)
    if (engine::GameObject* g = h.get()) g->setActive(active);
}

}  // namespace hw

/*
 * Carries an event name and argument to the components of one object: the name becomes a registry
 * hook key, each component's type is looked up, and the hook found there is called.
 */
#include "engine/animation/animation_events.h"

#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine::animation {

std::string eventHookName(std::string_view operation) { return "animEvent:" + std::string(operation); }

const std::function<EventOperation>* findEventOperation(const TypeInfo& info, std::string_view name) {
  const std::string hook = eventHookName(name);
  // Starts at the component's own class and climbs to its bases, so a derived class's operation
  // hides one of the same name below it.
  for (const TypeInfo* t = &info; t; t = t->base)
    if (auto* fn = t->hook<EventOperation>(hook)) return fn;
  return nullptr;
}

int sendAnimationEvent(GameObject& object, std::string_view operation, const EventArgument& argument) {
  int called = 0;
  // A copy: a handler may add components.
  const std::vector<Component*> components(object.components().begin(), object.components().end());
  for (Component* c : components) {
    // Checked at each turn, because an earlier handler may have destroyed this component.
    if (!c->alive()) continue;
    const TypeInfo* info = TypeRegistry::instance().find(typeid(*c));
    if (!info) continue;
    if (auto* fn = findEventOperation(*info, operation)) {
      (*fn)(*c, argument);
      ++called;
    }
  }
  if (called == 0)
    log::error("animation event \"" + std::string(operation) + "\" on \"" + std::string(object.name()) +
               "\": no component there has that operation (register it with addEventOperation)");
  return called;
}

}  // namespace engine::animation

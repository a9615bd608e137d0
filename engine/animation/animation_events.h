// Animation events: named receiver operations that clips and animator states call on the
// components of an animated object, with a string, float and int argument.
//
// Rules: operations are registered per class in the TypeRegistry (as hooks named
// "animEvent:<name>", letter case ignored) and found on a component's class or its bases; no
// raw reflection. Every component of the object that has the operation is called, in component
// order. When none has it, one error line names the object and the operation.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {
class GameObject;
}

namespace engine::animation {

struct EventArgument {
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

using EventOperation = void(Component&, const EventArgument&);

std::string eventHookName(std::string_view operation);

/// Registers `method` of T as the event operation `name` on T's registry entry. Methods take
/// nothing, the whole argument, a string, a float or an int.
template <class T, class M>
void addEventOperation(TypeInfo& info, std::string_view name, M method) {
  std::function<EventOperation> fn = [method](Component& c, const EventArgument& a) {
    T& t = static_cast<T&>(c);
    if constexpr (std::is_invocable_v<M, T&, const EventArgument&>)
      (t.*method)(a);
    else if constexpr (std::is_invocable_v<M, T&, const std::string&>)
      (t.*method)(a.stringParameter);
    else if constexpr (std::is_invocable_v<M, T&, float>)
      (t.*method)(a.floatParameter);
    else if constexpr (std::is_invocable_v<M, T&, int>)
      (t.*method)(a.intParameter);
    else
      (t.*method)();
  };
  info.addHook<EventOperation>(eventHookName(name), std::move(fn));
}

/// The operation on `info` or its nearest base that has it; null when none.
const std::function<EventOperation>* findEventOperation(const TypeInfo& info, std::string_view name);

/// Calls the operation on every live component of `object` that has it. Returns how many were
/// called; 0 logs an error naming the object and the operation.
int sendAnimationEvent(GameObject& object, std::string_view operation, const EventArgument& argument);

}  // namespace engine::animation

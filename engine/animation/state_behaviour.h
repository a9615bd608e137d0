// State behaviours: small objects attached to animator states and sub-state machines in the
// controller content, one instance per animated object, called by the Animator.
//
// Calls: state enter / update / exit for a state's own behaviours and for the behaviours of every
// state machine that contains it (the layer's root machine included); state-machine enter / exit
// for a sub-state machine's behaviours when the layer's current state moves into or out of it.
// Callbacks run inside the animator's evaluation; a Play or parameter change made there takes
// effect at once for parameters and after the layer's step for Play.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace engine {
class FieldVisitor;
}

namespace engine::animation {

class Animator;

/// Identity of a state or state machine: a 32-bit hash of its full path ("Base Layer.Idle").
int pathHash(std::string_view fullPath);

struct StateInfo {
  int fullPathHash = 0;
  int shortNameHash = 0;
  /// Playback position in state lengths: 0 at the start, 1 after one length, past 1 while looping.
  float normalizedTime = 0;
  float length = 1;  ///< seconds
  float speed = 1;
  bool loop = false;
  std::string_view fullPath;
  std::string_view name;
  bool isName(std::string_view n) const { return n == name || n == fullPath; }
};

class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  /// Behaviours are made with each animator (at every spawn of an animated object): their blocks
  /// come from the object memory, where a destroyed animator's serve the next one's.
  static void* operator new(std::size_t size) { return Object::operator new(size); }
  static void operator delete(void* block, std::size_t size) noexcept { Object::operator delete(block, size); }
  virtual void describeFields(FieldVisitor& /*v*/) {}
  virtual void onStateEnter(Animator& /*animator*/, const StateInfo& /*state*/, int /*layer*/) {}
  virtual void onStateUpdate(Animator& /*animator*/, const StateInfo& /*state*/, int /*layer*/) {}
  virtual void onStateExit(Animator& /*animator*/, const StateInfo& /*state*/, int /*layer*/) {}
  virtual void onStateMachineEnter(Animator& /*animator*/, int /*machinePathHash*/) {}
  virtual void onStateMachineExit(Animator& /*animator*/, int /*machinePathHash*/) {}
};

using StateBehaviourFactory = std::unique_ptr<StateBehaviour>();
inline constexpr const char* kStateBehaviourFactoryHook = "createStateBehaviour";

/// A copy of a behaviour of one class, fields and state as they are. A plain function (one per
/// class, never freed): a controller keeps it beside the behaviour it read when it loaded, so it
/// stays valid whatever the type registry does later (a class registered again replaces its hooks).
using StateBehaviourCopy = std::unique_ptr<StateBehaviour> (*)(const StateBehaviour&);
/// The hook answering a class's StateBehaviourCopy (absent for a class that cannot be copied).
using StateBehaviourCopyHook = StateBehaviourCopy();
inline constexpr const char* kStateBehaviourCopyHook = "copyStateBehaviour";

template <class T>
std::unique_ptr<StateBehaviour> copyStateBehaviourAs(const StateBehaviour& from) {
  return std::make_unique<T>(static_cast<const T&>(from));
}

/// Registers T under `name` so controller content can attach it to states.
template <class T>
TypeInfo& registerStateBehaviour(std::string name, std::string module = "Hearthward") {
  TypeInfo& info = TypeRegistry::instance().add<T>(std::move(name), std::move(module));
  info.addHook<StateBehaviourFactory>(kStateBehaviourFactoryHook,
                                      std::function<StateBehaviourFactory>([] { return std::make_unique<T>(); }));
  if constexpr (std::is_copy_constructible_v<T>)
    info.addHook<StateBehaviourCopyHook>(kStateBehaviourCopyHook, std::function<StateBehaviourCopyHook>([] {
                                           return StateBehaviourCopy(&copyStateBehaviourAs<T>);
                                         }));
  return info;
}

/// A new behaviour of the registered class `name`; null when unknown.
std::unique_ptr<StateBehaviour> createStateBehaviour(std::string_view name);
/// The copy function of the registered class `name`; null when unknown or not copyable.
StateBehaviourCopy stateBehaviourCopy(std::string_view name);

}  // namespace engine::animation

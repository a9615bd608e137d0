// State behaviours: small objects attached to animator states and sub-state machines in the
// controller content, one instance per animated object, called by the Animator.
//
// Calls: state enter / update / exit for a state's own behaviours and for the behaviours of every
// state machine that contains it (the layer's root machine included); state-machine enter / exit
// for a sub-state machine's behaviours when the layer's current state moves into or out of it.
// Callbacks run inside the animator's evaluation; a Play or parameter change made there takes
// effect at once for parameters and after the layer's step for Play.
#pragma once

#include <memory>
#include <string>
#include <string_view>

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
  virtual void describeFields(FieldVisitor& /*v*/) {}
  virtual void onStateEnter(Animator& /*animator*/, const StateInfo& /*state*/, int /*layer*/) {}
  virtual void onStateUpdate(Animator& /*animator*/, const StateInfo& /*state*/, int /*layer*/) {}
  virtual void onStateExit(Animator& /*animator*/, const StateInfo& /*state*/, int /*layer*/) {}
  virtual void onStateMachineEnter(Animator& /*animator*/, int /*machinePathHash*/) {}
  virtual void onStateMachineExit(Animator& /*animator*/, int /*machinePathHash*/) {}
};

using StateBehaviourFactory = std::unique_ptr<StateBehaviour>();
inline constexpr const char* kStateBehaviourFactoryHook = "createStateBehaviour";

/// Registers T under `name` so controller content can attach it to states.
template <class T>
TypeInfo& registerStateBehaviour(std::string name, std::string module = "Hearthward") {
  TypeInfo& info = TypeRegistry::instance().add<T>(std::move(name), std::move(module));
  info.addHook<StateBehaviourFactory>(kStateBehaviourFactoryHook,
                                      std::function<StateBehaviourFactory>([] { return std::make_unique<T>(); }));
  return info;
}

/// A new behaviour of the registered class `name`; null when unknown.
std::unique_ptr<StateBehaviour> createStateBehaviour(std::string_view name);

}  // namespace engine::animation

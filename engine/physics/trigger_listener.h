// TriggerListener: the interface through which components hear trigger events. A component that
// also derives from TriggerListener receives the events of every collider on its object (and of
// the colliders whose rigid body sits on its object).
//
// Rules:
// - A pair (trigger, other) or (trigger, trigger) raises enter once when the shapes start to
//   overlap, stay on every later physics step while they overlap (only to listeners that ask for
//   it), and exit once when they stop, or when either side is disabled, deactivated or destroyed.
// - Both sides hear each event, each with the other collider.
// - Events are delivered inside the physics step (the world's fixed phase), or inside the call
//   that disabled a collider. A listener may destroy or deactivate objects in its callback; pairs
//   ended that way raise their exits at once and no further events.
// - Listener components hear events even while disabled (they only need to be alive).
#pragma once

namespace engine::physics {

class Collider;

class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  /// Stay events cost a call per pair and step: only listeners that return true receive them.
  virtual bool wantsTriggerStay() const { return false; }
};

}  // namespace engine::physics

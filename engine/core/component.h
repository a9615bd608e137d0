// Component: behaviour attached to a scene object.
//
// Lifecycle, as the world drives it:
// - created: `onCreated` runs inside addComponent (or inside instantiation) when the object is
//   active in the hierarchy; for an inactive object it runs when the object first becomes active.
// - `onEnable` / `onDisable` when the component becomes usable or stops being usable (enabled
//   flag and object active in the hierarchy); `onDisable` also runs before destruction.
// - engine per-frame calls, only for components that ask for them (`EngineCalls`): `onStart`
//   once, in the per-frame phase of the first frame the component is active and enabled (before
//   its first `onUpdate`); `onUpdate` every frame, `onLateUpdate` in the late phase. A component
//   that only needs its start step asks for `kStartCall` and costs nothing in later frames.
//   Among the components of one phase, calls run by `engineCallOrder` (lower first), then in the
//   order the components were created. `onPreRender` runs just before a camera on the same
//   object renders.
// - destroyed: `onDestroyed` once, at the end of the frame in which destruction was requested
//   (the component already reads as absent from the request on).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace engine {

class GameObject;
class Transform;
struct TypeInfo;
class Camera;
class FieldVisitor;
namespace content {
class BuildPlan;
}

/// Which engine per-frame calls a component takes (most game components take none).
enum EngineCalls : uint32_t {
  kNoEngineCalls = 0,
  kUpdateCall = 1u << 0,      ///< onUpdate every frame (and onStart before the first)
  kLateUpdateCall = 1u << 1,  ///< onLateUpdate every frame (and onStart before the first)
  kStartCall = 1u << 2,       ///< onStart once, without any later per-frame call
};

/// Where a component's engine calls run among the others of the same phase: lower first, equal
/// places in creation order. Game components keep `Default`.
enum class CallOrder : int {
  FrameDriver = -100,  ///< the game's frame driver and its late relay: first in their phases
  Default = 0,
  Ui = 100,  ///< the UI system: pointers after the updates, canvases after the late calls
};

class Component : public Object {
 public:
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  /// The own enabled flag (only meaningful for behaviours; plain components keep it true).
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  /// Enabled, created and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool created() const { return created_; }
  /// Tells the change watchers of this component's object (GameObject::tellWatchers), for a
  /// setting whose change they must hear of; nothing before the component is on an object.
  void tellObjectWatchers() const;

  /// Starts a sequence hosted on this component. Its first step runs inside this call. Returns an
  /// empty handle (and logs) when the object is inactive. The sequence ends when this component
  /// is destroyed or its object is deactivated.
  SequenceHandle startSequence(Sequence sequence);
  void stopSequence(SequenceHandle handle);
  void stopAllSequences();

  /// The type registry's entry of this component's class when it was registered before the
  /// component was added (null otherwise); what `GameObject::getComponent` compares.
  const TypeInfo* registeredType() const { return registeredType_; }

  /// Class name for logs (the type registry's name when registered).
  virtual std::string typeName() const;

  /// Describes the editor-set fields (see fields.h). Overrides call their base first.
  virtual void describeFields(FieldVisitor& v);

 protected:
  Component() = default;

  virtual uint32_t engineCalls() const { return kNoEngineCalls; }
  virtual CallOrder engineCallOrder() const { return CallOrder::Default; }
  virtual void onCreated() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onPreRender(Camera& /*camera*/) {}
  virtual void onDestroyed() {}

 private:
  friend class World;
  friend class GameObject;
  friend class content::BuildPlan;
  GameObject* gameObject_ = nullptr;
  const TypeInfo* registeredType_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool enableCalled_ = false;  // onEnable ran without a matching onDisable
  bool started_ = false;
  bool destroyedCalled_ = false;
  bool keepsFieldStorage_ = false;  // made by a build plan: its lists' storage is kept when it is freed
};

}  // namespace engine

// Component: behaviour attached to a scene object.
//
// Lifecycle, as the world drives it:
// - created: `onCreated` runs inside addComponent (or inside instantiation) when the object is
//   active in the hierarchy; for an inactive object it runs when the object first becomes active.
// - `onEnable` / `onDisable` when the component becomes usable or stops being usable (enabled
//   flag and object active in the hierarchy); `onDisable` also runs before destruction.
// - engine per-frame calls, only for components that ask for them (`EngineCalls`): `onStart`
//   once before the first `onUpdate`, `onUpdate` every frame, `onLateUpdate` in the late phase,
//   `onPreRender` just before a camera on the same object renders.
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
class Camera;
class FieldVisitor;

/// Which engine per-frame calls a component takes (most game components take none).
enum EngineCalls : uint32_t {
  kNoEngineCalls = 0,
  kUpdateCall = 1u << 0,
  kLateUpdateCall = 1u << 1,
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

  /// Starts a sequence hosted on this component. Its first step runs inside this call. Returns an
  /// empty handle (and logs) when the object is inactive. The sequence ends when this component
  /// is destroyed or its object is deactivated.
  SequenceHandle startSequence(Sequence sequence);
  void stopSequence(SequenceHandle handle);
  void stopAllSequences();

  /// Class name for logs (the type registry's name when registered).
  virtual std::string typeName() const;

  /// Describes the editor-set fields (see fields.h). Overrides call their base first.
  virtual void describeFields(FieldVisitor& v);

 protected:
  Component() = default;

  virtual uint32_t engineCalls() const { return kNoEngineCalls; }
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
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool enableCalled_ = false;  // onEnable ran without a matching onDisable
  bool started_ = false;
  bool destroyedCalled_ = false;
};

}  // namespace engine

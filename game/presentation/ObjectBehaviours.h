// Small behaviours placed on scene objects and templates: curve-driven rotation and translation,
// timed activation, deactivation and removal, switching a renderer off, detaching a shared
// material, scrolling a texture, a random wanderer, and markers that only an editor draws.
// Each acts on its own object; times are game time.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/foundation/CoreStepComponent.h"
#include "game/foundation/debug/DebugGizmos.h"

namespace engine {
namespace animation {
class Animator;
}
class Light;
class Mesh;
class Renderer;
class Transform;
}  // namespace engine

namespace hw {

/// The shared rule of Object_Rotate and Object_Translate: per enabled axis, base + curve(time) x
/// multiplier over `_duration` after `_delay`; a looping pass starts from where the last one left.
class Object_CurveMover : public CoreStepComponent {
 public:
  bool _loop = false;
  float _duration = 1;
  float _delay = 0;
  float _multiplier = 1;
  engine::Curve _curveX = engine::Curve::linear(0, 0, 1, 1);
  engine::Curve _curveY = engine::Curve::linear(0, 0, 1, 1);
  engine::Curve _curveZ = engine::Curve::linear(0, 0, 1, 1);
  float _time = 0;

 protected:
  explicit Object_CurveMover(float multiplier) : _multiplier(multiplier) {}
  virtual bool axisOn(int axis) const = 0;
  virtual glm::vec3& base() = 0;
  virtual glm::vec3 read() const = 0;
  virtual void write(glm::vec3 v) = 0;
  void describeShared(engine::FieldVisitor& v);
  void onEnable() override;
  void onStart() override;

 private:
  void step() override;
};

class Object_Rotate : public Object_CurveMover {
 public:
  bool _rotateX = false, _rotateY = false, _rotateZ = false;
  glm::vec3 _rot{0};  ///< the base angles
  Object_Rotate() : Object_CurveMover(360) {}
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool axisOn(int axis) const override { return axis == 0 ? _rotateX : axis == 1 ? _rotateY : _rotateZ; }
  glm::vec3& base() override { return _rot; }
  glm::vec3 read() const override;
  void write(glm::vec3 v) override;
};

class Object_Translate : public Object_CurveMover {
 public:
  bool _translateX = false, _translateY = false, _translateZ = false;
  glm::vec3 _pos{0};  ///< the base position
  Object_Translate() : Object_CurveMover(1) {}
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool axisOn(int axis) const override { return axis == 0 ? _translateX : axis == 1 ? _translateY : _translateZ; }
  glm::vec3& base() override { return _pos; }
  glm::vec3 read() const override;
  void write(glm::vec3 v) override;
};

/// After `_delay`, activates (only `_activate`) or deactivates (only `_deactivate`) its object and
/// every descendant, parent before children.
class Object_ActivateDeactivate : public engine::Component {
 public:
  float _delay = 0;
  bool _activate = false;
  bool _deactivate = false;
  engine::Handle<engine::GameObject> _gameObject;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onStart() override;

 private:
  engine::Sequence run();
};

/// Destroys its object `_delay` seconds after its first frame.
class Object_Destroy : public engine::Component {
 public:
  float _delay = 4;
  engine::Handle<engine::GameObject> _gameObject;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onStart() override;
};

/// Destroys its object `selfdestruct_in` seconds after its first frame; 0 never.
class SelfDestruct : public engine::Component {
 public:
  float selfdestruct_in = 4;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onStart() override;
};

/// Switches off the renderer on its object before its first frame.
class DisableMeshAtRuntime : public engine::Component {
 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onStart() override;
};

/// Gives its renderer a private copy of the shared material when created.
class DetachMaterial_into_Scene : public engine::Component {
 public:
  engine::Handle<engine::Renderer> r;
  bool _detachSharedMat_onStart = true;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

/// Scrolls a texture offset of its renderer's shared material (every object sharing it scrolls).
class PDT_ScrollingUVs : public engine::Component {
 public:
  glm::vec2 uvAnimationRate{1, 0};
  std::string textureName = "_Distort";
  glm::vec2 uvOffset{0};
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kLateUpdateCall; }
  void onLateUpdate() override;
};

/// A wanderer inside a box: picks a target, faces its way by mirroring x, moves there over a
/// random time, waits, and again.
class AlienMove : public engine::Component {
 public:
  glm::vec3 m_TopLeftBound{0};
  glm::vec3 m_BottomRightBound{0};
  float m_MinMoveTime = 2;
  float m_MaxMoveTime = 5;
  float m_MinWaitTime = 0;
  float m_MaxWaitTime = 2;
  glm::vec3 m_Position{0};  ///< the last target
  /// Told "IsWalking" while a move runs (none: the object's own animator, if any).
  engine::Handle<engine::animation::Animator> m_Animator;
  bool isWalking() const { return walking_; }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onStart() override;

 private:
  void setWalking(bool walking);
  engine::Sequence wander();
  engine::Sequence GoToPosition(glm::vec3 target, float moveTime);
  bool walking_ = false;
};

/// Editor markers: data kept with the object, drawn only by an editor's scene view, which here is
/// the debug drawing (hw::DrawDebugGizmos while debug drawing is on), as outlines.
class BoxGizmoDraw : public engine::Component, public IDrawsDebugGizmos {
 public:
  bool _showGizmo = true;
  glm::vec4 _col{1, 0.7f, 0, 0.4f};
  void describeFields(engine::FieldVisitor& v) override;
  /// When shown: a unit cube placed, turned and scaled as the object.
  void OnDrawDebugGizmos(engine::DebugDraw& draw) const override;
};
class SphereGizmoDraw : public BoxGizmoDraw {
 public:
  /// When shown: a sphere of radius 1 placed and scaled (largest axis) as the object.
  void OnDrawDebugGizmos(engine::DebugDraw& draw) const override;
};
class Draw_spotLightGizmo_inEditor : public engine::Component, public IDrawsDebugGizmos {
 public:
  engine::Handle<engine::Light> _light;
  float _gizmoTranspar = 0.2f;
  float _globalTranspar = 1;
  void describeFields(engine::FieldVisitor& v) override;
  /// With a light (the object's own when none is set): its cone as lines in the light's colour
  /// with alpha _gizmoTranspar x _globalTranspar, from the object along its forward axis to the
  /// light's range, w = range x tan(spot angle / 2) wide.
  void OnDrawDebugGizmos(engine::DebugDraw& draw) const override;
};
class InEditorSphereGizmo : public engine::Component {
 public:
  float _size = 0;
  glm::vec4 color{1};
  void describeFields(engine::FieldVisitor& v) override;
};
class AreaLightRectVisualizer : public engine::Component {
 public:
  float _tint_all_lightRects = 1;
  float _prevTint = 0;
  void describeFields(engine::FieldVisitor& v) override;
};
class DomeLightFilters : public engine::Component {};
class FX_MoveAround : public engine::Component {};

}  // namespace hw

// Components that turn scene objects every frame: toward the main camera or parallel to it, or at
// a steady spin (one of them with a periodic punch of its scale). Angles in degrees; frame time is
// the scaled one, so the timed spins crawl while paused. RotateMe alone takes the engine's own
// per-frame call and turns by fixed angles per frame.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/foundation/CoreStepComponent.h"

namespace engine {
class Camera;
}

namespace hw {

/// Keeps one size on screen (scale = distance x `_scale_on_screen`) and faces the main camera
/// (or, with `flip`, directly away from it).
class Transform_FaceCamera : public engine::Component {
 public:
  float _originalScale = 0;
  float _scale_on_screen = 1;
  bool applyScale = true;
  bool flip = false;
  engine::Handle<engine::Camera> _cachedMainCamera;

  void ResetScale_toOriginal() { _scale_on_screen = _originalScale; }
  void ScaleAndRotate_relCamera(engine::Camera* camera);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void step();
};

/// Takes the main camera's world rotation every frame.
class BillBoard : public CoreStepComponent {
 private:
  void step() override;
};

/// Spins about its own y axis and punches its scale by -0.3 every `_pulsateInterval` seconds.
class target_cross_spin : public CoreStepComponent {
 public:
  float _spinSpeed = 10;
  float _pulsateInterval = 2;
  float _lastPulsateTime = -1;

  /// The running punch, if any: its start in game time and its duration.
  bool punching() const { return punchActive_; }
  float punchDuration() const { return punchDuration_; }
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void step() override;
  void completePunch();
  bool punchActive_ = false;
  double punchStart_ = 0;
  float punchDuration_ = 0;
  glm::vec3 punchBase_{1};
};

/// Turns 15 degrees a second about the world's up axis.
class RotateObject : public engine::Component {
 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void step();
};

/// Turns by (xSpeed, ySpeed, zSpeed) degrees about its own axes every frame, not scaled by time.
class RotateMe : public engine::Component {
 public:
  float xSpeed = 0, ySpeed = 0, zSpeed = 0;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onUpdate() override;
};

/// Turns `degreesPerSecond` about its own up axis.
class BetterRotationScript : public CoreStepComponent {
 public:
  float degreesPerSecond = 120;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void step() override;
};

/// The punch-scale curve of the tweening component: the offset (as a fraction of the punch) at
/// `progress` 0..1, with `vibrato` oscillations and `elasticity` 0..1 (how far it swings back).
float punchCurve(float progress, int vibrato, float elasticity);

}  // namespace hw

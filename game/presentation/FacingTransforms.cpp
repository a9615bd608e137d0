/*
 * Turns objects each frame, either to suit the camera or at a set speed, and computes the scale
 * punch of target_cross_spin. The components deriving from CoreStepComponent only supply a step,
 * while Transform_FaceCamera and RotateObject register theirs on creation and must unregister it
 * on destruction. For a punch, step keeps the timing and the resting scale, and punchCurve turns
 * progress into an offset from that scale.
 */
#include "game/presentation/FacingTransforms.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_renderer.h"
#include "game/foundation/CoreStepComponent.h"
#include "game/foundation/Extensions.h"

namespace hw {

// Transform_FaceCamera --------------------------------------------------------------------------

void Transform_FaceCamera::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_scale_on_screen", _scale_on_screen);
  engine::field(v, "applyScale", applyScale);
  engine::field(v, "flip", flip);
}

void Transform_FaceCamera::onCreated() {
  // Kept so that ResetScale_toOriginal can bring the factor back after it was changed.
  _originalScale = _scale_on_screen;
  _cachedMainCamera = engine::mainCamera(world());
  registerCoreStep(this, &Transform_FaceCamera::step);
}

void Transform_FaceCamera::onDestroyed() { unregisterCoreStep(this, &Transform_FaceCamera::step); }

void Transform_FaceCamera::step() {
  if (!engine::mainCamera(world()) || !_cachedMainCamera) return;
  ScaleAndRotate_relCamera(_cachedMainCamera.get());
}

void Transform_FaceCamera::ScaleAndRotate_relCamera(engine::Camera* camera) {
  if (!camera || !camera->alive()) return;
  const glm::vec3 camPos = camera->transform().position();
  engine::Transform& t = transform();
  // Apparent size falls with distance in a perspective view, so the scale grows with it: 5 units
  // away with a factor of 0.2 gives scale 1, and 10 units away gives 2.
  if (applyScale) t.setLocalScale(glm::vec3(1) * glm::distance(t.position(), camPos) * _scale_on_screen);
  if (flip)
    Extensions::LookAtBackwards(t, camPos);
  else
    t.lookAt(camPos, {0, 1, 0});
}

// BillBoard -------------------------------------------------------------------------------------

void BillBoard::step() {
  // Copying the rotation leaves the object parallel to the view plane wherever it stands, instead
  // of turning it toward the camera's position.
  if (engine::Camera* cam = engine::mainCamera(world())) transform().setRotation(cam->transform().rotation());
}

// target_cross_spin -----------------------------------------------------------------------------

float punchCurve(float progress, int vibrato, float elasticity) {
  // Swings to the punch and back `vibrato` times with a decaying amplitude; each swing back goes
  // `elasticity` of the way past the rest value. Ends at rest.
  progress = std::clamp(progress, 0.0f, 1.0f);
  // Each oscillation is two half swings, one to the punch and one back past rest, so a vibrato of
  // 2 makes 4.
  const float swings = static_cast<float>(std::max(1, vibrato)) * 2;
  const float phase = progress * swings;
  // At progress 1 the phase equals the number of swings; the limit keeps it in the last half
  // swing, whose sine ends at about 0.
  const int half = std::min(static_cast<int>(phase), static_cast<int>(swings) - 1);
  const float within = phase - static_cast<float>(half);
  const float decay = 1 - static_cast<float>(half) / swings;
  // With vibrato 2 and elasticity 0.6 the decay runs 1, 0.75, 0.5, 0.25 and the peaks are 1,
  // -0.45, 0.5 and -0.15.
  const float amplitude = (half % 2 == 0 ? 1.0f : -std::clamp(elasticity, 0.0f, 1.0f)) * decay;
  return amplitude * std::sin(within * glm::pi<float>());
}

void target_cross_spin::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_spinSpeed", _spinSpeed);
  engine::field(v, "_pulsateInterval", _pulsateInterval);
}

// Puts the resting scale back. A new punch reads its base from the transform, so without this a
// punch cut short would leave its offset in the next base and the size would drift.
void target_cross_spin::completePunch() {
  if (!punchActive_) return;
  transform().setLocalScale(punchBase_);
  punchActive_ = false;
}

void target_cross_spin::step() {
  const engine::Clock& clock = world().clock();
  transform().rotate({0, _spinSpeed * clock.deltaTime, 0});
  const float now = static_cast<float>(clock.time);
  if (now > _lastPulsateTime + _pulsateInterval) {
    _lastPulsateTime = now;
    completePunch();
    punchActive_ = true;
    punchStart_ = clock.time;
    // A long interval leaves a rest: at 5 seconds the punch takes 2 and the object stays still for
    // 3. A short one is filled by the punch.
    punchDuration_ = std::min(_pulsateInterval, 2.0f);
    punchBase_ = transform().localScale();
  }
  if (punchActive_) {
    // A duration of 0 counts as finished, which avoids the division.
    const float progress = punchDuration_ > 0 ? static_cast<float>((clock.time - punchStart_) / punchDuration_) : 1.0f;
    if (progress >= 1) {
      completePunch();
    } else {
      // From a base scale of 1, the first peak shrinks the object to 0.7 and the first swing back
      // takes it to 1.135.
      transform().setLocalScale(punchBase_ + glm::vec3(-0.3f) * punchCurve(progress, 2, 0.6f));
    }
  }
}

// RotateObject, RotateMe, BetterRotationScript --------------------------------------------------

void RotateObject::onCreated() { registerCoreStep(this, &RotateObject::step); }
void RotateObject::onDestroyed() { unregisterCoreStep(this, &RotateObject::step); }
void RotateObject::step() {
  const float degrees = 15 * world().clock().deltaTime;
  // Multiplying on the left turns about the world's y axis, however the object is tilted.
  transform().setRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)) * transform().rotation());
}

void RotateMe::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "xSpeed", xSpeed);
  engine::field(v, "ySpeed", ySpeed);
  engine::field(v, "zSpeed", zSpeed);
}
// The speed follows the frame rate: a ySpeed of 1 turns 60 degrees a second at 60 frames per
// second.
void RotateMe::onUpdate() { transform().rotate({xSpeed, ySpeed, zSpeed}); }

void BetterRotationScript::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "degreesPerSecond", degreesPerSecond);
}
void BetterRotationScript::step() { transform().rotate({0, degreesPerSecond * world().clock().deltaTime, 0}); }

}  // namespace hw

/*
 * On each Core step, resizes the object by its distance to the camera cached at creation, then
 * turns it towards or away from that camera. ScaleAndRotate_relCamera can also be called directly
 * with another camera.
 */
#include "game/presentation/Transform_FaceCamera.h"

#include <glm/glm.hpp>

#include "engine/core/camera.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/scene_renderer.h"
#include "game/foundation/CoreStepComponent.h"
#include "game/foundation/Extensions.h"

namespace hw {

void Transform_FaceCamera::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_scale_on_screen", _scale_on_screen);
  engine::field(v, "applyScale", applyScale);
  engine::field(v, "flip", flip);
}

void Transform_FaceCamera::onCreated() {
  // Remembers the value held at creation, which ResetScale_toOriginal puts back after
  // _scale_on_screen has been changed.
  _originalScale = _scale_on_screen;
  _cachedMainCamera = engine::mainCamera(world());
  registerCoreStep(this, &Transform_FaceCamera::step);
}

void Transform_FaceCamera::onDestroyed() { unregisterCoreStep(this, &Transform_FaceCamera::step); }

void Transform_FaceCamera::step() {
  // Needs a main camera in the world now, yet the cached one is what the object faces.
  if (!engine::mainCamera(world()) || !_cachedMainCamera) return;
  ScaleAndRotate_relCamera(_cachedMainCamera.get());
}

void Transform_FaceCamera::ScaleAndRotate_relCamera(engine::Camera* camera) {
  if (!camera || !camera->alive()) return;
  const glm::vec3 camPos = camera->transform().position();
  engine::Transform& t = transform();
  // Distance 10 with _scale_on_screen 0.1 gives scale 1 on each axis. This overwrites the local
  // scale, so any size set on the object itself is lost while applyScale is on.
  if (applyScale) t.setLocalScale(glm::vec3(1) * glm::distance(t.position(), camPos) * _scale_on_screen);
  if (flip)
    Extensions::LookAtBackwards(t, camPos);
  else
    t.lookAt(camPos, {0, 1, 0});
}

}  // namespace hw

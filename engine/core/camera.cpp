/*
 * Turns a camera's pose, lens and viewport rectangle into matrices, and converts points between
 * world, viewport and screen. Screen conversions go through viewport space, and the world
 * conversions there draw on two memos, one for the view and one for the projection. Each memo is
 * rebuilt only when one of its inputs has changed. Const methods write these memos without a lock,
 * so calls on one camera belong on one thread.
 */
#include "engine/core/camera.h"

#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/same_bits.h"
#include "engine/core/world.h"

namespace engine {

glm::vec4 Camera::pixelRect() const {
  const float w = static_cast<float>(world().screenWidth);
  const float h = static_cast<float>(world().screenHeight);
  return {viewportRect.x * w, viewportRect.y * h, viewportRect.z * w, viewportRect.w * h};
}

// A viewport of no height gives 1 instead of a division by zero. On a 1920x1080 screen, a
// left-half viewport gives 960 / 1080, about 0.89.
float Camera::aspect() const {
  glm::vec4 r = pixelRect();
  return r.w > 0 ? r.z / r.w : 1.0f;
}

const Camera::ProjectionMemo& Camera::currentProjection() const {
  ProjectionMemo& m = projectionMemo_;
  const float a = aspect();
  // The fields are public and change without notice, so each call compares them all. A new lens
  // setting that affects the matrix must join both this test and the copies below.
  if (m.made && m.orthographic == orthographic && sameBits(m.fieldOfView, fieldOfView) &&
      sameBits(m.orthographicSize, orthographicSize) && sameBits(m.aspect, a) && sameBits(m.nearClip, nearClip) &&
      sameBits(m.farClip, farClip))
    return m;
  m.orthographic = orthographic;
  m.fieldOfView = fieldOfView;
  m.orthographicSize = orthographicSize;
  m.aspect = a;
  m.nearClip = nearClip;
  m.farClip = farClip;
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * a;
    m.projection = glm::ortho(-w, w, -h, h, nearClip, farClip);
  } else {
    m.projection = glm::perspective(glm::radians(fieldOfView), a, nearClip, farClip);
  }
  m.made = true;
  // The inverse is made on demand; without this reset inverseProjection would return the one of
  // the previous lens.
  m.inverseMade = false;
  return m;
}

const Camera::ViewMemo& Camera::currentView() const {
  ViewMemo& m = viewMemo_;
  const glm::vec3 p = transform().position();
  const glm::quat r = transform().rotation();
  if (m.made && sameBits(m.position, p) && sameBits(m.rotation, r)) return m;
  m.position = p;
  m.rotation = r;
  // The camera looks along its +z; view space looks along -z, so flip z.
  glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
  // The pose leaves out the transform's scale, so a scaled object does not stretch the view.
  glm::mat4 pose = glm::translate(glm::mat4(1), p) * glm::mat4_cast(r);
  m.view = flip * glm::inverse(pose);
  m.made = true;
  m.inverseMade = false;
  return m;
}

glm::mat4 Camera::projectionMatrix() const { return currentProjection().projection; }

glm::mat4 Camera::viewMatrix() const { return currentView().view; }

glm::mat4 Camera::inverseView() const {
  const ViewMemo& v = currentView();
  // v refers to viewMemo_ itself, so the inverse stored here is the one returned below.
  if (!v.inverseMade) {
    viewMemo_.inverse = glm::inverse(v.view);
    viewMemo_.inverseMade = true;
  }
  return v.inverse;
}

glm::mat4 Camera::inverseProjection() const {
  const ProjectionMemo& p = currentProjection();
  if (!p.inverseMade) {
    projectionMemo_.inverse = glm::inverse(p.projection);
    projectionMemo_.inverseMade = true;
  }
  return p.inverse;
}

glm::vec3 Camera::worldToViewportPoint(glm::vec3 p) const {
  glm::vec4 view = currentView().view * glm::vec4(p, 1);
  glm::vec4 clip = currentProjection().projection * view;
  // View space looks along -z: a point 5 units ahead has view.z -5 and distance 5. Behind the
  // camera the distance is negative, and in perspective x and y come out mirrored, so callers
  // check z first.
  float distance = -view.z;
  if (clip.w == 0) return {0, 0, distance};
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, distance};
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 p) const { return viewportToScreenPoint(worldToViewportPoint(p)); }

glm::vec3 Camera::viewportToWorldPoint(glm::vec3 v) const {
  glm::mat4 invProj = inverseProjection();
  glm::vec4 ndc(v.x * 2 - 1, v.y * 2 - 1, -1, 1);  // on the near plane
  glm::vec4 viewNear = invProj * ndc;
  viewNear /= viewNear.w;
  glm::vec3 viewPoint;
  if (orthographic) {
    viewPoint = glm::vec3(viewNear.x, viewNear.y, -v.z);
  } else {
    // Scale the near-plane point so that its depth equals the asked distance.
    float scale = viewNear.z != 0 ? -v.z / viewNear.z : 0;
    viewPoint = glm::vec3(viewNear) * scale;
  }
  glm::mat4 invView = inverseView();
  return glm::vec3(invView * glm::vec4(viewPoint, 1));
}

glm::vec3 Camera::screenToWorldPoint(glm::vec3 s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

// The ray starts on the near plane, not at the camera, so distances along it count from there.
// When both points coincide, the camera's forward direction stands in.
Ray Camera::viewportPointToRay(glm::vec2 v) const {
  glm::vec3 nearP = viewportToWorldPoint({v.x, v.y, nearClip});
  glm::vec3 farP = viewportToWorldPoint({v.x, v.y, farClip});
  glm::vec3 d = farP - nearP;
  float len = glm::length(d);
  return {nearP, len > 0 ? d / len : transform().forward()};
}

Ray Camera::screenPointToRay(glm::vec2 s) const {
  glm::vec3 v = screenToViewportPoint({s.x, s.y, 0});
  return viewportPointToRay({v.x, v.y});
}

// A viewport starting at pixel 960 and 960 wide maps x = 1440 to 0.5. An empty side gives 0, and z
// passes through unchanged.
glm::vec3 Camera::screenToViewportPoint(glm::vec3 s) const {
  glm::vec4 r = pixelRect();
  return {r.z > 0 ? (s.x - r.x) / r.z : 0, r.w > 0 ? (s.y - r.y) / r.w : 0, s.z};
}

glm::vec3 Camera::viewportToScreenPoint(glm::vec3 v) const {
  glm::vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

void Camera::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "orthographic", orthographic);
  field(v, "fieldOfView", fieldOfView);
  field(v, "orthographicSize", orthographicSize);
  field(v, "nearClip", nearClip);
  field(v, "farClip", farClip);
  field(v, "viewportRect", viewportRect);
  field(v, "depth", depth);
  field(v, "clearColor", clearColor);
  field(v, "clearDepthOnly", clearDepthOnly);
  field(v, "cullingMask", cullingMask);
}

void Camera::onEnable() { world().addCamera(this); }
void Camera::onDisable() { world().removeCamera(this); }

}  // namespace engine

#include "engine/core/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

glm::vec4 Camera::pixelRect() const {
  const float w = static_cast<float>(world().screenWidth);
  const float h = static_cast<float>(world().screenHeight);
  return {viewportRect.x * w, viewportRect.y * h, viewportRect.z * w, viewportRect.w * h};
}

float Camera::aspect() const {
  glm::vec4 r = pixelRect();
  return r.w > 0 ? r.z / r.w : 1.0f;
}

glm::mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * aspect();
    return glm::ortho(-w, w, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

glm::mat4 Camera::viewMatrix() const {
  // The camera looks along its +z; view space looks along -z, so flip z.
  glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
  glm::mat4 pose = glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
  return flip * glm::inverse(pose);
}

glm::vec3 Camera::worldToViewportPoint(glm::vec3 p) const {
  glm::vec4 view = viewMatrix() * glm::vec4(p, 1);
  glm::vec4 clip = projectionMatrix() * view;
  float distance = -view.z;
  if (clip.w == 0) return {0, 0, distance};
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, distance};
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 p) const { return viewportToScreenPoint(worldToViewportPoint(p)); }

glm::vec3 Camera::viewportToWorldPoint(glm::vec3 v) const {
  glm::mat4 invProj = glm::inverse(projectionMatrix());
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
  glm::mat4 invView = glm::inverse(viewMatrix());
  return glm::vec3(invView * glm::vec4(viewPoint, 1));
}

glm::vec3 Camera::screenToWorldPoint(glm::vec3 s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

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

/*
 * Answers nearest-point, distance and side queries for a flat rectangle placed by a matrix. The
 * holder builds that matrix afresh from its transform for each query, so moving the object needs
 * no update call.
 */
#include "game/foundation/geometry/Rect3d.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace hw {

namespace {
glm::vec3 planeNormal(const glm::mat4& m) {
  const glm::vec3 z(m[2]);
  const float len = glm::length(z);
  // A zero z axis gives a zero normal, with which isInFront is false for finite points.
  return len > 0.0f ? z / len : glm::vec3(0);
}
}  // namespace

glm::vec3 Rect3d::nearestPointOnQuad(const glm::mat4& M, glm::vec3 worldPoint) const {
  const glm::vec3 n = planeNormal(M);
  const glm::vec3 c(M[3]);
  const glm::vec3 q = worldPoint - n * glm::dot(n, worldPoint - c);
  if (glm::determinant(M) == 0.0f) return c;
  glm::vec3 l(glm::inverse(M) * glm::vec4(q, 1.0f));
  if (!std::isfinite(l.x) || !std::isfinite(l.y) || !std::isfinite(l.z)) return c;
  // Width and height must not be negative, as clamp needs low <= high. With size 2 x 1 and an
  // identity placement, (3, 0.2, 5) projects to (3, 0.2, 0) and clamps to (1, 0.2, 0).
  l.x = std::clamp(l.x, -_width / 2, _width / 2);
  l.y = std::clamp(l.y, -_height / 2, _height / 2);
  return glm::vec3(M * glm::vec4(l, 1.0f));
}

bool Rect3d::isInFront(const glm::mat4& M, glm::vec3 worldPoint) const {
  return glm::dot(planeNormal(M), worldPoint - glm::vec3(M[3])) > 0;
}

glm::mat4 Rect3D_holder::getTRS_withHeightOffset() const {
  const engine::Transform& t = transform();
  // The offset is added outside rotation and scale, so it is measured in world units along world
  // y.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position() + glm::vec3(0, 1, 0) * heightOffset);
  m = m * glm::mat4_cast(t.rotation());
  return glm::scale(m, t.localScale());
}

float Rect3D_holder::DistanceToNearestPoint(glm::vec3 other_inWorldSpace) const {
  return glm::length(_rect3D.nearestPointOnQuad(getTRS_withHeightOffset(), other_inWorldSpace) - other_inWorldSpace);
}

bool Rect3D_holder::isInFront(glm::vec3 worldPoint) const {
  return _rect3D.isInFront(getTRS_withHeightOffset(), worldPoint);
}

}  // namespace hw

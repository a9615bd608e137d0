#include "engine/render/frustum.h"

#include <cmath>

namespace engine {

Frustum::Frustum(const glm::mat4& m) {
  // Rows of the matrix (glm is column-major: m[column][row]).
  auto row = [&m](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (glm::vec4& p : planes_) {
    const float len = glm::length(glm::vec3(p));
    if (len > 0 && std::isfinite(len)) p /= len;
  }
}

bool Frustum::intersects(const Bounds3& box) const {
  const glm::vec3 c = box.center();
  const glm::vec3 e = box.size() * 0.5f;
  for (const glm::vec4& p : planes_) {
    const glm::vec3 n(p);
    const float distance = glm::dot(n, c) + p.w;
    const float radius = glm::dot(glm::abs(n), e);
    if (distance + radius < 0) return false;  // NaN compares false: kept
  }
  return true;
}

Frustum Frustum::grown(float margin) const {
  Frustum out = *this;
  for (glm::vec4& p : out.planes_) p.w += margin;
  return out;
}

Bounds3 transformBounds(const Bounds3& local, const glm::mat4& m) {
  // The centre moves with the matrix; the half size grows by the absolute values of its 3x3 part.
  const glm::vec3 c = glm::vec3(m * glm::vec4(local.center(), 1));
  const glm::vec3 h = local.size() * 0.5f;
  const glm::vec3 e = glm::abs(glm::vec3(m[0])) * h.x + glm::abs(glm::vec3(m[1])) * h.y + glm::abs(glm::vec3(m[2])) * h.z;
  return {c - e, c + e};
}

}  // namespace engine

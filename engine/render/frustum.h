// Frustum: the six planes of a camera's view volume, taken from its projection times view matrix,
// and the tests the scene renderer culls with. Boxes are world-space, axis-aligned.
//
// A box is outside only when it lies wholly behind one plane; a box that straddles planes near a
// corner of the volume may be kept (the test is conservative, never the other way). A box with a
// NaN coordinate is kept: a fault upstream shows on screen rather than vanishing.
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/render/mesh.h"

namespace engine {

class Frustum {
 public:
  Frustum() = default;
  /// The planes of clip space (OpenGL's: -w <= x, y, z <= w) for `viewProjection`.
  explicit Frustum(const glm::mat4& viewProjection);

  /// False when the box lies wholly outside one plane.
  bool intersects(const Bounds3& box) const;
  /// The volume with every plane moved outward by `margin` world units.
  Frustum grown(float margin) const;

 private:
  std::array<glm::vec4, 6> planes_{};  // (normal, d): inside where dot(normal, p) + d >= 0
};

/// The axis-aligned box around `local` placed by `m` (its eight corners, transformed).
Bounds3 transformBounds(const Bounds3& local, const glm::mat4& m);

}  // namespace engine

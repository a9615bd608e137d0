// Rect3d: a rectangle in 3D, x in [-w/2, w/2], y in [-h/2, h/2], z = 0 of a placement's local
// space; its front is the side its local z axis points to. Rect3D_holder places one on a scene
// object, raised by a height offset.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace hw {

struct Rect3d {
  float _width = 1;
  float _height = 1;

  Rect3d() = default;
  Rect3d(float width, float height) : _width(width), _height(height) {}

  /// The rectangle's point nearest `worldPoint` (projected onto its plane, then clamped). A
  /// singular placement gives the rectangle's centre.
  glm::vec3 nearestPointOnQuad(const glm::mat4& rect3D_current_TRS, glm::vec3 worldPoint) const;
  /// Strictly in front: a point on the rectangle's plane is not.
  bool isInFront(const glm::mat4& rect3D_current_TRS, glm::vec3 worldPoint) const;
};

class Rect3D_holder : public engine::Component {
 public:
  Rect3d _rect3D{1, 1};
  float heightOffset = 0;

  /// Translation: world position + (0, 1, 0) x heightOffset; the world rotation; the local scale.
  glm::mat4 getTRS_withHeightOffset() const;
  float DistanceToNearestPoint(glm::vec3 other_inWorldSpace) const;
  bool isInFront(glm::vec3 worldPoint) const;
};

}  // namespace hw

// IntersectionsHelper: static intersection and side tests. Conventions:
// - boxes by centre and half sizes (Bounds: centre and extents);
// - planes as a unit normal n and distance d, p on the positive side when n.p + d > 0 (for a
//   frustum the positive side of every plane is the inside);
// - cross products by the usual component formula, whatever the world's handedness.
// Degenerate inputs (zero-area triangles, zero-length segments) give a defined answer, never NaN.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include <glm/glm.hpp>

#include "engine/core/camera.h"

namespace hw {

enum class intersectionTest : int32_t { INSIDE = 0, INTERSECTS = 1, OUTSIDE = 2 };

/// An axis-aligned box: centre and extents (half sizes).
struct Bounds {
  glm::vec3 center{0};
  glm::vec3 extents{0};
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
};

/// n.p + d = 0; n of unit length.
struct Plane {
  glm::vec3 normal{0, 1, 0};
  float distance = 0;
};

/// A UI rectangle by its lower-left and upper-right corners in world space (what the UI layer
/// reports for a rectangle's world corners 0 and 2).
struct WorldRect {
  glm::vec3 lowerLeft{0};
  glm::vec3 upperRight{0};
};

class IntersectionsHelper {
 public:
  IntersectionsHelper() = delete;

  /// Whether `elem`'s screen rectangle (through `cam`) overlaps the viewport's, shrunk by one pixel
  /// on every side; the viewport is the whole screen when `viewport` is null. Touching overlaps.
  static bool is_rectTransformsOverlap(const engine::Camera& cam, const WorldRect& elem, const WorldRect* viewport);
  /// OUTSIDE when behind any plane; INTERSECTS as soon as a plane cuts the box (later planes are
  /// not examined); else INSIDE.
  static intersectionTest AABBFrustum_intersect(const Bounds& bounds, std::span<const Plane> frustumPlanes);
  /// Box centred on the origin with half sizes h against the plane through `plane_p` with normal
  /// `normal` (any length): true when the box reaches or touches the plane.
  static bool planeAABB_intersect(glm::vec3 plane_p, glm::vec3 normal, glm::vec3 boxHalfsize);
  /// Separating-axis test of a triangle against a box; touching counts as intersecting.
  static bool triAABB_intesect(glm::vec3 boxCenter, glm::vec3 boxHalfDimentions,
                               const std::array<glm::vec3, 3>& triCoords);
  /// Min and max of axis.p over the points; an empty list gives min > max (the float extremes).
  static void SeparatingAxisProject(std::span<const glm::vec3> points, glm::vec3 axis, float& min, float& max);
  /// Whether the ray (t >= 0 from its origin) meets the box; a ray starting inside does. A zero
  /// direction meets it only when the origin is inside.
  static bool aabb_ray_intersect(glm::vec3 aabbCenter, glm::vec3 aabbHalfDimentions, const engine::Ray& r);
  /// Strictly inside (edges and corners are outside), either winding; false for a degenerate triangle.
  static bool is_2DPointInside_2DTri(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p);
  static float FindDistanceToSegment(glm::vec3 point, glm::vec3 p1, glm::vec3 p2);
  /// The segment's point nearest `outsidePoint`; p1 when the two ends coincide.
  static glm::vec3 closestPoint_onSegment(glm::vec3 p1, glm::vec3 p2, glm::vec3 outsidePoint);
  /// ((point - back) x (forward - back)) . up > 0, strict.
  static bool isPoint_onRightOfSegment(glm::vec3 point, glm::vec3 segmentEndBackward, glm::vec3 segmentEndForward,
                                       glm::vec3 upwardAxis);
  /// (vector x forward) . up > 0, strict.
  static bool isVector_onRightOfAxis(glm::vec3 vector, glm::vec3 forwardAxis, glm::vec3 upAxis);
};

}  // namespace hw

/*
 * Overlap, containment and distance tests for rectangles, boxes, planes, triangles, rays and
 * segments. Results depend only on the arguments and, for the rectangle test, on the camera and
 * its world's screen size; nothing is kept between calls. The box against plane tests look at just
 * the two corners farthest along and against the normal, and the triangle test compares
 * projections on a set of axes.
 */
#include "game/foundation/geometry/IntersectionsHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/world.h"

namespace hw {

namespace {
glm::vec3 cross(glm::vec3 a, glm::vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
}  // namespace

bool IntersectionsHelper::is_rectTransformsOverlap(const engine::Camera& cam, const WorldRect& elem,
                                                   const WorldRect* viewport) {
  glm::vec2 vpMin, vpMax;
  if (viewport) {
    vpMin = glm::vec2(cam.worldToScreenPoint(viewport->lowerLeft));
    vpMax = glm::vec2(cam.worldToScreenPoint(viewport->upperRight));
  } else {
    vpMin = glm::vec2(0, 0);
    vpMax = glm::vec2(static_cast<float>(cam.world().screenWidth), static_cast<float>(cam.world().screenHeight));
  }
  // The viewport shrinks by one pixel on each side, so an element barely touching the edge does
  // not count. With a right edge at 100, an element starting at 99.5 is already outside, since 99
  // < 99.5.
  vpMin += glm::vec2(1, 1);
  vpMax -= glm::vec2(1, 1);
  const glm::vec2 eMin(cam.worldToScreenPoint(elem.lowerLeft));
  const glm::vec2 eMax(cam.worldToScreenPoint(elem.upperRight));
  return vpMax.x >= eMin.x && vpMax.y >= eMin.y && vpMin.x <= eMax.x && vpMin.y <= eMax.y;
}

intersectionTest IntersectionsHelper::AABBFrustum_intersect(const Bounds& bounds,
                                                            std::span<const Plane> frustumPlanes) {
  const glm::vec3 lo = bounds.min(), hi = bounds.max();
  for (const Plane& pl : frustumPlanes) {
    const glm::vec3 n = pl.normal;
    glm::vec3 cPlus, cMinus;
    // cPlus is the corner farthest along the normal, cMinus the one farthest against it. With
    // normal (1, 0, 0), distance 5 and a box from x = -7 to -6, cPlus projects to -6, below -5, so
    // the whole box is behind the plane.
    for (int a = 0; a < 3; ++a) {
      cPlus[a] = n[a] > 0 ? hi[a] : lo[a];
      cMinus[a] = n[a] > 0 ? lo[a] : hi[a];
    }
    if (glm::dot(n, cPlus) < -pl.distance) return intersectionTest::OUTSIDE;
    if (glm::dot(n, cMinus) <= -pl.distance) return intersectionTest::INTERSECTS;
  }
  return intersectionTest::INSIDE;
}

// The box is centred on the origin, so plane_p must be given relative to the box centre. For
// normal (0, 1, 0), half size 1 and plane_p.y = 0.5 the two corners lie at -1.5 and 0.5, on
// opposite sides, so they meet.
bool IntersectionsHelper::planeAABB_intersect(glm::vec3 plane_p, glm::vec3 normal, glm::vec3 boxHalfsize) {
  glm::vec3 vmin, vmax;
  for (int a = 0; a < 3; ++a) {
    const float h = boxHalfsize[a];
    vmin[a] = (normal[a] > 0 ? -h : h) - plane_p[a];
    vmax[a] = (normal[a] > 0 ? h : -h) - plane_p[a];
  }
  if (glm::dot(normal, vmin) > 0) return false;
  return glm::dot(normal, vmax) >= 0;
}

void IntersectionsHelper::SeparatingAxisProject(std::span<const glm::vec3> points, glm::vec3 axis, float& min,
                                                float& max) {
  // Starting from an inverted range lets the first point set both ends; without points min stays
  // above max.
  min = std::numeric_limits<float>::max();
  max = -std::numeric_limits<float>::max();
  for (const glm::vec3& p : points) {
    const float v = glm::dot(axis, p);
    if (v < min) min = v;
    if (v > max) max = v;
  }
}

// Separating axis test: the shapes are apart if their projections are disjoint on a box axis, the
// triangle normal or a cross product of an edge and a box axis. The comparisons are strict, so
// touching counts as overlap.
bool IntersectionsHelper::triAABB_intesect(glm::vec3 boxCenter, glm::vec3 h, const std::array<glm::vec3, 3>& tri) {
  const glm::vec3 lo = boxCenter - h, hi = boxCenter + h;
  std::array<glm::vec3, 8> corners;
  for (int i = 0; i < 8; ++i)
    corners[i] = glm::vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float tMin, tMax, bMin, bMax;

  for (int a = 0; a < 3; ++a) {
    SeparatingAxisProject(tri, axes[a], tMin, tMax);
    if (lo[a] > tMax || hi[a] < tMin) return false;
  }

  const glm::vec3 A = tri[0], B = tri[1], C = tri[2];
  const glm::vec3 n = cross(A - B, B - C);
  // All three corners project to the same value on the normal, so one offset stands for the
  // triangle.
  const float offset = glm::dot(n, A);
  SeparatingAxisProject(corners, n, bMin, bMax);
  if (bMax < offset || bMin > offset) return false;

  const glm::vec3 edges[3] = {A - B, B - C, C - A};
  for (const glm::vec3& e : edges) {
    for (const glm::vec3& ax : axes) {
      // An edge parallel to the box axis gives a zero vector; everything then projects to 0 and
      // the axis separates nothing.
      const glm::vec3 axis = cross(e, ax);
      SeparatingAxisProject(corners, axis, bMin, bMax);
      SeparatingAxisProject(tri, axis, tMin, tMax);
      if (bMax < tMin || tMax < bMin) return false;
    }
  }
  return true;
}

bool IntersectionsHelper::aabb_ray_intersect(glm::vec3 aabbCenter, glm::vec3 aabbHalfDimentions, const engine::Ray& r) {
  // Slab method over t >= 0.
  const glm::vec3 lo = aabbCenter - aabbHalfDimentions, hi = aabbCenter + aabbHalfDimentions;
  // Starting at 0 rules out boxes behind the origin, while an origin inside the box still hits.
  float tEnter = 0.0f;
  float tExit = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    const float o = r.origin[a], d = r.direction[a];
    // A ray parallel to the slab is decided by its origin alone; dividing would give 0/0 for an
    // origin on a face.
    if (d == 0.0f) {
      if (o < lo[a] || o > hi[a]) return false;
      continue;
    }
    float t0 = (lo[a] - o) / d, t1 = (hi[a] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    tEnter = std::max(tEnter, t0);
    tExit = std::min(tExit, t1);
    if (tEnter > tExit) return false;
  }
  return true;
}

bool IntersectionsHelper::is_2DPointInside_2DTri(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p) {
  // D is twice the signed area. Dividing by it makes the weights independent of the winding;
  // points on an edge are outside.
  const float D = p1.x * p2.y + ((p1.y - p2.y) * p0.x + ((p2.x - p1.x) * p0.y - p1.y * p2.x));
  if (D == 0.0f) return false;
  const float inv = 1.0f / D;
  const float s = ((p0.x - p2.x) * p.y + (p0.y * p2.x - p0.x * p2.y + (p2.y - p0.y) * p.x)) * inv;
  const float t = ((p1.x - p0.x) * p.y + (p0.x * p1.y - p0.y * p1.x + (p0.y - p1.y) * p.x)) * inv;
  return s > 0 && t > 0 && 1 - s - t > 0;
}

float IntersectionsHelper::FindDistanceToSegment(glm::vec3 point, glm::vec3 p1, glm::vec3 p2) {
  const glm::vec3 d = p2 - p1;
  if (d == glm::vec3(0)) return glm::length(point - p1);
  // For a segment from (0, 0, 0) to (4, 0, 0) and point (1, 3, 0), t = 4/16 = 0.25 and the
  // distance is 3.
  const float t = glm::dot(point - p1, d) / glm::dot(d, d);
  if (t < 0) return glm::length(point - p1);
  if (t > 1) return glm::length(point - p2);
  return glm::length(point - (p1 + t * d));
}

glm::vec3 IntersectionsHelper::closestPoint_onSegment(glm::vec3 p1, glm::vec3 p2, glm::vec3 outsidePoint) {
  const glm::vec3 a = p1 - p2;
  const float denom = glm::dot(a, a);
  if (!(denom > 0.0f)) return p1;
  // Both vectors point backward, so the signs cancel and t runs from 0 at p1 to 1 at p2.
  const float t = glm::dot(a, p1 - outsidePoint) / denom;
  if (!(t > 0)) return p1;  // t <= 0 (or NaN from infinite input)
  if (t >= 1) return p2;
  return p1 + (p2 - p1) * t;
}

bool IntersectionsHelper::isPoint_onRightOfSegment(glm::vec3 point, glm::vec3 segmentEndBackward,
                                                   glm::vec3 segmentEndForward, glm::vec3 upwardAxis) {
  // With forward (0, 0, -1) and up (0, 1, 0), an offset of (1, 0, 0) gives 1 and counts as right;
  // a point on the line gives 0 and does not.
  return glm::dot(cross(point - segmentEndBackward, segmentEndForward - segmentEndBackward), upwardAxis) > 0;
}

bool IntersectionsHelper::isVector_onRightOfAxis(glm::vec3 vector, glm::vec3 forwardAxis, glm::vec3 upAxis) {
  return glm::dot(cross(vector, forwardAxis), upAxis) > 0;
}

}  // namespace hw

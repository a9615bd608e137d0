/*
 * Keeps a trail's timed points and turns a list of points into a ribbon of triangles facing the
 * camera. The late update drops expired points before it may record a new one. appendStrip walks
 * its points twice, once for the total length and once to place a pair of vertices at each point,
 * and only adds to the mesh it is given.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

void TrailRenderer::onLateUpdate() {
  const double now = world().clock().time;
  // Points are stored oldest first, so the expired ones form a prefix that one erase removes. This
  // runs before the emitting check, so a trail that stopped emitting still shrinks away.
  size_t drop = 0;
  while (drop < points_.size() && now - points_[drop].born > time) ++drop;
  if (drop) points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(drop));
  if (!emitting) return;
  glm::vec3 p = transform().position();
  // Distance is measured from the last recorded point, so slow movement adds up: at a spacing of
  // 0.1, two steps of 0.06 record one point, on the second.
  if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance) points_.push_back({p, now});
}

void appendStrip(std::span<const glm::vec3> points, const StripStyle& style, glm::vec3 cameraPosition, Mesh& out) {
  if (points.size() < 2) return;
  float total = 0;
  for (size_t i = 1; i < points.size(); ++i) total += glm::distance(points[i - 1], points[i]);
  // Coinciding points have no length, and t below would divide by zero.
  if (total <= 0) return;
  const uint32_t base = static_cast<uint32_t>(out.vertices.size());
  float run = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) run += glm::distance(points[i - 1], points[i]);
    glm::vec3 tangent = i + 1 < points.size() ? points[i + 1] - points[i] : points[i] - points[i - 1];
    // Inner points take the direction between both neighbours, so adjoining quads share one edge
    // at a bend.
    if (i > 0 && i + 1 < points.size()) tangent = points[i + 1] - points[i - 1];
    glm::vec3 toCam = cameraPosition - points[i];
    glm::vec3 side = glm::cross(tangent, toCam);
    float len = glm::length(side);
    // The cross product vanishes where the strip points straight at the camera or the tangent is
    // zero; a fixed direction avoids dividing by it.
    side = len > 1e-6f ? side / len : glm::vec3(0, 1, 0);
    float t = run / total;
    float width = glm::mix(style.startWidth, style.endWidth, t) * style.widthCurve.evaluate(t);
    glm::vec4 color = style.colorGradient.evaluate(t);
    glm::vec3 n = len > 1e-6f ? glm::normalize(toCam) : glm::vec3(0, 1, 0);
    out.vertices.push_back({points[i] - side * (width * 0.5f), n, {t, 0}, color});
    out.vertices.push_back({points[i] + side * (width * 0.5f), n, {t, 1}, color});
  }
  for (uint32_t i = 0; i + 1 < points.size(); ++i) {
    // With base 0, the first two points give triangles 0, 1, 3 and 0, 3, 2.
    uint32_t a = base + 2 * i;
    out.indices.insert(out.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}

void StripStyle::describeFields(FieldVisitor& v) {
  field(v, "startWidth", startWidth);
  field(v, "endWidth", endWidth);
  field(v, "widthCurve", widthCurve);
  field(v, "colorGradient", colorGradient);
}

void LineRenderer::describeFields(FieldVisitor& v) {
  Renderer::describeFields(v);
  field(v, "positions", positions);
  field(v, "useWorldSpace", useWorldSpace);
  field(v, "loop", loop);
  field(v, "style", style);
}

void TrailRenderer::describeFields(FieldVisitor& v) {
  Renderer::describeFields(v);
  field(v, "time", time);
  field(v, "minVertexDistance", minVertexDistance);
  field(v, "emitting", emitting);
  field(v, "style", style);
}

}  // namespace engine

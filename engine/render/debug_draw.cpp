/*
 * Breaks boxes, spheres and graphs into line segments, all recorded through line(), which appends
 * to one list while drawing is enabled. The shape methods test the flag themselves too, so a
 * disabled call skips the geometry work.
 */
#include "engine/render/debug_draw.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

void DebugDraw::line(glm::vec3 a, glm::vec3 b, glm::vec4 color) {
  if (enabled) lines_.push_back({a, b, color});
}

void DebugDraw::wireBox(glm::vec3 c, glm::vec3 h, glm::quat r, glm::vec4 color) {
  if (!enabled) return;
  glm::vec3 p[8];
  // Bits 0, 1 and 2 of i choose the sign on x, y and z, so corner 5 is (+, -, +). Scaling comes
  // before rotation, which keeps the half extents along the box's own axes.
  for (int i = 0; i < 8; ++i) p[i] = c + r * (h * glm::vec3((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1));
  // Each edge joins corners whose indices differ in one bit: four along x, then y, then z.
  const int e[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (auto& k : e) line(p[k[0]], p[k[1]], color);
}

void DebugDraw::wireSphere(glm::vec3 c, float radius, glm::vec4 color, int segments) {
  if (!enabled || segments < 3) return;
  for (int axis = 0; axis < 3; ++axis) {
    glm::vec3 prev{};
    // Runs to segments inclusive, so the last point returns to the first and closes the circle.
    for (int i = 0; i <= segments; ++i) {
      float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
      glm::vec2 q(std::cos(a) * radius, std::sin(a) * radius);
      glm::vec3 p = axis == 0 ? glm::vec3(0, q.x, q.y) : axis == 1 ? glm::vec3(q.x, 0, q.y) : glm::vec3(q.x, q.y, 0);
      p += c;
      if (i > 0) line(prev, p, color);
      prev = p;
    }
  }
}

void DebugDraw::graph(std::span<const glm::vec3> nodes, std::span<const std::pair<int, int>> edges, glm::vec4 color) {
  if (!enabled) return;
  const float s = 0.15f;
  for (const glm::vec3& n : nodes) {
    line(n - glm::vec3(s, 0, 0), n + glm::vec3(s, 0, 0), color);
    line(n - glm::vec3(0, 0, s), n + glm::vec3(0, 0, s), color);
  }
  // Signed, so that negative indices compare correctly.
  const int count = static_cast<int>(nodes.size());
  for (auto [a, b] : edges)
    if (a >= 0 && b >= 0 && a < count && b < count)
      line(nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)], color);
}

}  // namespace engine

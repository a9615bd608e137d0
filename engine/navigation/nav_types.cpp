#include "engine/navigation/nav_types.h"

#include <cmath>

namespace engine::navigation {

NavRegion NavRegion::box(glm::vec3 center, glm::vec3 h, float yawDegrees, int tag) {
  NavRegion r;
  float a = glm::radians(yawDegrees);
  float c = std::cos(a), s = std::sin(a);
  // Turning about +y by a: x' = x cos a + z sin a, z' = -x sin a + z cos a.
  auto turn = [&](float x, float z) { return glm::vec2(center.x + x * c + z * s, center.z - x * s + z * c); };
  r.outline = {turn(-h.x, -h.z), turn(-h.x, h.z), turn(h.x, h.z), turn(h.x, -h.z)};
  r.minY = center.y - h.y;
  r.maxY = center.y + h.y;
  r.tag = tag;
  return r;
}

bool NavRegion::contains(glm::vec3 p) const {
  if (outline.size() < 3 || p.y < minY || p.y > maxY) return false;
  bool inside = false;  // even-odd rule
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const glm::vec2& a = outline[i];
    const glm::vec2& b = outline[j];
    if ((a.y > p.z) != (b.y > p.z)) {
      float x = a.x + (p.z - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

}  // namespace engine::navigation

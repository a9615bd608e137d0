// Debug drawing: coloured line segments in world space (navigation graphs, colliders, bounds),
// drawn over the scene by every camera while `enabled`, and cleared at the end of each frame.
// Producers record their lines during the frame; recording while disabled does nothing.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct DebugLine {
  glm::vec3 a{0};
  glm::vec3 b{0};
  glm::vec4 color{1};
};

class DebugDraw {
 public:
  bool enabled = false;

  void line(glm::vec3 a, glm::vec3 b, glm::vec4 color);
  void wireBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, glm::vec4 color);
  void wireSphere(glm::vec3 center, float radius, glm::vec4 color, int segments = 24);
  /// A graph: a small cross at each node and a line per edge (pairs of node indices; bad indices skipped).
  void graph(std::span<const glm::vec3> nodes, std::span<const std::pair<int, int>> edges, glm::vec4 color);
  void clear() { lines_.clear(); }
  const std::vector<DebugLine>& lines() const { return lines_; }

 private:
  std::vector<DebugLine> lines_;
};

}  // namespace engine

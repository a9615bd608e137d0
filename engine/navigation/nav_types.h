// Navigation value types shared by the graph, the system and the mover.
//
// Tags: every polygon ("node") of a graph carries one tag 0..30. A tag mask has bit n set for
// tag n; -1 means any tag (so does 2147483647, every tag 0..30). A graph mask has bit n set for
// graph n; -1 means every graph.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine::navigation {

constexpr int kMaxTag = 30;
constexpr int32_t kAnyTag = -1;
constexpr int32_t kAnyGraph = -1;

/// One node (a navigation-mesh polygon) of one graph. Nodes stay valid until the graph is
/// rebuilt or removed; a stale node reads as not found in every query.
struct NavNode {
  int graph = -1;
  uint32_t ref = 0;
  bool valid() const { return graph >= 0 && ref != 0; }
  friend bool operator==(const NavNode&, const NavNode&) = default;
};

/// The answer of a nearest-point query.
struct NearestPoint {
  NavNode node;        ///< invalid when nothing was found
  glm::vec3 point{0};  ///< the nearest point on that node (the query position when not found)
  bool found() const { return node.valid(); }
};

/// A shape that writes a tag into every node whose centre lies inside it: an outline in the
/// horizontal plane (world x, z; at least 3 points, convex when used to paint at build time)
/// between two heights.
struct NavRegion {
  std::vector<glm::vec2> outline;
  float minY = -1e4f;
  float maxY = 1e4f;
  int tag = 0;

  /// An oriented box: centre, half extents, turned by `yawDegrees` about the vertical axis.
  static NavRegion box(glm::vec3 center, glm::vec3 halfExtents, float yawDegrees, int tag);
  bool contains(glm::vec3 p) const;
};

}  // namespace engine::navigation

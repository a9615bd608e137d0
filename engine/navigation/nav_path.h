// Path requests and results.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/navigation/nav_types.h"

namespace engine::navigation {

struct PathRequest {
  glm::vec3 start{0};
  glm::vec3 end{0};                  ///< the goal; for a flee path, the point to get away from
  int32_t tagMask = kAnyTag;         ///< tags of the nodes the path may cross
  int32_t nearestTagMask = kAnyTag;  ///< tags among which the start and goal nodes are searched
  int32_t graphMask = kAnyGraph;
  /// Flee: the path leads from `start` away from `end`, at most `fleeLength` metres long, to the
  /// reachable point farthest from `end` within that length.
  bool flee = false;
  float fleeLength = 0;
};

struct NavPath {
  enum class State { Pending, Done, Failed };
  State state = State::Pending;
  /// Corner points after string pulling, start first, goal last. Editable by the requester.
  std::vector<glm::vec3> corners;
  /// The nodes crossed, start first.
  std::vector<NavNode> nodes;
  PathRequest request;
  std::string error;  ///< why it failed

  bool done() const { return state != State::Pending; }
  bool succeeded() const { return state == State::Done; }
  /// Sum of the corner-to-corner distances.
  float length() const;
};

}  // namespace engine::navigation

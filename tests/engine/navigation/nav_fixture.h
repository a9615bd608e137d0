// The obstacle course with physics and a navigation graph built from its geometry.
#pragma once

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "tests/support/obstacle_course.h"

namespace engine::navigation::testing {

// Tag masks as the game names them.
constexpr int32_t kPlayerWalkable = 2;   // tag 1
constexpr int32_t kLockedSpawner = 4;    // tag 2
constexpr int32_t kMonsterWalkable = 5;  // tags 0 and 2
constexpr int32_t kEverything = 2147483647;

struct Course : hw::test::ObstacleCourseScene {
  NavGraph* graph = nullptr;

  Course() {
    EXPECT_NE(scene, nullptr) << "the obstacle course loads";
    EXPECT_EQ(nav.graphCount(), 1) << "the scene's own graph was built";
    graph = nav.graph(0);
  }
  /// The gap's region, retagged.
  NavRegion gap(int tag) const { return NavRegion::box({0, 0, 0}, {2, 3, 1.5f}, 0, tag); }
  PathRequest request(glm::vec3 a, glm::vec3 b, int32_t mask) const {
    PathRequest r;
    r.start = a;
    r.end = b;
    r.tagMask = mask;
    r.nearestTagMask = kAnyTag;
    return r;
  }
  /// Distance from a point to the graph (0 when it lies on it).
  float offGraph(glm::vec3 p) const { return glm::distance(nav.nearest(p).point, p); }
};

/// True when the segment crosses the wall line z = 0 outside the gap (|x| < 2).
inline bool crossesWall(glm::vec3 a, glm::vec3 b) {
  if ((a.z < 0) == (b.z < 0) || a.z == b.z) return false;
  float t = a.z / (a.z - b.z);
  float x = a.x + (b.x - a.x) * t;
  return std::abs(x) >= 2.0f;
}

}  // namespace engine::navigation::testing

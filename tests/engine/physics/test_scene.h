// The obstacle-course test scene, loaded into a fresh world with physics.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/navigation/geometry_scene_file.h"
#include "engine/physics/physics_world.h"

namespace engine::physics::testing {

inline std::filesystem::path obstacleCoursePath() {
  return std::filesystem::path(HW_SOURCE_ROOT) / "content/physics/obstacle_course.json";
}

struct ObstacleCourse {
  World world;
  PhysicsWorld physics{world};
  navigation::GeometryScene scene;
  ObstacleCourse() {
    bool ok = navigation::loadGeometrySceneFile(world, obstacleCoursePath(), &scene);
    EXPECT_TRUE(ok) << "the obstacle course loads";
    physics.syncTransforms();
  }
};

inline uint32_t layerBit(const char* name) { return Layers::project().mask({name}); }

}  // namespace engine::physics::testing

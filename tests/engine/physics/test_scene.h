// The obstacle-course content scene, loaded into a fresh world with physics.
#pragma once

#include "engine/core/layers.h"
#include "tests/support/obstacle_course.h"

namespace engine::physics::testing {

using ObstacleCourse = hw::test::ObstacleCourseScene;

inline uint32_t layerBit(const char* name) { return Layers::project().mask({name}); }

}  // namespace engine::physics::testing

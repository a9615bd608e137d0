// Where the demonstration scene puts its camera and its pieces. The rendering test reads the
// same values to know which pixels show what.
#pragma once

#include <glm/glm.hpp>

namespace hw::demo {

inline constexpr glm::vec3 kCameraPosition{0, 6, -10};
inline constexpr glm::vec3 kCameraTarget{0, 1, 0};
inline constexpr float kCameraFieldOfView = 60;
inline constexpr glm::vec4 kSkyColor{0.45f, 0.62f, 0.85f, 1};
inline constexpr glm::vec3 kKnightPosition{0, 1, 0};  ///< the capsule's centre (2 high, on flat ground)
inline constexpr glm::vec4 kKnightColor{0.25f, 0.42f, 0.9f, 1};
inline constexpr glm::vec3 kFirePosition{2.6f, 0.1f, 0.5f};
inline constexpr glm::vec4 kFireColor{1.0f, 0.55f, 0.15f, 1};

}  // namespace hw::demo

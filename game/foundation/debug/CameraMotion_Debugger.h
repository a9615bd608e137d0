// CameraMotion_Debugger: no behaviour; holds SavableVec3, a 3-vector of 32-bit floats that can be
// stored field by field.
#pragma once

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace hw {

class CameraMotion_Debugger : public engine::Component {
 public:
  struct SavableVec3 {
    float x = 0, y = 0, z = 0;

    SavableVec3() = default;
    SavableVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    SavableVec3(glm::vec3 v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT: converts like the vector it stands for

    static float Magnitude(const SavableVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
    static SavableVec3 one() { return {1, 1, 1}; }
    friend SavableVec3 operator-(const SavableVec3& a, const SavableVec3& b) {
      return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend SavableVec3 operator*(const SavableVec3& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
  };
};

}  // namespace hw

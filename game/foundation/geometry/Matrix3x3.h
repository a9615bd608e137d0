// Matrix3x3: a 3 x 3 float matrix, Mrc being row r, column c. Used by the tetrahedral mesh to turn
// offsets into barycentric weights.
#pragma once

#include <glm/glm.hpp>

namespace hw {

struct Matrix3x3 {
  float M00 = 0, M01 = 0, M02 = 0;
  float M10 = 0, M11 = 0, M12 = 0;
  float M20 = 0, M21 = 0, M22 = 0;

  constexpr Matrix3x3() = default;
  /// Nine values, row by row.
  constexpr Matrix3x3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
      : M00(m00), M01(m01), M02(m02), M10(m10), M11(m11), M12(m12), M20(m20), M21(m21), M22(m22) {}
  /// Three column vectors.
  constexpr Matrix3x3(glm::vec3 c0, glm::vec3 c1, glm::vec3 c2)
      : M00(c0.x), M01(c1.x), M02(c2.x), M10(c0.y), M11(c1.y), M12(c2.y), M20(c0.z), M21(c1.z), M22(c2.z) {}

  static constexpr Matrix3x3 identity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

  /// this x m.
  Matrix3x3 Multiply(const Matrix3x3& m) const;
  /// this x vec, vec as a column; each row's sum taken left to right.
  glm::vec3 Multiply(glm::vec3 vec) const {
    return {M00 * vec.x + M01 * vec.y + M02 * vec.z, M10 * vec.x + M11 * vec.y + M12 * vec.z,
            M20 * vec.x + M21 * vec.y + M22 * vec.z};
  }
  /// The inverse (entries times 1 / det); the zero matrix when det is exactly 0 (or so small
  /// that 1 / det is not finite).
  static Matrix3x3 Inverse(const Matrix3x3& m);

  friend Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b) { return a.Multiply(b); }
  friend bool operator==(const Matrix3x3&, const Matrix3x3&) = default;
};

}  // namespace hw

/*
 * Multiplies and inverts 3 x 3 matrices in closed form, returning new values and leaving the
 * operands unchanged.
 */
#include "game/foundation/geometry/Matrix3x3.h"

#include <cmath>

namespace hw {

// Each entry is a row of this matrix times a column of m, so applying the product to a column
// vector applies m first, then this.
Matrix3x3 Matrix3x3::Multiply(const Matrix3x3& m) const {
  const Matrix3x3& a = *this;
  return {a.M00 * m.M00 + a.M01 * m.M10 + a.M02 * m.M20, a.M00 * m.M01 + a.M01 * m.M11 + a.M02 * m.M21,
          a.M00 * m.M02 + a.M01 * m.M12 + a.M02 * m.M22, a.M10 * m.M00 + a.M11 * m.M10 + a.M12 * m.M20,
          a.M10 * m.M01 + a.M11 * m.M11 + a.M12 * m.M21, a.M10 * m.M02 + a.M11 * m.M12 + a.M12 * m.M22,
          a.M20 * m.M00 + a.M21 * m.M10 + a.M22 * m.M20, a.M20 * m.M01 + a.M21 * m.M11 + a.M22 * m.M21,
          a.M20 * m.M02 + a.M21 * m.M12 + a.M22 * m.M22};
}

// Transposed cofactors divided by the determinant. For the diagonal 2, 4, 5, det is 40 and the
// first entry is 20 / 40 = 0.5.
Matrix3x3 Matrix3x3::Inverse(const Matrix3x3& m) {
  const float det = m.M00 * (m.M11 * m.M22 - m.M21 * m.M12) - m.M01 * (m.M10 * m.M22 - m.M12 * m.M20) +
                    m.M02 * (m.M10 * m.M21 - m.M11 * m.M20);
  if (det == 0.0f) return {};
  const float r = 1.0f / det;
  // A NaN det passes the equality test above and is stopped here too.
  if (!std::isfinite(r)) return {};  // det so small that 1 / det overflows: as singular
  return {
      (m.M11 * m.M22 - m.M21 * m.M12) * r, (m.M02 * m.M21 - m.M01 * m.M22) * r, (m.M01 * m.M12 - m.M02 * m.M11) * r,
      (m.M12 * m.M20 - m.M10 * m.M22) * r, (m.M00 * m.M22 - m.M02 * m.M20) * r, (m.M10 * m.M02 - m.M00 * m.M12) * r,
      (m.M10 * m.M21 - m.M11 * m.M20) * r, (m.M20 * m.M01 - m.M00 * m.M21) * r, (m.M00 * m.M11 - m.M10 * m.M01) * r};
}

}  // namespace hw

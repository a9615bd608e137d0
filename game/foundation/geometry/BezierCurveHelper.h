// BezierCurveHelper: evaluation of one cubic Bezier segment (p0 start, p1 and p2 handles, p3 end).
// Stateless. The parameter is clamped to [0, 1], so values outside give the end points (and the
// end derivatives).
#pragma once

#include <glm/glm.hpp>

namespace hw {

class BezierCurveHelper {
 public:
  BezierCurveHelper() = delete;

  /// B(t) = u^3 p0 + 3u^2 t p1 + 3u t^2 p2 + t^3 p3 with t = clamp(percent, 0, 1), u = 1 - t.
  static glm::vec3 GetPoint_alongCurve(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float percent);
  /// B'(t) with respect to the parameter (not unit length), t clamped the same way.
  static glm::vec3 GetFirstDerivative_alongCurve(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float percent);
};

}  // namespace hw

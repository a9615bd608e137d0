/*
 * Evaluates a cubic Bezier segment and its derivative straight from the polynomial weights.
 */
#include "game/foundation/geometry/BezierCurveHelper.h"

#include <algorithm>

namespace hw {

glm::vec3 BezierCurveHelper::GetPoint_alongCurve(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3,
                                                 float percent) {
  const float t = std::clamp(percent, 0.0f, 1.0f);
  const float u = 1.0f - t;
  // The four weights sum to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

glm::vec3 BezierCurveHelper::GetFirstDerivative_alongCurve(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3,
                                                           float percent) {
  const float t = std::clamp(percent, 0.0f, 1.0f);
  const float u = 1.0f - t;
  // At t = 0 only 3 (p1 - p0) remains, so a handle lying on its end point gives a zero vector
  // there.
  return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

}  // namespace hw

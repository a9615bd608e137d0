/*
 * Estimates the length of a cubic Bezier curve by halving it repeatedly and adding up an estimate
 * for each piece.
 */
#include "game/foundation/geometry/CubicCurve_forLengths.h"

namespace hw {

void CubicCurve_forLengths::SplitCurve_IntoTwoLengthCurves(const Points& p,
                                                           engine::Handle<Tarnwick_CubicSpline> mySpline,
                                                           CubicCurve_forLengths& A, CubicCurve_forLengths& B) {
  // De Casteljau subdivision at t = 0.5: s is the curve's midpoint, shared by both halves, which
  // together trace the same curve.
  const glm::vec3 q0 = (p[0] + p[1]) * 0.5f;
  const glm::vec3 q1 = (p[1] + p[2]) * 0.5f;
  const glm::vec3 q2 = (p[2] + p[3]) * 0.5f;
  const glm::vec3 r0 = (q0 + q1) * 0.5f;
  const glm::vec3 r1 = (q1 + q2) * 0.5f;
  const glm::vec3 s = (r0 + r1) * 0.5f;
  A = CubicCurve_forLengths(mySpline, Points{p[0], q0, r0, s});
  B = CubicCurve_forLengths(mySpline, Points{s, r1, q2, p[3]});
}

float CubicCurve_forLengths::Approx_CurveLength() const {
  const Points& p = _controlPoints;
  const float chord = glm::length(p[3] - p[0]);
  const float polygon = (glm::length(p[1] - p[0]) + glm::length(p[2] - p[1])) + glm::length(p[3] - p[2]);
  // The chord is never longer than the curve and the control polygon never shorter. For (0,0),
  // (0,1), (1,1), (1,0) they are 1 and 3, giving 2.
  return (chord + polygon) * 0.5f;
}

float CubicCurve_forLengths::Recursive_CurveLength(int recursive_depth) const {
  if (recursive_depth <= 0) return Approx_CurveLength();
  // The cost doubles with every level; deeper than this only burns time (callers pass 5).
  if (recursive_depth > kMaxRecursiveDepth) recursive_depth = kMaxRecursiveDepth;
  // Each level doubles the pieces, so depth 5 sums 32 estimates.
  CubicCurve_forLengths A, B;
  SplitCurve_IntoTwoLengthCurves(_controlPoints, _mySpline, A, B);
  const float a = A.Recursive_CurveLength(recursive_depth - 1);
  return a + B.Recursive_CurveLength(recursive_depth - 1);
}

}  // namespace hw

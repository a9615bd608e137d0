// CubicCurve_forLengths: one cubic Bezier piece used to estimate arc length by repeated halving.
// A piece's estimate is the mean of its chord and its control-polygon length; a curve's length is
// the sum of the estimates of its 2^depth pieces, left half before right half at every level.
// Lengths are in the units of the points (the spline's local space).
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/core/object.h"

namespace hw {

class Tarnwick_CubicSpline;

class CubicCurve_forLengths {
 public:
  using Points = std::array<glm::vec3, 4>;
  /// Depths above this are treated as this (2^20 pieces).
  static constexpr int kMaxRecursiveDepth = 20;

  CubicCurve_forLengths() = default;
  CubicCurve_forLengths(engine::Handle<Tarnwick_CubicSpline> spline, const Points& points)
      : _controlPoints(points), _mySpline(spline) {}

  /// The two halves of a curve, split at parameter 1/2 (de Casteljau). Both carry `mySpline`.
  static void SplitCurve_IntoTwoLengthCurves(const Points& curveToSplitPoints,
                                             engine::Handle<Tarnwick_CubicSpline> mySpline, CubicCurve_forLengths& A,
                                             CubicCurve_forLengths& B);

  /// (chord + control-polygon length) / 2 of this piece.
  float Approx_CurveLength() const;
  /// The piece estimate when depth <= 0; otherwise the sum of the two halves at depth - 1
  /// (depth limited to kMaxRecursiveDepth).
  float Recursive_CurveLength(int recursive_depth) const;

  glm::vec3& _p0() { return _controlPoints[0]; }
  glm::vec3& _p1() { return _controlPoints[1]; }
  glm::vec3& _p2() { return _controlPoints[2]; }
  glm::vec3& _p3() { return _controlPoints[3]; }
  const Points& controlPoints() const { return _controlPoints; }
  const engine::Handle<Tarnwick_CubicSpline>& mySpline() const { return _mySpline; }

 private:
  Points _controlPoints{};
  engine::Handle<Tarnwick_CubicSpline> _mySpline;  // carried into the halves, not used here
};

}  // namespace hw

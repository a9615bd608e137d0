// Tarnwick_CubicSpline: an ordered list of cubic Bezier curves (Tarnwick_CubicCurve components on
// child objects) sharing their joints, with one cached arc length per curve and their total.
//
// Rules:
// - Run time only queries. Lengths are authored (editing operations below, or the geometry_bake
//   tool) and stored with the content; no query recomputes one. Lengths are in local units.
// - Fractions p of the whole length map to (curve, parameter) in two ways with opposite joint
//   rules: getLerpCoeff_inCurve_alongSpline picks the later curve at a joint (coefficient 0),
//   curveIx_andPcntAlongCurve_viaPcntAlongSpline the earlier one (coefficient 1). The in-curve
//   coefficient is used directly as the Bezier parameter (no arc-length reparametrisation).
// - Point indices: control point k of curve c is 4c + k; a joint has two indices (4c + 3, 4c + 4).
//   The spline points are the joints and the two ends: curve count + 1 of them.
// - A spline without curves, or whose total cached length is 0 (or not a number), answers every
//   fraction query with its first point: curve 0, coefficient 0, share 0; the world point is then
//   curve 0's start, or the spline object's own position when there is no curve. Destroyed curves
//   (missing entries) count as length 0. No query returns NaN.
// - Editing operations (Init_afterCreated, InsertCurve, Append_Curve, DeleteCurve, StitchCurves)
//   are for the authoring tools; they create and destroy child objects through the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/foundation/geometry/Tarnwick_CubicCurve.h"

namespace hw {

class Tarnwick_CubicSpline : public engine::Component {
 public:
  // Lengths -----------------------------------------------------------------------------------
  float spline_totalCachedLength() const { return _spline_totalCachedLength; }
  /// Total = sum, in list order, of the cached lengths of the curves present.
  void updateSplineLength();
  /// For the content loader: the total baked with the content.
  void restore_spline_totalCachedLength(float total) { _spline_totalCachedLength = total; }
  /// The curves' cached lengths in order (0 for a missing entry).
  std::vector<float> getCachedLengths_ofCurves() const;

  // Counts and indices ------------------------------------------------------------------------
  int curves_count() const { return static_cast<int>(_curves.size()); }
  int allCoords_count() const { return 4 * curves_count(); }
  int coordsPerCurve() const { return 4; }
  int splinePoints_count() const { return curves_count() + 1; }
  bool isCurveLast_inSpline(int curve_ix) const { return curves_count() == curve_ix + 1; }
  /// Null without curves; the last curve beyond the end, the first for a negative index.
  Tarnwick_CubicCurve* getCurve(int curve_ix) const;
  /// The curve at index / 4, clamped to the list.
  Tarnwick_CubicCurve* getCurve_byPointIx_inSpline(int totalIndex_inSpline) const;
  static int getCurveIx_byPointIx_inSpline(int i) { return i / 4; }
  static int getPointIx_inCurve_byPointIx_inSpline(int i) { return i % 4; }
  static int getPointIx_inSpline_byPointIx_inCurve(int c, int k) { return c * 4 + k; }

  // Fractions of length -----------------------------------------------------------------------
  /// World point at fraction `percentange` of the whole length (first form).
  virtual glm::vec3 getPointWorld_alongSpline(float percentange) const;
  /// First form: p clamped to [0, 1]; at a joint the later curve with coefficient 0; p = 1 gives
  /// the last curve with 1; `curveLength_overSplineLength` is the chosen curve's share.
  void getLerpCoeff_inCurve_alongSpline(float pcnt_alongSpline, int& curveIx_inSpline, float& lerpCoeff_withinCurve,
                                        float& curveLength_overSplineLength) const;
  /// Second form: at a joint the earlier curve with coefficient 1; p <= 0 gives curve 0 with 0,
  /// p beyond the end the last curve with 1.
  void curveIx_andPcntAlongCurve_viaPcntAlongSpline(float pcnt_alongSpline, int& curve_ix,
                                                    float& pcnt_alongCurve) const;
  /// 4c (selectPrev) or 4c + 3 for the second form's curve c; with skip, the next curve's start
  /// index instead of this curve's end, held at the last index.
  int pointInSplineIX_viaPcntAlongSpline(float pcnt_alongSPline, bool selectPrev,
                                         bool skip_destinationP3_andGoToNext_p0) const;
  glm::vec3 getPointWorld_alongSpline_CurveKnown(int curve_ix, float pcnt_onCurve) const;
  /// Curve i / 4 at parameter 0 when i's low two bits are 0, else at 1.
  glm::vec3 getPointWorld_via_PointIxInSpline(int i) const;
  /// Fraction of the whole length at the start (point 0) or end (points 1..3) of a curve.
  float getPcntAlongSpline(int curve_ix, int pointOnCurve_ix, float& pcntOnCurve_0_or_1) const;
  float getPcntAlongSpline(int curve_ix, int pointOnCurve_ix) const {
    float unused = 0;
    return getPcntAlongSpline(curve_ix, pointOnCurve_ix, unused);
  }
  float pcntAlongSpline_via_PointIxInSpline(int i) const { return getPcntAlongSpline(i / 4, i % 4); }
  /// 0, the running share after each curve, then an exact 1: curve count + 2 values.
  std::vector<float> percentsAlongSpline_at_splinePoints() const;

  /// The live list (not a copy).
  virtual std::vector<engine::Handle<Tarnwick_CubicCurve>>& GetCurves_REFERENCE() { return _curves; }
  const std::vector<engine::Handle<Tarnwick_CubicCurve>>& curves() const { return _curves; }

  // Editing (authoring tools) -----------------------------------------------------------------
  /// A fresh spline of one measured curve.
  virtual void Init_afterCreated();
  /// Inserts a fresh curve at `curve_ix` (held to 0..count), re-indexes, stitches, updates the total.
  virtual void InsertCurve(int curve_ix);
  /// Appends a fresh curve; no length is computed and the total is left as it is.
  void Append_Curve();
  /// Destroys curve `curve_ix` (ignored outside the list), re-indexes and stitches the gap.
  void DeleteCurve(int curve_ix);
  /// Joins prev's end and next's start at their midpoint (handles follow); remeasures both.
  virtual void StitchCurves(int curve_prev, int curve_next);
  virtual void adjust_indexInSpline_forCurves(int start_curveIx, int changeBy);
  Tarnwick_CubicCurve::Points getFourPoints_forNewCurve(int newCurve_ix_inSpline) const;

  /// A child object "curve<ix>" with a curve of type T, initialised for index ix. The list is not changed.
  template <class T = Tarnwick_CubicCurve>
  T* CreateFreshCurve(int newCurve_ix_inSpline) {
    engine::GameObject* go = world().createObject("curve" + std::to_string(newCurve_ix_inSpline), &gameObject());
    T* curve = go->addComponent<T>();
    curve->Init(this, newCurve_ix_inSpline, getFourPoints_forNewCurve(newCurve_ix_inSpline));
    return curve;
  }

 protected:
  /// The destruction step; nothing in this class.
  void onDestroyed() override {}

  /// Cached length of entry i, 0 when missing.
  float lengthAt(int i) const;
  /// True when fraction queries must fall back to the first point.
  bool hasNoUsableLength() const;

 private:
  std::vector<engine::Handle<Tarnwick_CubicCurve>> _curves;
  float _spline_totalCachedLength = 0;
};

}  // namespace hw

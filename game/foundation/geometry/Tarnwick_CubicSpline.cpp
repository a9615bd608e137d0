/*
 * Maps a fraction of a spline's length to a curve, a Bezier parameter and a world point, and edits
 * the list of curves behind that mapping. Queries walk the list, adding up cached curve lengths,
 * and compare the sum with the cached total, so the two have to agree. Measuring happens only in
 * the editing calls; updateSplineLength must follow it, since it adds up cached values and
 * measures nothing.
 */
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"

namespace hw {

namespace {
constexpr int kLengthDepth = 5;  // every length is measured over 32 pieces

float clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // also NaN
  return v > 1.0f ? 1.0f : v;
}
}  // namespace

float Tarnwick_CubicSpline::lengthAt(int i) const {
  if (i < 0 || i >= curves_count()) return 0.0f;
  const Tarnwick_CubicCurve* c = _curves[i].get();
  return c ? c->lengthRecursive_cached() : 0.0f;
}

bool Tarnwick_CubicSpline::hasNoUsableLength() const {
  // The negated comparison also catches NaN and the isfinite test an infinite total, so code past
  // this check can divide by the total.
  return _curves.empty() || !(_spline_totalCachedLength > 0.0f) || !std::isfinite(_spline_totalCachedLength);
}

void Tarnwick_CubicSpline::updateSplineLength() {
  float total = 0.0f;
  for (const auto& h : _curves)
    if (const Tarnwick_CubicCurve* c = h.get()) total += c->lengthRecursive_cached();
  _spline_totalCachedLength = total;
}

std::vector<float> Tarnwick_CubicSpline::getCachedLengths_ofCurves() const {
  std::vector<float> out(_curves.size());
  for (int i = 0; i < curves_count(); ++i) out[i] = lengthAt(i);
  return out;
}

Tarnwick_CubicCurve* Tarnwick_CubicSpline::getCurve(int curve_ix) const {
  if (_curves.empty()) return nullptr;
  if (curve_ix >= curves_count()) return _curves.back().get();
  if (curve_ix < 0) return _curves.front().get();
  return _curves[curve_ix].get();
}

Tarnwick_CubicCurve* Tarnwick_CubicSpline::getCurve_byPointIx_inSpline(int totalIndex_inSpline) const {
  if (_curves.empty()) return nullptr;
  const int c = std::clamp(totalIndex_inSpline / 4, 0, curves_count() - 1);
  return _curves[c].get();
}

void Tarnwick_CubicSpline::getLerpCoeff_inCurve_alongSpline(float pcnt_alongSpline, int& curveIx_inSpline,
                                                            float& lerpCoeff_withinCurve,
                                                            float& curveLength_overSplineLength) const {
  if (hasNoUsableLength()) {
    curveIx_inSpline = 0;
    lerpCoeff_withinCurve = 0.0f;
    curveLength_overSplineLength = 0.0f;
    return;
  }
  const float p = clamp01(pcnt_alongSpline);
  const float total = _spline_totalCachedLength;
  const float target = p * total;
  float b = 0.0f;
  int ix = -1;
  for (int i = 0; i < curves_count(); ++i) {
    ix = i;
    const float c = b + lengthAt(i);
    // Strictly greater, so a target exactly on a joint moves on to the next curve. Lengths 1 and 3
    // with p = 0.25 give target 1: curve 0 ends at 1 and is passed, curve 1 ends at 4 and is taken
    // with coefficient 0 and share 0.75.
    if (c > target) break;
    b = c;
  }
  const float len = lengthAt(ix);
  curveIx_inSpline = ix;
  curveLength_overSplineLength = len / total;
  // When the total matches the sum, p = 1 passes every curve and leaves b equal to the target; the
  // formula below would then give 0, the last curve's start.
  if (p == 1.0f) {
    lerpCoeff_withinCurve = 1.0f;
  } else if (len > 0.0f) {
    // Clamped: only a total larger than the sum of the lengths (stale content) leaves [0, 1].
    lerpCoeff_withinCurve = clamp01((target - b) / len);
  } else {
    lerpCoeff_withinCurve = 0.0f;
  }
}

void Tarnwick_CubicSpline::curveIx_andPcntAlongCurve_viaPcntAlongSpline(float pcnt_alongSpline, int& curve_ix,
                                                                        float& pcnt_alongCurve) const {
  // NaN is turned away here: it fails each comparison below, and std::clamp would pass it through
  // as the result.
  if (hasNoUsableLength() || std::isnan(pcnt_alongSpline)) {
    curve_ix = 0;
    pcnt_alongCurve = 0.0f;
    return;
  }
  const float p = pcnt_alongSpline;
  curve_ix = -1;
  pcnt_alongCurve = -1.0f;
  const float inv = 1.0f / _spline_totalCachedLength;
  float b = 0.0f;
  for (int i = 0; i < curves_count(); ++i) {
    curve_ix = i;
    const float share = inv * lengthAt(i);
    const float d = b + share;
    // Strictly less, so a fraction on a joint stays with the earlier curve. Lengths 1 and 3 with p
    // = 0.25 give d = 0.25 for curve 0, which is taken with (0.25 - 0) / 0.25 = 1.
    if (d < p) {
      b = d;
      continue;
    }
    // A zero-length curve can only be chosen when p <= b: its start.
    pcnt_alongCurve = share > 0.0f ? std::clamp((p - b) / share, 0.0f, 1.0f) : 0.0f;
    return;
  }
  pcnt_alongCurve = 1.0f;
}

int Tarnwick_CubicSpline::pointInSplineIX_viaPcntAlongSpline(float pcnt_alongSPline, bool selectPrev,
                                                             bool skip_destinationP3_andGoToNext_p0) const {
  int c = 0;
  float unused = 0.0f;
  curveIx_andPcntAlongCurve_viaPcntAlongSpline(pcnt_alongSPline, c, unused);
  const int a = selectPrev ? 4 * c : 4 * c + 3;
  if (!skip_destinationP3_andGoToNext_p0) return a;
  // With two curves, the end of curve 0 (3) becomes 4, while the end of curve 1 (7) would become 8
  // and is held at 7. Without curves the upper limit is -1, and the outer max gives 0.
  return std::max(0, std::min(a + (selectPrev ? 0 : 1), 4 * curves_count() - 1));
}

glm::vec3 Tarnwick_CubicSpline::getPointWorld_alongSpline_CurveKnown(int curve_ix, float pcnt_onCurve) const {
  const Tarnwick_CubicCurve* c = getCurve(curve_ix);
  if (!c) return transform().position();
  return c->GetWorldPoint_alongCurve(pcnt_onCurve);
}

glm::vec3 Tarnwick_CubicSpline::getPointWorld_alongSpline(float percentange) const {
  int ix = 0;
  float coeff = 0.0f, share = 0.0f;
  getLerpCoeff_inCurve_alongSpline(percentange, ix, coeff, share);
  return getPointWorld_alongSpline_CurveKnown(ix, coeff);
}

glm::vec3 Tarnwick_CubicSpline::getPointWorld_via_PointIxInSpline(int i) const {
  return getPointWorld_alongSpline_CurveKnown(i / 4, (i & 3) == 0 ? 0.0f : 1.0f);
}

float Tarnwick_CubicSpline::getPcntAlongSpline(int curve_ix, int pointOnCurve_ix, float& pcntOnCurve_0_or_1) const {
  pcntOnCurve_0_or_1 = pointOnCurve_ix != 0 ? 1.0f : 0.0f;
  const Tarnwick_CubicCurve* curve = getCurve(curve_ix);
  if (!curve || hasNoUsableLength()) return 0.0f;
  float sum = 0.0f;
  for (int i = 0; i < curves_count(); ++i) {
    // getCurve clamps the index, so the walk looks for the curve itself: an index past the end
    // stops at the last curve.
    if (_curves[i].get() == curve) break;
    sum += lengthAt(i);
  }
  if (pointOnCurve_ix != 0) sum += curve->lengthRecursive_cached();
  return sum / _spline_totalCachedLength;
}

std::vector<float> Tarnwick_CubicSpline::percentsAlongSpline_at_splinePoints() const {
  const float inv = hasNoUsableLength() ? 0.0f : 1.0f / _spline_totalCachedLength;
  std::vector<float> out;
  out.reserve(_curves.size() + 2);
  out.push_back(0.0f);
  float running = 0.0f;
  for (int i = 0; i < curves_count(); ++i) {
    running += inv * lengthAt(i);
    out.push_back(running);
  }
  // Lengths 1 and 3 give 0, 0.25, 1 and this closing 1, which is exact even where rounding leaves
  // the running sum slightly off.
  out.push_back(1.0f);
  return out;
}

// Editing ------------------------------------------------------------------------------------

Tarnwick_CubicCurve::Points Tarnwick_CubicSpline::getFourPoints_forNewCurve(int ix) const {
  const glm::vec3 o1(1, 0, -1), o2(2, 0, -2), o3(3, 0, -3), o4(4, 0, -4);
  // A curve that follows another starts at that one's end point; one placed at index 0 ends at the
  // present first curve's start. A missing neighbour leads to the fixed points at the bottom.
  if (ix > 0 && ix - 1 < curves_count()) {
    if (const Tarnwick_CubicCurve* e = _curves[ix - 1].get()) {
      const glm::vec3 a = e->controlPoints()[3];
      return {a, a + o2, a + o3, a + o4};
    }
  } else if (ix == 0 && !_curves.empty()) {
    if (const Tarnwick_CubicCurve* n = _curves[0].get()) {
      const glm::vec3 a = n->controlPoints()[0];
      return {a + o1, a + o2, a + o3, a};
    }
  }
  return {o1, o2, o3, o4};
}

void Tarnwick_CubicSpline::Init_afterCreated() {
  _curves = {};
  Tarnwick_CubicCurve* c = CreateFreshCurve(0);
  c->Recursive_CurveLength(kLengthDepth);
  _curves.emplace_back(c);
  updateSplineLength();
}

void Tarnwick_CubicSpline::Append_Curve() { _curves.emplace_back(CreateFreshCurve(curves_count())); }

void Tarnwick_CubicSpline::InsertCurve(int curve_ix) {
  const int ix = std::clamp(curve_ix, 0, curves_count());
  if (!_curves.empty() && ix < curves_count()) {
    // Created before the insert, so getFourPoints_forNewCurve still sees the old list, where entry
    // ix - 1 is the previous curve and entry 0 the one being pushed back.
    Tarnwick_CubicCurve* c = CreateFreshCurve(ix);
    _curves.insert(_curves.begin() + ix, engine::Handle<Tarnwick_CubicCurve>(c));
  } else {
    Append_Curve();
  }
  adjust_indexInSpline_forCurves(ix + 1, +1);
  if (ix - 1 >= 0) StitchCurves(ix - 1, ix);
  if (curves_count() - 1 >= ix + 1) StitchCurves(ix, ix + 1);
  updateSplineLength();
}

void Tarnwick_CubicSpline::adjust_indexInSpline_forCurves(int start_curveIx, int changeBy) {
  for (int i = std::max(0, start_curveIx); i < curves_count(); ++i)
    if (Tarnwick_CubicCurve* c = _curves[i].get()) c->setThisCurve_ix_inSpline(c->thisCurve_ix_inSpline() + changeBy);
}

void Tarnwick_CubicSpline::DeleteCurve(int ix) {
  if (ix < 0 || ix > curves_count() - 1) return;
  if (Tarnwick_CubicCurve* c = _curves[ix].get()) world().destroy(&c->gameObject());
  _curves.erase(_curves.begin() + ix);
  // After the erase, position ix holds the old follower. Deleting curve 1 of four turns 2 and 3
  // into 1 and 2, then joins 0 with the new 1; deleting the first or last leaves no gap to stitch.
  adjust_indexInSpline_forCurves(ix, -1);
  if (ix - 1 >= 0 && ix < curves_count()) StitchCurves(ix - 1, ix);
  updateSplineLength();
}

void Tarnwick_CubicSpline::StitchCurves(int curve_prev, int curve_next) {
  if (curve_prev < 0 || curve_next < 0 || curve_prev >= curves_count() || curve_next >= curves_count()) return;
  Tarnwick_CubicCurve* prev = _curves[curve_prev].get();
  Tarnwick_CubicCurve* next = _curves[curve_next].get();
  if (!prev || !next) return;
  // Ends at x = 0 and x = 2 meet at x = 1. Both curves are measured again after the move, but the
  // total is left to the caller.
  const glm::vec3 m = (prev->GetControlPoint_worldPos(3) + next->GetControlPoint_worldPos(0)) * 0.5f;
  prev->SetPoint_inWorldPos(3, m, true, false);
  next->SetPoint_inWorldPos(0, m, true, false);
  prev->Recursive_CurveLength(kLengthDepth);
  next->Recursive_CurveLength(kLengthDepth);
}

}  // namespace hw

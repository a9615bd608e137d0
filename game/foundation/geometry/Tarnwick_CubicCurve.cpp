/*
 * Edits and samples one cubic Bezier curve and keeps it joined to its neighbours in the spline.
 * Points are stored in spline-local space, while edits and queries work in world space, so they
 * convert through the spline's matrix on the way in or out. SetPoint_inWorldPos is the step
 * through which the world-space edits write; the wrappers around it decide which handle or
 * neighbouring curve moves along. Neighbours are looked up in the spline by this curve's stored
 * index, which must therefore match its place there.
 */
#include "game/foundation/geometry/Tarnwick_CubicCurve.h"

#include <algorithm>
#include <charconv>

#include "engine/core/transform.h"
#include "game/foundation/geometry/BezierCurveHelper.h"
#include "game/foundation/geometry/CubicCurve_forLengths.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"

namespace hw {

std::string Tarnwick_floatText(float value) {
  if (value == 0.0f) return "0";  // also for -0
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same float. It
  // reports an error if the fixed form does not fit the buffer, and the next line then takes the
  // shorter of fixed and scientific form.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (res.ec != std::errc()) res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

Tarnwick_CubicSpline* Tarnwick_CubicCurve::mySpline() const { return _mySpline.get(); }

void Tarnwick_CubicCurve::Init(Tarnwick_CubicSpline* mySpline, int32_t thisCurve_ix_inSpline,
                               const Points& four_controlPoints_localSpace) {
  _mySpline = mySpline;
  _thisCurve_ix_inSpline = thisCurve_ix_inSpline;
  _controlPoints = four_controlPoints_localSpace;
  _curveTangentMode = CurveTangentMode::MirrorTangent_ofPrevCurve;
  // The length stays 0 until Recursive_CurveLength or restore_lengthRecursive_cached sets it.
  _lengthRecursive_cached = 0;
}

// The text begins with a separator: a first point (1, 2.5, 0) gives |_controlPoints[0]|1|2.5|0.
std::string Tarnwick_CubicCurve::save_asText() const {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    s += "|_controlPoints[" + std::to_string(i) + "]|";
    s += Tarnwick_floatText(_controlPoints[i].x) + "|" + Tarnwick_floatText(_controlPoints[i].y) + "|" +
         Tarnwick_floatText(_controlPoints[i].z);
  }
  s += "|_curveTangentMode|" + std::to_string(static_cast<int32_t>(_curveTangentMode));
  s += "|_thisCurve_ix_inSpline|" + std::to_string(_thisCurve_ix_inSpline);
  s += "|_lengthRecursive_cached|" + Tarnwick_floatText(_lengthRecursive_cached);
  return s;
}

// Both halves get depth - 1, and their sum replaces the cached value. Moving control points does
// not touch that value, so call this again after an edit that should change the stored length.
float Tarnwick_CubicCurve::Recursive_CurveLength(int recursive_depth) {
  CubicCurve_forLengths A, B;
  CubicCurve_forLengths::SplitCurve_IntoTwoLengthCurves(_controlPoints, _mySpline, A, B);
  const float a = A.Recursive_CurveLength(recursive_depth - 1);
  _lengthRecursive_cached = a + B.Recursive_CurveLength(recursive_depth - 1);
  return _lengthRecursive_cached;
}

glm::mat4 Tarnwick_CubicCurve::splineLocalToWorld() const {
  if (const Tarnwick_CubicSpline* s = _mySpline.get()) return s->transform().localToWorldMatrix();
  return glm::mat4(1.0f);
}

glm::vec3 Tarnwick_CubicCurve::GetControlPoint_worldPos(int point_ix) const {
  // Reading clamps a bad index, whereas SetPoint_inWorldPos ignores it.
  const int k = std::clamp(point_ix, 0, 3);
  return glm::vec3(splineLocalToWorld() * glm::vec4(_controlPoints[k], 1.0f));
}

glm::vec3 Tarnwick_CubicCurve::GetWorldPoint_alongCurve(float percentage) const {
  const Points& p = _controlPoints;
  const glm::vec3 local = BezierCurveHelper::GetPoint_alongCurve(p[0], p[1], p[2], p[3], percentage);
  return glm::vec3(splineLocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Tarnwick_CubicCurve::GetWorldVelocity_alongCurve(float percentage) const {
  const Points& p = _controlPoints;
  const glm::vec3 d = BezierCurveHelper::GetFirstDerivative_alongCurve(p[0], p[1], p[2], p[3], percentage);
  if (const Tarnwick_CubicSpline* s = _mySpline.get()) return s->transform().rotation() * d;
  return d;
}

void Tarnwick_CubicCurve::SetPoint_inWorldPos(int point_ix, glm::vec3 wantedWorldPos,
                                              bool move_aNearbyTangent_ifEndPoint, bool considerCurvetangentMode) {
  if (point_ix < 0 || point_ix > 3) return;
  // The handle must move before the end point is written, because the shift is measured from the
  // point's old position. Moving point 0 from (0, 0, 0) to (0, 2, 0) carries handle 1 from (1, 0,
  // 0) to (1, 2, 0).
  if (point_ix == 0 && move_aNearbyTangent_ifEndPoint) {
    shiftOtherPoint_bySameAmount(wantedWorldPos, 0, 1);
  } else if (point_ix == 3 && move_aNearbyTangent_ifEndPoint) {
    shiftOtherPoint_bySameAmount(wantedWorldPos, 3, 2);
  } else if (considerCurvetangentMode && _curveTangentMode == CurveTangentMode::MirrorTangent_ofPrevCurve) {
    try_mirrorTangent_inNeighborCurve(point_ix, wantedWorldPos);
  }
  // The spline's matrix must be invertible, so its scale may not be zero on any axis.
  const glm::mat4 toLocal = glm::inverse(splineLocalToWorld());
  _controlPoints[point_ix] = glm::vec3(toLocal * glm::vec4(wantedWorldPos, 1.0f));
}

void Tarnwick_CubicCurve::shiftOtherPoint_bySameAmount(glm::vec3 wantedWorldPos, int point_ix, int otherPoint) {
  const glm::vec3 displacement = wantedWorldPos - GetControlPoint_worldPos(point_ix);
  // Both flags are false so that the handle moves alone, without mirroring into the neighbour.
  SetPoint_inWorldPos(otherPoint, GetControlPoint_worldPos(otherPoint) + displacement, false, false);
}

void Tarnwick_CubicCurve::try_mirrorTangent_inNeighborCurve(int ourTangentPoint_ix,
                                                            glm::vec3 ourTangent_wantedWorldPos) {
  Tarnwick_CubicSpline* spline = _mySpline.get();
  if (!spline) return;
  if (ourTangentPoint_ix == 2) {
    if (spline->isCurveLast_inSpline(_thisCurve_ix_inSpline)) return;
    Tarnwick_CubicCurve* next = spline->getCurve(_thisCurve_ix_inSpline + 1);
    // A joint is ruled by the curve that starts there, so handle 2 asks the next curve's mode,
    // while handle 1 below asks its own.
    if (!next || next == this || next->_curveTangentMode != CurveTangentMode::MirrorTangent_ofPrevCurve) return;
    const glm::vec3 a = GetControlPoint_worldPos(3);
    // Reflects the wanted position through the joint: with the joint at (5, 0, 0), a handle going
    // to (4, 1, 0) puts the other at (6, -1, 0). The wanted position is passed in because our own
    // handle is not yet stored. The false flags keep the neighbour from mirroring back.
    next->SetPoint_inWorldPos(1, 2.0f * a - ourTangent_wantedWorldPos, false, false);
  } else if (ourTangentPoint_ix == 1) {
    if (_thisCurve_ix_inSpline <= 0 || _curveTangentMode != CurveTangentMode::MirrorTangent_ofPrevCurve) return;
    Tarnwick_CubicCurve* prev = spline->getCurve(_thisCurve_ix_inSpline - 1);
    if (!prev || prev == this) return;
    const glm::vec3 a = GetControlPoint_worldPos(0);
    prev->SetPoint_inWorldPos(2, 2.0f * a - ourTangent_wantedWorldPos, false, false);
  }
}

// Handles need nothing extra here, since SetPoint_inWorldPos already mirrors them. For an end
// point, our point 3 pairs with the next curve's point 0, and our point 0 with the previous
// curve's point 3.
void Tarnwick_CubicCurve::SetPoint_worldPos_andNeighborCurve(int point_ix, glm::vec3 worldPos,
                                                             bool moveTangent_ifEndPoint) {
  SetPoint_inWorldPos(point_ix, worldPos, moveTangent_ifEndPoint, true);
  Tarnwick_CubicSpline* spline = _mySpline.get();
  if (!spline) return;
  if (point_ix == 3 && !spline->isCurveLast_inSpline(_thisCurve_ix_inSpline)) {
    setNeighborCurve_Endpoint(_thisCurve_ix_inSpline + 1, 0, worldPos, moveTangent_ifEndPoint);
  } else if (point_ix == 0 && _thisCurve_ix_inSpline > 0) {
    setNeighborCurve_Endpoint(_thisCurve_ix_inSpline - 1, 3, worldPos, moveTangent_ifEndPoint);
  }
}

void Tarnwick_CubicCurve::setNeighborCurve_Endpoint(int neighborCurveIx_inSpline, int neighborCurve_pointIx,
                                                    glm::vec3 worldPos, bool moveTangent_ifEndPoint) {
  Tarnwick_CubicSpline* spline = _mySpline.get();
  if (!spline) return;
  Tarnwick_CubicCurve* c = spline->getCurve(neighborCurveIx_inSpline);
  if (!c || c == this) return;
  // This calls the single-curve setter, so the change stops at this neighbour. If the joined
  // points coincided before, both handles shift by the same amount and a mirrored pair stays
  // mirrored.
  c->SetPoint_inWorldPos(neighborCurve_pointIx, worldPos, moveTangent_ifEndPoint, true);
}

}  // namespace hw

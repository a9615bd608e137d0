// Tarnwick_CubicCurve: one cubic Bezier curve of a Tarnwick_CubicSpline, a component on its own
// child object of the spline's object. Its four control points are in the spline object's local
// space; world positions go through the spline object's transform.
//
// Rules: the curve belongs to one spline (`_mySpline`) and keeps its position in the spline's list
// (`_thisCurve_ix_inSpline`), maintained by the spline's editing operations. The cached length is
// computed only by `Recursive_CurveLength` (authoring time) or restored from content; the game's
// per-frame queries never recompute it. Without a live spline the curve behaves as if the spline
// object sat at the world origin (local = world).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class Tarnwick_CubicSpline;

/// Rule of the joint at a curve's start point.
enum class CurveTangentMode : int32_t {
  MirrorTangent_ofPrevCurve = 0,  ///< the handles on both sides of the joint mirror each other
  Split = 1,                      ///< the two handles are independent
};

class Tarnwick_CubicCurve : public engine::Component {
 public:
  using Points = std::array<glm::vec3, 4>;

  // Authoring ---------------------------------------------------------------------------------
  /// Stores the spline, the index and the points; mode MirrorTangent_ofPrevCurve, length 0.
  virtual void Init(Tarnwick_CubicSpline* mySpline, int32_t thisCurve_ix_inSpline,
                    const Points& four_controlPoints_localSpace);
  /// One line: each local point, the mode, the index and the cached length, "|"-separated.
  virtual std::string save_asText() const;

  /// Arc length by halving (the curve is halved once whatever the depth, then each half is
  /// measured at depth - 1); stores and returns it. Authoring passes 5 (32 pieces).
  float Recursive_CurveLength(int recursive_depth);

  /// Moves point `point_ix` (0..3) to a world position. With `move_aNearbyTangent_ifEndPoint` an
  /// end point takes its handle along; otherwise, with `considerCurvetangentMode` and this curve's
  /// mode MirrorTangent_ofPrevCurve, moving a handle mirrors the neighbour's handle. Other indices
  /// are ignored.
  void SetPoint_inWorldPos(int point_ix, glm::vec3 wantedWorldPos, bool move_aNearbyTangent_ifEndPoint,
                           bool considerCurvetangentMode);
  /// As SetPoint_inWorldPos (mode considered); an end point also moves the neighbour curve's
  /// matching end point, so a joint moves as one point.
  void SetPoint_worldPos_andNeighborCurve(int point_ix, glm::vec3 worldPos, bool moveTangent_ifEndPoint);
  void setNeighborCurve_Endpoint(int neighborCurveIx_inSpline, int neighborCurve_pointIx, glm::vec3 worldPos,
                                 bool moveTangent_ifEndPoint);
  /// Moves `otherPoint` by the world displacement that `point_ix` is about to make.
  void shiftOtherPoint_bySameAmount(glm::vec3 wantedWorldPos, int point_ix, int otherPoint);
  /// Handle 2 mirrors into the next curve's handle 1 (when that curve mirrors), handle 1 into the
  /// previous curve's handle 2 (when this curve mirrors); end points do nothing.
  void try_mirrorTangent_inNeighborCurve(int ourTangentPoint_ix, glm::vec3 ourTangent_wantedWorldPos);

  // Queries -----------------------------------------------------------------------------------
  /// Control point mapped by the spline object's full local-to-world transform. Index clamped to 0..3.
  glm::vec3 GetControlPoint_worldPos(int point_ix) const;
  /// Bezier point at `percentage` (clamped to [0, 1]) in world space.
  glm::vec3 GetWorldPoint_alongCurve(float percentage) const;
  /// Bezier derivative turned by the spline object's world rotation only.
  glm::vec3 GetWorldVelocity_alongCurve(float percentage) const;
  /// k + 4 x this curve's index.
  int controlPoint_totalIx_inSpline(int k) const { return k + 4 * _thisCurve_ix_inSpline; }

  const Points& controlPoints() const { return _controlPoints; }
  glm::vec3& _p0() { return _controlPoints[0]; }
  glm::vec3& _p1() { return _controlPoints[1]; }
  glm::vec3& _p2() { return _controlPoints[2]; }
  glm::vec3& _p3() { return _controlPoints[3]; }
  CurveTangentMode curveTangentMode() const { return _curveTangentMode; }
  void setCurveTangentMode(CurveTangentMode mode) { _curveTangentMode = mode; }
  Tarnwick_CubicSpline* mySpline() const;
  int32_t thisCurve_ix_inSpline() const { return _thisCurve_ix_inSpline; }
  void setThisCurve_ix_inSpline(int32_t ix) { _thisCurve_ix_inSpline = ix; }
  float lengthRecursive_cached() const { return _lengthRecursive_cached; }
  /// For the content loader: the length baked with the content (never recomputed at run time).
  void restore_lengthRecursive_cached(float length) { _lengthRecursive_cached = length; }

 private:
  glm::mat4 splineLocalToWorld() const;

  Points _controlPoints{};
  CurveTangentMode _curveTangentMode = CurveTangentMode::MirrorTangent_ofPrevCurve;
  engine::Handle<Tarnwick_CubicSpline> _mySpline;
  int32_t _thisCurve_ix_inSpline = 0;
  float _lengthRecursive_cached = 0;
};

/// Plain decimal text of a float as the curve's text dump writes it ("1", "-1", "2.5", "0").
std::string Tarnwick_floatText(float value);

}  // namespace hw

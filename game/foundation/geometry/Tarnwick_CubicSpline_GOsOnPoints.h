// Tarnwick_CubicSpline_GOsOnPoints: a spline that keeps one marker object on every spline point
// (each curve's start, and the last curve's end). Designers turn the markers; at run time the
// monsters' spawner links read the rotations of the two markers bounding the current curve.
//
// Rules: markers are children of their curve's object, named "curve <i> point-gameObject" (start)
// and "curve <i> point-gameObject final" (end, kept only on the last curve). The map from curves to
// markers keeps insertion order. Two switches, both off by default, let the per-frame step (run
// from Core's usual group) follow changes of the curve list and move the markers onto their
// points. The engine's save and load of the map are modelled by OnBeforeSerialize and
// OnAfterDeserialize, which the content loader calls around saving and after loading.
//
// Content form (a scene file): "_splineFile" names a geometry file (content/geometry/<name>.spline.json)
// whose curves are built as children when the component is created; the markers are then made,
// placed on their points and turned by "_markerRotations" (Euler degrees, one per spline point in
// order: each curve's start, then the end; missing entries stay unturned). A file that cannot be
// read leaves the spline without curves (logged), and a spline without curves has no markers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"

namespace hw {

/// The markers of one curve.
class GameObjects_ofCurve {
 public:
  GameObjects_ofCurve() = default;
  /// Makes sure the start marker exists, and the end marker when the curve is its spline's last.
  GameObjects_ofCurve(Tarnwick_CubicCurve& my_curve, engine::Transform& parentCurve_transf);

  void ensure_P0_GO_isPresent(Tarnwick_CubicCurve& my_curve, engine::GameObject& parentCurveGO);
  void ensure_P3_GO_isPresent(Tarnwick_CubicCurve& my_curve, engine::GameObject& parentCurveGO);
  void destroyGameObjects();
  void destroy_p3GameObject_ifPresent();
  /// Destroys a present object; an absent (none or destroyed) one is ignored.
  static void tryDestroyGO_inEditorOrRuntime(const engine::Handle<engine::GameObject>& go_toDestroy);
  /// Start marker onto the curve's start point, end marker (when present) onto its end point.
  void updated_GO_positions(const Tarnwick_CubicCurve& myCurve) const;

  engine::Handle<engine::GameObject> _p0_GO;
  engine::Handle<engine::GameObject> _p3_GO;  ///< only while the curve is the last one
};

class Tarnwick_CubicSpline_GOsOnPoints : public Tarnwick_CubicSpline {
 public:
  using Entry = std::pair<engine::Handle<Tarnwick_CubicCurve>, GameObjects_ofCurve>;

  /// The start marker of curve `curveIx` below 0.5, else the end marker of the last curve or the
  /// next curve's start marker. Null for a curve without an entry.
  engine::GameObject* gameObject_fromCurveIx(int curveIx, float pcnt_inCurve) const;

  /// The per-frame step (registered with Core while the component lives).
  void OnUpdate();
  void rmv_entries_ifCurvesNonExistent();
  void add_entries_ifNewCurves();
  void check_entries_correct_P0_P3();
  void position_GOs();

  /// Before the component's data is saved: _keys and _values from the map, in its order.
  virtual void OnBeforeSerialize();
  /// After it has been loaded: the map rebuilt from _keys and _values (parallel lists).
  virtual void OnAfterDeserialize();

  /// The entry of a curve, or null.
  const GameObjects_ofCurve* entryOf(const Tarnwick_CubicCurve* curve) const;
  const std::vector<Entry>& gameObjects_onPoints() const { return _gameObjects_onPoints; }

  // Content form ------------------------------------------------------------------------------
  std::string _splineFile;
  std::vector<glm::quat> _markerRotations;
  /// Builds the curves from _splineFile (when set), then the markers with their places and turns.
  void buildFromContent();
  void describeFields(engine::FieldVisitor& v) override;

  bool _position_GameObjects_atRuntime = false;
  bool _add_rmv_GameObjects_atRuntime = false;
  std::vector<engine::Handle<Tarnwick_CubicCurve>> _keys;
  std::vector<GameObjects_ofCurve> _values;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  std::vector<Entry> _gameObjects_onPoints;
};

}  // namespace hw

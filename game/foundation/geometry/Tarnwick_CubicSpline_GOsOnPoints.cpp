/*
 * Keeps a list of entries that pair a curve with its marker objects, and brings it into line with
 * the spline's curve list. Building from content loads the curves, adds entries, settles which
 * curve has the end marker, places the markers and lastly turns them. The per-frame step repeats
 * the adding, settling and placing as its switches allow, and drops entries whose curve is gone.
 * Lookups go by curve pointer, not by position in the entry list.
 */
#include "game/foundation/geometry/Tarnwick_CubicSpline_GOsOnPoints.h"

#include <string>

#include "engine/core/content_paths.h"
#include "engine/core/world.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {
std::string markerName(const Tarnwick_CubicCurve& c, bool final) {
  // Curve 2 gives "curve 2 point-gameObject", with " final" added for its end marker. The index is
  // read when the marker is made; the ensure calls leave the name of a marker already present as
  // it is.
  return "curve " + std::to_string(c.thisCurve_ix_inSpline()) + " point-gameObject" + (final ? " final" : "");
}
}  // namespace

// GameObjects_ofCurve ------------------------------------------------------------------------

GameObjects_ofCurve::GameObjects_ofCurve(Tarnwick_CubicCurve& my_curve, engine::Transform& parentCurve_transf) {
  ensure_P0_GO_isPresent(my_curve, parentCurve_transf.gameObject());
  const Tarnwick_CubicSpline* spline = my_curve.mySpline();
  if (spline && spline->isCurveLast_inSpline(my_curve.thisCurve_ix_inSpline()))
    ensure_P3_GO_isPresent(my_curve, parentCurve_transf.gameObject());
}

void GameObjects_ofCurve::ensure_P0_GO_isPresent(Tarnwick_CubicCurve& my_curve, engine::GameObject& parentCurveGO) {
  if (_p0_GO) return;
  _p0_GO = my_curve.world().createObject(markerName(my_curve, false), &parentCurveGO);
}

void GameObjects_ofCurve::ensure_P3_GO_isPresent(Tarnwick_CubicCurve& my_curve, engine::GameObject& parentCurveGO) {
  if (_p3_GO) return;
  _p3_GO = my_curve.world().createObject(markerName(my_curve, true), &parentCurveGO);
}

void GameObjects_ofCurve::tryDestroyGO_inEditorOrRuntime(const engine::Handle<engine::GameObject>& go_toDestroy) {
  if (engine::GameObject* go = go_toDestroy.get()) go->world().destroy(go);
}

void GameObjects_ofCurve::destroyGameObjects() {
  tryDestroyGO_inEditorOrRuntime(_p0_GO);
  tryDestroyGO_inEditorOrRuntime(_p3_GO);
}

void GameObjects_ofCurve::destroy_p3GameObject_ifPresent() { tryDestroyGO_inEditorOrRuntime(_p3_GO); }

void GameObjects_ofCurve::updated_GO_positions(const Tarnwick_CubicCurve& myCurve) const {
  const Tarnwick_CubicSpline* spline = myCurve.mySpline();
  if (!spline) return;
  // Places are looked up by the curve's stored index, so re-indexing has to be done before the
  // markers are placed.
  const int ix = myCurve.thisCurve_ix_inSpline();
  if (engine::GameObject* p0 = _p0_GO.get())
    p0->transform().setPosition(spline->getPointWorld_alongSpline_CurveKnown(ix, 0));
  if (engine::GameObject* p3 = _p3_GO.get())
    p3->transform().setPosition(spline->getPointWorld_alongSpline_CurveKnown(ix, 1));
}

// Tarnwick_CubicSpline_GOsOnPoints -----------------------------------------------------------

void Tarnwick_CubicSpline_GOsOnPoints::onCreated() {
  // Registered whether or not there is a spline file; onDestroyed withdraws it with a Callback0
  // built from the same object and method.
  Core::registerForUpdate(Callback0(this, &Tarnwick_CubicSpline_GOsOnPoints::OnUpdate));
  if (!_splineFile.empty()) buildFromContent();
}

void Tarnwick_CubicSpline_GOsOnPoints::describeFields(engine::FieldVisitor& v) {
  Tarnwick_CubicSpline::describeFields(v);
  engine::field(v, "_splineFile", _splineFile);
  engine::field(v, "_markerRotations", _markerRotations);
  engine::field(v, "_position_GameObjects_atRuntime", _position_GameObjects_atRuntime);
  engine::field(v, "_add_rmv_GameObjects_atRuntime", _add_rmv_GameObjects_atRuntime);
}

void Tarnwick_CubicSpline_GOsOnPoints::buildFromContent() {
  if (!_splineFile.empty())
    geometry_content::loadSplineInto(*this, engine::contentPath("geometry/" + _splineFile + ".spline.json"));
  add_entries_ifNewCurves();
  check_entries_correct_P0_P3();
  position_GOs();
  // Spline point i: curve i's start marker; the last point is the last curve's end marker.
  for (size_t i = 0; i < _markerRotations.size(); ++i) {
    // With three curves, rotations 0 to 2 turn the start markers, rotation 3 the end marker of
    // curve 2, and later ones find no marker. Without curves, rotation 0 asks for curve -1, which
    // has no entry, so nothing is turned.
    const int curve = static_cast<int>(i);
    engine::GameObject* marker = curve < curves_count() ? gameObject_fromCurveIx(curve, 0)
                                 : curve == curves_count() ? gameObject_fromCurveIx(curve - 1, 1)
                                                           : nullptr;
    if (marker) marker->transform().setRotation(_markerRotations[i]);
  }
}

void Tarnwick_CubicSpline_GOsOnPoints::onDestroyed() {
  Core::unregisterForUpdate(Callback0(this, &Tarnwick_CubicSpline_GOsOnPoints::OnUpdate));
}

const GameObjects_ofCurve* Tarnwick_CubicSpline_GOsOnPoints::entryOf(const Tarnwick_CubicCurve* curve) const {
  // A destroyed curve's handle yields null too, so without this check a null argument would match
  // a dead entry.
  if (!curve) return nullptr;
  for (const Entry& e : _gameObjects_onPoints)
    if (e.first.get() == curve) return &e.second;
  return nullptr;
}

engine::GameObject* Tarnwick_CubicSpline_GOsOnPoints::gameObject_fromCurveIx(int curveIx, float pcnt_inCurve) const {
  const Tarnwick_CubicCurve* c = getCurve(curveIx);
  if (pcnt_inCurve < 0.5f) {
    const GameObjects_ofCurve* e = entryOf(c);
    return e ? e->_p0_GO.get() : nullptr;
  }
  // Of three curves, curve 1 at 0.7 gives the start marker of curve 2, because neighbours share
  // the marker at their joint; curve 2 at 0.7 gives its own end marker.
  if (isCurveLast_inSpline(curveIx)) {
    const GameObjects_ofCurve* e = entryOf(c);
    return e ? e->_p3_GO.get() : nullptr;
  }
  const GameObjects_ofCurve* next = entryOf(getCurve(curveIx + 1));
  return next ? next->_p0_GO.get() : nullptr;
}

void Tarnwick_CubicSpline_GOsOnPoints::OnUpdate() {
  if (_add_rmv_GameObjects_atRuntime) {
    // The end-marker check follows the adding, and placing comes last, so a marker made in this
    // step is also placed in it when both switches are on.
    rmv_entries_ifCurvesNonExistent();
    add_entries_ifNewCurves();
    check_entries_correct_P0_P3();
  }
  if (_position_GameObjects_atRuntime) position_GOs();
}

void Tarnwick_CubicSpline_GOsOnPoints::rmv_entries_ifCurvesNonExistent() {
  std::vector<GameObjects_ofCurve*> gone;
  for (Entry& e : _gameObjects_onPoints)
    if (!e.first) gone.push_back(&e.second);
  if (gone.empty()) return;
  // The pointers refer into the entry list, so the markers are destroyed before that list is
  // replaced.
  for (GameObjects_ofCurve* g : gone) g->destroyGameObjects();
  std::vector<Entry> kept;
  for (Entry& e : _gameObjects_onPoints)
    if (e.first) kept.push_back(std::move(e));
  _gameObjects_onPoints = std::move(kept);
}

void Tarnwick_CubicSpline_GOsOnPoints::add_entries_ifNewCurves() {
  for (const auto& h : curves()) {
    Tarnwick_CubicCurve* c = h.get();
    if (!c || entryOf(c)) continue;
    // New entries go to the end even for a curve inserted at the front, so entry order can differ
    // from curve order.
    _gameObjects_onPoints.emplace_back(h, GameObjects_ofCurve(*c, c->transform()));
  }
}

void Tarnwick_CubicSpline_GOsOnPoints::check_entries_correct_P0_P3() {
  for (Entry& e : _gameObjects_onPoints) {
    Tarnwick_CubicCurve* c = e.first.get();
    if (!c) continue;
    e.second.ensure_P0_GO_isPresent(*c, c->gameObject());
    // When a fourth curve is appended, curve 2 stops being last and loses its end marker, while
    // curve 3 gets one.
    if (isCurveLast_inSpline(c->thisCurve_ix_inSpline()))
      e.second.ensure_P3_GO_isPresent(*c, c->gameObject());
    else
      e.second.destroy_p3GameObject_ifPresent();
  }
}

void Tarnwick_CubicSpline_GOsOnPoints::position_GOs() {
  for (const Entry& e : _gameObjects_onPoints)
    if (const Tarnwick_CubicCurve* c = e.first.get()) e.second.updated_GO_positions(*c);
}

void Tarnwick_CubicSpline_GOsOnPoints::OnBeforeSerialize() {
  _keys.clear();
  _values.clear();
  for (const Entry& e : _gameObjects_onPoints) {
    _keys.push_back(e.first);
    _values.push_back(e.second);
  }
}

void Tarnwick_CubicSpline_GOsOnPoints::OnAfterDeserialize() {
  std::vector<Entry> map;
  for (size_t i = 0; i < _keys.size(); ++i) {
    // Parallel lists without repeated keys are expected; a missing value or a repeated key is skipped.
    if (i >= _values.size()) break;
    bool repeated = false;
    // Keys A, B, A with values x, y, z give A with x and B with y: the first value of a key stays.
    for (const Entry& e : map) repeated = repeated || e.first == _keys[i];
    if (!repeated) map.emplace_back(_keys[i], _values[i]);
  }
  _gameObjects_onPoints = std::move(map);
}

}  // namespace hw

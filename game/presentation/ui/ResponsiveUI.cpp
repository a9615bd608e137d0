/*
 * Adapts UI to the shape of the screen or of a rectangle, through four independent components. One
 * re-evaluates an aspect on each step and swaps between authored objects, with a helper that keeps
 * its aspect ranges in order. Two decide once, at creation or start: one enables one of two
 * objects, the other places a list of objects between two layouts. The last registers itself for
 * updates and scales its object from the parent rectangle.
 */
#include "game/presentation/ui/ResponsiveUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/foundation/Core.h"

namespace hw {

using engine::ui::RectTransform;

// ResponsiveUI -------------------------------------------------------------------------------------

void ResponsiveUI::findCanvas() {
  engine::ui::Canvas* c = engine::ui::Canvas::nearestOf(gameObject());
  _parentCanvasTransf = engine::Handle<RectTransform>(c ? c->gameObject().getComponent<RectTransform>() : nullptr);
}

void ResponsiveUI::onStart() {
  findCanvas();
  CoreStepComponent::onStart();
}

// Width over height, so 1920 by 1080 gives about 1.78. The canvas is searched for again while its
// handle is empty. A missing rectangle or a height of zero yields 1, which avoids a division by
// zero.
float ResponsiveUI::getReferenceAspect() {
  RectTransform* r = _referenceTransform.get();
  if (!r) {
    if (!_parentCanvasTransf) findCanvas();
    r = _parentCanvasTransf.get();
  }
  if (!r) return 1;
  glm::vec2 s = r->size();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

// Ranges and specimens are paired by index. Only the tracked specimen is ever deactivated here, so
// the others have to start out inactive.
void ResponsiveUI::Step() {
  if (_ui_specimen.empty()) return;
  float A = getReferenceAspect();
  if (A < _totalMinimum_totalMaximumAspect.x || A > _totalMinimum_totalMaximumAspect.y) {
    // The tracked handle is kept while hidden, so on return to the overall range the same specimen
    // is simply activated again by the last branch below.
    if (engine::GameObject* shown = _currentlyShown_specimen.get()) shown->setActive(false);
    return;
  }
  // The last range is the fallback when none strictly contains the aspect; with no ranges at all,
  // specimen 0 is used.
  size_t chosen = _ui_aspect.empty() ? 0 : _ui_aspect.size() - 1;
  for (size_t i = 0; i < _ui_aspect.size(); ++i)
    if (_ui_aspect[i].x < A && A < _ui_aspect[i].y) {
      chosen = i;
      break;
    }
  // A chosen index without a specimen gives null: the old one is then hidden and nothing replaces
  // it.
  engine::GameObject* pick = chosen < _ui_specimen.size() ? _ui_specimen[chosen].get() : nullptr;
  engine::GameObject* shown = _currentlyShown_specimen.get();
  if (pick != shown) {
    if (shown) shown->setActive(false);
    _currentlyShown_specimen = engine::Handle<engine::GameObject>(pick);
    if (pick) pick->setActive(true);
  } else if (pick && !pick->activeSelf()) {
    pick->setActive(true);
  }
}

// Walks the ranges from left to right, carrying each upper end forward as the least lower end of
// the next. With ranges (0.25, 1), (1, 2), (2, 3) and overall limits 0.25 to 3, changing range 1's
// lower end to 0.5 and calling this with 1 and false gives (0.25, 0.5), (0.5, 2), (2, 3). The
// edited end wins and its neighbour gives way.
void ResponsiveUI::ensure_minMax_areContinious_forSpecimen(int m, bool isMax) {
  int count = static_cast<int>(_ui_aspect.size());
  if (count == 0) return;
  float tmin = _totalMinimum_totalMaximumAspect.x, tmax = _totalMinimum_totalMaximumAspect.y;
  // Holds the edited end as a cap for the ranges before it; -1 means no cap, as for range 0, which
  // has nothing before it.
  float a = -1;
  if (m >= 1 && m < count) a = isMax ? _ui_aspect[static_cast<size_t>(m)].y : _ui_aspect[static_cast<size_t>(m)].x;
  float u = tmin;
  for (int i = 0; i < count; ++i) {
    glm::vec2 r = _ui_aspect[static_cast<size_t>(i)];
    float lo, hi;
    if (i == 0)
      lo = tmin;
    else if (isMax && i == m + 1)
      lo = _ui_aspect[static_cast<size_t>(m)].y;
    else if (isMax && i == m)
      lo = std::min(r.x, r.y);
    else
      lo = std::max(r.x, u);
    // The last range always ends at the overall maximum, even if its own upper end was the one
    // edited.
    if (i == count - 1)
      hi = tmax;
    else if (!isMax && i == m - 1)
      hi = _ui_aspect[static_cast<size_t>(m)].x;
    else
      hi = std::min(std::max(lo, r.y), tmax);
    // Keeps earlier ranges from reaching past the edited value. If an upper end is pulled below
    // its own lower end, the ranges before it shrink too.
    if (a >= 0 && i < m) {
      lo = std::min(lo, a);
      hi = std::min(hi, a);
    }
    _ui_aspect[static_cast<size_t>(i)] = {lo, hi};
    u = hi;
  }
}

void ResponsiveUI::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_referenceTransform", _referenceTransform);
  engine::field(v, "_ui_specimen", _ui_specimen);
  engine::field(v, "_ui_aspect", _ui_aspect);
  engine::field(v, "_totalMinimum_totalMaximumAspect", _totalMinimum_totalMaximumAspect);
}

// ObjToggler_ResponsiveUI --------------------------------------------------------------------------

void ObjToggler_ResponsiveUI::Toggle() {
  int h = std::max(1, world().screenHeight);
  // Integer division drops the fraction: 1920 by 1080 gives 1 and selects the narrow component,
  // 2400 by 1080 gives 2 and selects the wide one. The height is raised to at least 1 to avoid
  // dividing by zero.
  int q = world().screenWidth / h;
  _isStretched = q < 2;
  engine::Component* narrow = _component_narrow.get();
  engine::Component* wide = _component_wide.get();
  engine::Component* off = _isStretched ? wide : narrow;
  engine::Component* on = _isStretched ? narrow : wide;
  // Deactivating comes first, so if both components sit on one object it can still end up active.
  // With selectedComponentStartsDisabled the selected object keeps its state, but the other is
  // still turned off.
  if (off) off->gameObject().setActive(false);
  if (on && !selectedComponentStartsDisabled) on->gameObject().setActive(true);
}

void ObjToggler_ResponsiveUI::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_component_narrow", _component_narrow);
  engine::field(v, "_component_wide", _component_wide);
  engine::field(v, "selectedComponentStartsDisabled", selectedComponentStartsDisabled);
}

// TransformsLocalPosAspectMorpher -------------------------------------------------------------------

float TransformsLocalPosAspectMorpher::blendOf(float A, float wide, float tall) {
  if (tall == wide) return 0;
  return std::clamp((A - wide) / (tall - wide), 0.0f, 1.0f);
}

void TransformsLocalPosAspectMorpher::lerpPositions_dueToAspect() {
  RectTransform* ref = _aspectRefenceTransform.get();
  if (!ref) ref = gameObject().getComponent<RectTransform>();
  if (!ref) return;
  glm::vec2 s = ref->size();
  float t = blendOf(s.y > 0 ? s.x / s.y : 1.0f, _wideAspect, _tallAspect);
  // The shortest list sets the count, so objects without both positions are left where they are.
  size_t n = std::min({_allTransforms.size(), _wideAspectPositions.size(), _tallAspectPositions.size()});
  for (size_t i = 0; i < n; ++i) {
    engine::GameObject* g = _allTransforms[i].get();
    if (!g) continue;
    glm::vec3 p = _wideAspectPositions[i] + (_tallAspectPositions[i] - _wideAspectPositions[i]) * t;
    // One bad position skips only its own object, and no NaN reaches a transform.
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
    g->transform().setLocalPosition(p);
  }
}

void TransformsLocalPosAspectMorpher::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_aspectRefenceTransform", _aspectRefenceTransform);
  engine::field(v, "_wideAspect", _wideAspect);
  engine::field(v, "_tallAspect", _tallAspect);
  engine::field(v, "_allTransforms", _allTransforms);
  engine::field(v, "_wideAspectPositions", _wideAspectPositions);
  engine::field(v, "_tallAspectPositions", _tallAspectPositions);
  engine::field(v, "_activeInEditor", _activeInEditor);
}

// gui3Dscale ----------------------------------------------------------------------------------------

void gui3Dscale::onCreated() { Core::registerForUpdate(Callback0(this, &gui3Dscale::Step)); }
// Has to name the same object and method as the registration, so that the matching callback is
// removed.
void gui3Dscale::onDestroyed() { Core::unregisterForUpdate(Callback0(this, &gui3Dscale::Step)); }

// One side of the parent drives all three axes, depth included. A parent 200 wide with factors of
// 1 gives a scale of 2. Without a parent rectangle the scale is left alone.
void gui3Dscale::Step() {
  engine::GameObject* p = gameObject().parent();
  RectTransform* pr = p ? p->getComponent<RectTransform>() : nullptr;
  if (!pr) return;
  float s = baseOnWidth ? pr->size().x : pr->size().y;
  transform().setLocalScale(glm::vec3(s * x_factor, s * y_factor, s * z_factor) * 0.01f);
}

void gui3Dscale::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "x_factor", x_factor);
  engine::field(v, "y_factor", y_factor);
  engine::field(v, "z_factor", z_factor);
  engine::field(v, "baseOnWidth", baseOnWidth);
}

}  // namespace hw

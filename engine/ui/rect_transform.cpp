/*
 * Derives a UI rectangle from its anchors, pivot and size delta, and keeps anchored positions
 * steady while those values change. The size is computed through the parents on each call of
 * rect(), while the position lives in the Transform. Edits to anchors, pivot or size go through
 * change(), which snapshots the subtree, applies the edit, rewrites local positions and only then
 * tells listeners about new sizes. Plain position setters write the Transform directly, because
 * moving a rectangle resizes nothing.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

RectTransform* RectTransform::parentRect() const {
  GameObject* p = gameObject().parent();
  return p ? p->getComponent<RectTransform>() : nullptr;
}

Rect RectTransform::rect() const {
  glm::vec2 parentSize{0};
  if (RectTransform* p = parentRect()) parentSize = p->rect().size();
  glm::vec2 s = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::rectWithin(const Rect& parentRect) const {
  glm::vec2 s = parentRect.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::setAnchoredPositionWithin(glm::vec2 v, const Rect& parentRect) {
  const glm::vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  const glm::vec2 ref = parentRect.min() + parentRect.size() * a;
  const glm::vec3 local = transform().localPosition();
  const glm::vec3 at{ref.x + v.x, ref.y + v.y, local.z};
  if (at != local) transform().setLocalPosition(at);
}

// The point is in the parent's local frame, whose origin is the parent's pivot. Between spread
// anchors this pivot picks the spot: parent 400 wide with pivot 0.5, anchors 0 to 1 and own pivot
// 0.25 give -200 + 400 * 0.25 = -100.
glm::vec2 RectTransform::referencePoint() const {
  RectTransform* p = parentRect();
  if (!p) return {0, 0};
  Rect pr = p->rect();
  glm::vec2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return pr.min() + pr.size() * a;
}

glm::vec2 RectTransform::anchoredPosition() const { return glm::vec2(transform().localPosition()) - referencePoint(); }

glm::vec3 RectTransform::anchoredPosition3D() const {
  glm::vec2 a = anchoredPosition();
  return {a.x, a.y, transform().localPosition().z};
}

void RectTransform::collect(std::vector<Snapshot>& out) {
  out.push_back({this, anchoredPosition3D(), rect().size()});
  // Descent stops at a child without a RectTransform: parentRect() looks one level up only, so
  // rectangles below such a child do not depend on this one.
  for (GameObject* c : gameObject().children())
    if (c->alive())
      if (auto* rt = c->getComponent<RectTransform>()) rt->collect(out);
}

template <class F>
void RectTransform::change(F&& f) {
  UiSystem* ui = world().service<UiSystem>();
  // Moving the member out leaves it empty for a nested setter; at the end the larger buffer is
  // kept.
  std::vector<Snapshot> snap = ui ? ui->takeSnapshots() : std::move(changeScratch_);
  snap.clear();
  collect(snap);
  f();
  tellObjectWatchers();  // a size, anchor or pivot changes what a pointer hits here and below
  // Parents come first in the list, so each reference point is computed from an updated parent.
  for (Snapshot& s : snap) {
    glm::vec2 ref = s.rt->referencePoint();
    s.rt->transform().setLocalPosition({ref.x + s.anchored.x, ref.y + s.anchored.y, s.anchored.z});
  }
  // Runs after all positions are restored, so listeners see a consistent subtree. A listener may
  // destroy objects, hence the alive() test.
  for (Snapshot& s : snap)
    if (s.rt->alive() && s.rt->rect().size() != s.size) s.rt->tellSizeChanged();
  snap.clear();
  if (ui)
    ui->giveSnapshots(std::move(snap));
  else if (snap.capacity() > changeScratch_.capacity())
    changeScratch_ = std::move(snap);
}

void RectTransform::tellSizeChanged() {
  lastSize_ = rect().size();
  for (Component* c : gameObject().components())
    if (auto* l = dynamic_cast<RectSizeListener*>(c); l && c->alive()) l->onRectTransformDimensionsChange();
  dimensionsChanged();
}

// A setter given the value the rectangle already has does nothing (refreshTree re-applies a subtree
// whose parent changed outside these setters).
void RectTransform::setAnchorMin(glm::vec2 v) {
  if (v == anchorMin_) return;
  change([&] { anchorMin_ = v; });
}
void RectTransform::setAnchorMax(glm::vec2 v) {
  if (v == anchorMax_) return;
  change([&] { anchorMax_ = v; });
}
void RectTransform::setAnchors(glm::vec2 min, glm::vec2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  change([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
// The anchored position is kept, so the rectangle itself shifts: with equal anchors and width 100,
// going from pivot 0.5 to 0 moves it 50 to the right.
void RectTransform::setPivot(glm::vec2 v) {
  if (v == pivot_) return;
  change([&] { pivot_ = v; });
}
void RectTransform::setSizeDelta(glm::vec2 v) {
  if (v == sizeDelta_) return;
  change([&] { sizeDelta_ = v; });
}
void RectTransform::setAnchoredPosition(glm::vec2 v) {
  glm::vec2 ref = referencePoint();
  float z = transform().localPosition().z;
  transform().setLocalPosition({ref.x + v.x, ref.y + v.y, z});
}
void RectTransform::setAnchoredPosition3D(glm::vec3 v) {
  glm::vec2 ref = referencePoint();
  transform().setLocalPosition({ref.x + v.x, ref.y + v.y, v.z});
}

// The upper-right corner stays put. With pivot 0.5, width 100 and anchored x 0, moving the left
// offset from -50 to -30 gives width 80 and x 10, so the right offset is still 50.
void RectTransform::setOffsetMin(glm::vec2 v) {
  glm::vec2 offset = v - offsetMin();
  glm::vec2 ap = anchoredPosition();
  setSizeDelta(sizeDelta_ - offset);
  setAnchoredPosition(ap + offset * (glm::vec2(1) - pivot_));
}

void RectTransform::setOffsetMax(glm::vec2 v) {
  glm::vec2 offset = v - offsetMax();
  glm::vec2 ap = anchoredPosition();
  setSizeDelta(sizeDelta_ + offset);
  setAnchoredPosition(ap + offset * pivot_);
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
  Rect r = rect();
  const Transform& t = transform();
  return {t.transformPoint({r.x, r.y, 0}), t.transformPoint({r.x, r.y + r.height, 0}),
          t.transformPoint({r.x + r.width, r.y + r.height, 0}), t.transformPoint({r.x + r.width, r.y, 0})};
}

void RectTransform::setSizeWithCurrentAnchors(Axis2 axis, float size) {
  int i = static_cast<int>(axis);
  glm::vec2 parentSize{0};
  if (RectTransform* p = parentRect()) parentSize = p->rect().size();
  glm::vec2 sd = sizeDelta_;
  sd[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
  setSizeDelta(sd);
}

void RectTransform::setInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
  bool end = edge == RectEdge::Top || edge == RectEdge::Right;
  float a = end ? 1.0f : 0.0f;
  glm::vec2 amin = anchorMin_, amax = anchorMax_;
  amin[axis] = a;
  amax[axis] = a;
  glm::vec2 sd = sizeDelta_;
  sd[axis] = size;
  glm::vec2 ap = anchoredPosition();
  // One change() for all three values, so listeners never see new anchors with the old size.
  change([&] {
    anchorMin_ = amin;
    anchorMax_ = amax;
    sizeDelta_ = sd;
  });
  // Top, inset 10, size 40, pivot 0.5 gives -30; Left gives +30. The other axis keeps its
  // position.
  ap[axis] = end ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
  setAnchoredPosition(ap);
}

void RectTransform::refreshTree() {
  change([] {});
}

void RectTransform::onCreated() {
  setAnchoredPosition(loadedAnchored_);
  lastSize_ = rect().size();
}

void RectTransform::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "anchorMin", anchorMin_);
  field(v, "anchorMax", anchorMax_);
  field(v, "pivot", pivot_);
  field(v, "sizeDelta", sizeDelta_);
  // Once created, the Transform holds the position, so it is read back before writing; earlier,
  // the authored value is written as it stands.
  if (!v.isReading() && created()) loadedAnchored_ = anchoredPosition();
  field(v, "anchoredPosition", loadedAnchored_);
}

}  // namespace engine::ui

/*
 * Turns pointer events into pressed, toggled, dragged and scrolled state, and writes that state
 * back to graphics and rectangles. Clicks and drags share their setters with code: toggles go
 * through Toggle::set and sliders through Slider::set, which update the visuals before raising the
 * event. A toggle that goes on has its group switch the others off. A scroll view splits the work:
 * drag handlers position the content, while onLateUpdate springs or glides it, measures the drag
 * velocity and raises the change event.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

void ColorBlock::describeFields(FieldVisitor& v) {
  field(v, "normalColor", normalColor);
  field(v, "highlightedColor", highlightedColor);
  field(v, "pressedColor", pressedColor);
  field(v, "disabledColor", disabledColor);
}

// Selectable ---------------------------------------------------------------------------------

bool Selectable::isInteractable() const { return interactable && groupsInteractable(gameObject()); }

// Disabled beats pressed and pressed beats hovered, so a held control under the pointer shows
// pressedColor. The whole tint is replaced, alpha included.
void Selectable::applyTransition() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  const Color& c = !isInteractable() ? colors.disabledColor
                   : pressed_        ? colors.pressedColor
                   : hovered_        ? colors.highlightedColor
                                     : colors.normalColor;
  g->tint = c.vec();
}

void Selectable::onPointerEnter(PointerEventData&) {
  hovered_ = true;
  applyTransition();
}
// Leaves pressed_ alone, so a control held while the pointer slides off keeps the pressed colour
// until the release.
void Selectable::onPointerExit(PointerEventData&) {
  hovered_ = false;
  applyTransition();
}
void Selectable::onPointerDown(PointerEventData& e) {
  if (e.button != InputButton::Left || !isInteractable()) return;
  pressed_ = true;
  applyTransition();
}
// Has no interactable test, so a control disabled while held does not stay pressed.
void Selectable::onPointerUp(PointerEventData&) {
  pressed_ = false;
  applyTransition();
}

void Selectable::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "interactable", interactable);
  field(v, "colors", colors);
  field(v, "targetGraphic", targetGraphic);
}

void Button::onPointerClick(PointerEventData& e) {
  if (e.button != InputButton::Left || !isInteractable() || !isActiveAndEnabled()) return;
  onClick();
}

// Toggle -------------------------------------------------------------------------------------

void Toggle::onCreated() {
  if (ToggleGroup* g = group_.get()) g->registerToggle(this);
  showGraphic();
}
void Toggle::onDestroyed() {
  if (ToggleGroup* g = group_.get()) g->unregisterToggle(this);
}

// Leaves the old group before joining the new one, so the toggle is listed in one group at a time.
// A toggle that arrives switched on wins: the new group turns its others off, with events.
void Toggle::setGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.get()) old->unregisterToggle(this);
  group_ = Handle<ToggleGroup>(g);
  if (g) {
    g->registerToggle(this);
    if (isOn_) g->notifyToggleOn(this, true);
  }
}

void Toggle::setIsOn(bool v) { set(v, true); }
void Toggle::setIsOnWithoutNotify(bool v) { set(v, false); }

void Toggle::set(bool v, bool notify) {
  // Toggles that are already off stop here, so they raise nothing when the group switches the rest
  // off.
  if (isOn_ == v) return;
  ToggleGroup* g = group_.get();
  // A group that does not allow switching off keeps its last toggle on.
  if (!v && g && !g->allowSwitchOff && isActiveAndEnabled()) {
    bool another = false;
    for (auto& h : g->toggles())
      if (Toggle* t = h.get(); t && t != this && t->isOn_) another = true;
    // Clicking the only toggle that is on therefore changes nothing; with two on, either can go
    // off.
    if (!another) return;
  }
  isOn_ = v;
  showGraphic();
  // The others go off first and raise their events before this toggle raises its own.
  if (v && g) g->notifyToggleOn(this, notify);
  if (notify) onValueChanged(isOn_);
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic.get()) g->tint.a = isOn_ ? 1.0f : 0.0f;
}

void Toggle::onPointerClick(PointerEventData& e) {
  if (e.button != InputButton::Left || !isInteractable() || !isActiveAndEnabled()) return;
  setIsOn(!isOn_);
}

void Toggle::describeFields(FieldVisitor& v) {
  Selectable::describeFields(v);
  field(v, "isOn", isOn_);
  field(v, "graphic", graphic);
  field(v, "group", group_);
}

bool ToggleGroup::anyTogglesOn() const {
  for (auto& h : toggles_)
    if (Toggle* t = h.get(); t && t->isOn()) return true;
  return false;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
  bool old = allowSwitchOff;
  // Lifted for the loop, since the last toggle that is on would otherwise refuse to go off.
  allowSwitchOff = true;
  // Walks a copy, because a listener may join or leave the group and change toggles_ during the
  // loop.
  for (auto& h : std::vector<Handle<Toggle>>(toggles_))
    if (Toggle* t = h.get()) t->set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::registerToggle(Toggle* t) {
  for (auto& h : toggles_)
    if (h.get() == t) return;
  toggles_.emplace_back(t);
}
void ToggleGroup::unregisterToggle(Toggle* t) {
  // Handles whose toggle is gone are dropped along the way.
  std::erase_if(toggles_, [t](const Handle<Toggle>& h) { return !h || h.get() == t; });
}
// Passes notify on, so a silent switch-on also silences the toggles it turns off.
void ToggleGroup::notifyToggleOn(Toggle* on, bool notify) {
  bool old = allowSwitchOff;
  allowSwitchOff = true;
  for (auto& h : std::vector<Handle<Toggle>>(toggles_))
    if (Toggle* t = h.get(); t && t != on) t->set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "allowSwitchOff", allowSwitchOff);
}

// Slider -------------------------------------------------------------------------------------

float Slider::clampValue(float v) const {
  // The limits may be in reverse order, while std::clamp needs the lower one first.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

// Clamps the stored value against the new limit and tells listeners if it moves: with a maximum of
// 10, raising the minimum to 5 takes a value of 2 to 5.
void Slider::setMinValue(float v) {
  min_ = v;
  set(value_, true);
  updateVisuals();
}
void Slider::setMaxValue(float v) {
  max_ = v;
  set(value_, true);
  updateVisuals();
}
void Slider::setWholeNumbers(bool v) {
  whole_ = v;
  set(value_, true);
  updateVisuals();
}
void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed limits work: min 10, max 0 and value 7.5 give -2.5
  // / -10 = 0.25.
  if (max_ == min_) return 0;
  return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}
void Slider::setNormalizedValue(float v) { setValue(min_ + (max_ - min_) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::set(float v, bool notify) {
  float nv = clampValue(v);
  bool changed = nv != value_;
  value_ = nv;
  // Runs even when the value is unchanged, because onCreated relies on it to place the fill and
  // handle for the starting value.
  updateVisuals();
  if (changed && notify) onValueChanged(value_);
}

// Writes anchors along the slider's axis and keeps those of the other. At n = 0.25 a left-to-right
// fill spans 0 to 0.25, and a right-to-left one 0.75 to 1 with the handle at 0.75.
void Slider::updateVisuals() {
  float n = normalizedValue();
  int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  if (RectTransform* f = fillRect.get()) {
    glm::vec2 amin = f->anchorMin(), amax = f->anchorMax();
    amin[axis] = reverse ? 1 - n : 0;
    amax[axis] = reverse ? 1 : n;
    f->setAnchors(amin, amax);
  }
  if (RectTransform* h = handleRect.get()) {
    glm::vec2 amin = h->anchorMin(), amax = h->anchorMax();
    amin[axis] = amax[axis] = reverse ? 1 - n : n;
    h->setAnchors(amin, amax);
  }
}

void Slider::updateDrag(PointerEventData& e) {
  // Anchors are fractions of the parent, so the pointer is measured in the parent that
  // updateVisuals places the handle in, or else the fill. The slider's own rectangle is the last
  // resort.
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
  if (!area) area = gameObject().getComponent<RectTransform>();
  if (!area) return;
  auto local = screenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera.get());
  if (!local) return;
  int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  Rect r = area->rect();
  float size = r.size()[axis];
  if (size <= 0) return;
  // In a rectangle starting at -100 with size 200, a pointer at 50 gives 0.75, or 0.25 when
  // reversed. Pointers beyond the ends are clamped by setNormalizedValue.
  float t = ((*local)[axis] - r.min()[axis]) / size;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  setNormalizedValue(reverse ? 1 - t : t);
}

void Slider::onPointerDown(PointerEventData& e) {
  Selectable::onPointerDown(e);
  if (e.button != InputButton::Left || !isInteractable()) return;
  updateDrag(e);
}

void Slider::onDrag(PointerEventData& e) {
  if (e.button != InputButton::Left || !isInteractable()) return;
  updateDrag(e);
}

void Slider::describeFields(FieldVisitor& v) {
  Selectable::describeFields(v);
  field(v, "fillRect", fillRect);
  field(v, "handleRect", handleRect);
  field(v, "direction", direction);
  field(v, "minValue", min_);
  field(v, "maxValue", max_);
  field(v, "wholeNumbers", whole_);
  field(v, "value", value_);
}

// ScrollRect ---------------------------------------------------------------------------------

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject().getComponent<RectTransform>();
}

// Takes the content's corners through world space into the view's local frame, so that the box
// compares directly with the view's rect.
Rect ScrollRect::contentBoundsInView() const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return {};
  glm::vec2 lo{1e30f}, hi{-1e30f};
  for (glm::vec3 w : c->worldCorners()) {
    glm::vec2 p = glm::vec2(v->transform().inverseTransformPoint(w));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Content smaller than the view counts as view-sized around the content's pivot.
  Rect view = v->rect();
  glm::vec2 size = hi - lo;
  glm::vec2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    float excess = view.size()[a] - size[a];
    // The pivot shares out the spare room. Content 100 high in a view 300 high with pivot y 1
    // gains 200 below and none above, so it rests against the top.
    if (excess > 0) {
      lo[a] -= excess * pivot[a];
      hi[a] += excess * (1 - pivot[a]);
    }
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Finds the shift that closes the gap the content would leave at a view edge after moving by
// delta. With the view at 0 to 100 and content at -10 to 190, a delta of 30 puts the left edge at
// 20, so the offset is -20.
glm::vec2 ScrollRect::calculateOffset(glm::vec2 delta) const {
  glm::vec2 offset{0};
  if (movementType == MovementType::Unrestricted) return offset;
  RectTransform* v = viewRect();
  if (!v) return offset;
  Rect view = v->rect();
  Rect b = contentBoundsInView();
  glm::vec2 mn = b.min(), mx = b.max();
  if (horizontal) {
    mn.x += delta.x;
    mx.x += delta.x;
    if (mn.x > view.x)
      offset.x = view.x - mn.x;
    else if (mx.x < view.x + view.width)
      offset.x = view.x + view.width - mx.x;
  }
  if (vertical) {
    mn.y += delta.y;
    mx.y += delta.y;
    if (mx.y < view.y + view.height)
      offset.y = view.y + view.height - mx.y;
    else if (mn.y > view.y)
      offset.y = view.y - mn.y;
  }
  return offset;
}

float ScrollRect::rubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  float s = over < 0 ? -1.0f : 1.0f;
  // The stretch grows ever more slowly and stays below viewSize: 20 past the edge of a 100 wide
  // view gives (1 - 1 / 1.11) * 100, about 9.9.
  return (1 - 1 / ((std::abs(over) * 0.55f / viewSize) + 1)) * viewSize * s;
}

void ScrollRect::setContentAnchoredPosition(glm::vec2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  glm::vec2 cur = c->anchoredPosition();
  // A locked axis keeps its present value, whatever the caller worked out for it.
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p != cur) c->setAnchoredPosition(p);
}

// Divides what is hidden before the view's left or bottom edge by all that is hidden: content 300
// wide in a 100 wide view, with 50 off to the left, gives 50 / 200 = 0.25. Content stretched past
// an edge gives values outside 0..1.
glm::vec2 ScrollRect::normalizedPosition() {
  RectTransform* v = viewRect();
  if (!v || !content) return {0, 0};
  Rect view = v->rect();
  Rect b = contentBoundsInView();
  glm::vec2 out;
  for (int a = 0; a < 2; ++a) {
    float hidden = b.size()[a] - view.size()[a];
    if (hidden <= 1e-4f)
      out[a] = view.min()[a] > b.min()[a] + 1e-4f ? 1.0f : 0.0f;
    else
      out[a] = (view.min()[a] - b.min()[a]) / hidden;
  }
  return out;
}

void ScrollRect::setNormalizedPosition(glm::vec2 p) {
  setHorizontalNormalizedPosition(p.x);
  setVerticalNormalizedPosition(p.y);
}

// Inverts normalizedPosition: with view.x 0, 200 hidden and a value of 0.25, the left edge belongs
// at -50, and the content moves by the difference. The axis's velocity is dropped so that a glide
// does not carry it on.
void ScrollRect::setHorizontalNormalizedPosition(float value) {
  RectTransform* v = viewRect();
  RectTransform* c = content.get();
  if (!v || !c) return;
  Rect view = v->rect();
  Rect b = contentBoundsInView();
  float hidden = b.width - view.width;
  float wantMin = view.x - value * hidden;
  glm::vec2 ap = c->anchoredPosition();
  ap.x += wantMin - b.x;
  if (std::abs(ap.x - c->anchoredPosition().x) > 0.001f) c->setAnchoredPosition(ap);
  velocity_.x = 0;
}

void ScrollRect::setVerticalNormalizedPosition(float value) {
  RectTransform* v = viewRect();
  RectTransform* c = content.get();
  if (!v || !c) return;
  Rect view = v->rect();
  Rect b = contentBoundsInView();
  float hidden = b.height - view.height;
  float wantMin = view.y - value * hidden;
  glm::vec2 ap = c->anchoredPosition();
  ap.y += wantMin - b.y;
  if (std::abs(ap.y - c->anchoredPosition().y) > 0.001f) c->setAnchoredPosition(ap);
  velocity_.y = 0;
}

void ScrollRect::onInitializePotentialDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  // A press stops a glide at once, before it is known whether a drag follows.
  velocity_ = {0, 0};
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
  if (e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
  RectTransform* v = viewRect();
  auto local = v ? screenPointToLocalPointInRectangle(*v, e.position, e.pressEventCamera.get()) : std::nullopt;
  pointerStartLocal_ = local.value_or(glm::vec2(0));
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
  if (!dragging_ || e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
  RectTransform* v = viewRect();
  auto local = v ? screenPointToLocalPointInRectangle(*v, e.position, e.pressEventCamera.get()) : std::nullopt;
  if (!local) return;
  // Works from the total travel since the drag began, so errors do not add up over events.
  glm::vec2 position = contentStartPosition_ + (*local - pointerStartLocal_);
  glm::vec2 offset = calculateOffset(position - content->anchoredPosition());
  // Brings the content back to the edge; an elastic view then lets part of the overshoot through,
  // so an offset of -20 in a 100 wide view leaves it about 9.9 past.
  position += offset;
  if (movementType == MovementType::Elastic) {
    Rect view = v->rect();
    if (offset.x != 0) position.x -= rubberDelta(offset.x, view.width);
    if (offset.y != 0) position.y -= rubberDelta(offset.y, view.height);
  }
  setContentAnchoredPosition(position);
}

void ScrollRect::onEndDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  dragging_ = false;
}

namespace {
// Moves current towards target like a critically damped spring, with e approximating exp(-x). With
// smoothTime 0.1, dt 0.02 and no starting velocity, x is 0.4, e about 0.67, and a distance of 10
// shrinks to about 9.38.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step reached or passed the target; it then stops there, so the spring does not
  // swing back.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}
}  // namespace

void ScrollRect::onLateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  float dt = world().clock().unscaledDeltaTime;
  glm::vec2 offset = calculateOffset({0, 0});
  if (!dragging_ && dt > 0 && (offset != glm::vec2(0) || velocity_ != glm::vec2(0))) {
    glm::vec2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && offset[a] != 0) {
        float speed = velocity_[a];
        // The target is the position with the gap closed, and speed carries the spring's motion to
        // the next frame.
        position[a] = smoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
        if (std::abs(speed) < 1) speed = 0;
        velocity_[a] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, 13.5% of the
        // speed is left after one second.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[a]) < 1) velocity_[a] = 0;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0;
      }
    }
    // The glide may have passed an edge, so the offset is worked out again for the new position.
    if (movementType == MovementType::Clamped) position += calculateOffset(position - c->anchoredPosition());
    setContentAnchoredPosition(position);
  }
  glm::vec2 now = c->anchoredPosition();
  if (dragging_ && inertia && dt > 0) {
    glm::vec2 v = (now - prevPosition_) / dt;
    // Blends the measured speed in gradually, 20% at a dt of 0.02, so one uneven frame does not
    // decide the glide. It needs prevPosition_ from the last frame, so it must come before the
    // update below.
    velocity_ = glm::mix(velocity_, v, std::min(1.0f, dt * 10));
  }
  if (!hasPrev_ || now != prevPosition_) {
    // Catches movement from any source, at most once per call. The first call only records the
    // position and raises nothing.
    if (hasPrev_) onValueChanged(normalizedPosition());
    prevPosition_ = now;
    hasPrev_ = true;
  }
}

void ScrollRect::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "content", content);
  field(v, "viewport", viewport);
  field(v, "horizontal", horizontal);
  field(v, "vertical", vertical);
  field(v, "movementType", movementType);
  field(v, "elasticity", elasticity);
  field(v, "inertia", inertia);
  field(v, "decelerationRate", decelerationRate);
}

}  // namespace engine::ui

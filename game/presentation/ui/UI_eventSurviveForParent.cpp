/*
 * Routes pointer events to places that would not get them otherwise. One component forwards chosen
 * events to handlers among its parents; click-away panels turn one press or release into a round
 * of one-time callbacks; a button reports press, hold and release through delegates; and a nested
 * scroll view hands a drag to its parents when it cannot scroll that way. The parts share no state
 * with each other.
 */
#include "game/presentation/ui/UI_eventSurviveForParent.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"

namespace hw {

using engine::ui::PointerEventData;

// One enabled switch among the five is enough to make this false.
bool UI_eventSurviveForParent::isBlockingAll() const {
  return !_propagate_Drag && !_propagate_BeginDrag && !_propagate_EndDrag && !_propagate_PointerDown &&
         !_propagate_PointerUp;
}

// Compares single components, not objects, so another component on the same parent is not excluded
// by the entry.
bool UI_eventSurviveForParent::blacklisted(const engine::Component* c) const {
  for (auto& h : _blacklisted_Components_IN_PARENTS)
    if (h.get() == c) return true;
  return false;
}

void UI_eventSurviveForParent::onPointerDown(PointerEventData& e) {
  if (_propagate_PointerDown) Handle_onSomeParent<engine::ui::PointerDownHandler>(e);
}
void UI_eventSurviveForParent::onPointerUp(PointerEventData& e) {
  if (_propagate_PointerUp) Handle_onSomeParent<engine::ui::PointerUpHandler>(e);
}
// One switch covers both calls. The potential-drag call goes first, so a parent that prepares
// itself there is ready when the drag begins.
void UI_eventSurviveForParent::onBeginDrag(PointerEventData& e) {
  if (!_propagate_BeginDrag) return;
  Handle_onSomeParent<engine::ui::InitializePotentialDragHandler>(e);
  Handle_onSomeParent<engine::ui::BeginDragHandler>(e);
}
void UI_eventSurviveForParent::onDrag(PointerEventData& e) {
  if (_propagate_Drag) Handle_onSomeParent<engine::ui::DragHandler>(e);
}
void UI_eventSurviveForParent::onEndDrag(PointerEventData& e) {
  if (_propagate_EndDrag) Handle_onSomeParent<engine::ui::EndDragHandler>(e);
}

void UI_eventSurviveForParent::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_propagate_Drag", _propagate_Drag);
  engine::field(v, "_propagate_BeginDrag", _propagate_BeginDrag);
  engine::field(v, "_propagate_EndDrag", _propagate_EndDrag);
  engine::field(v, "_propagate_PointerDown", _propagate_PointerDown);
  engine::field(v, "_propagate_PointerUp", _propagate_PointerUp);
  engine::field(v, "_whitelisted_gos", _whitelisted_gos);
  engine::field(v, "_blacklisted_Components_IN_PARENTS", _blacklisted_Components_IN_PARENTS);
}

// Click-away panels --------------------------------------------------------------------------

namespace {
using Order = std::vector<ZeroArgFunctionPointer::DelegateType>;

// Shows the panel and queues the callback. Removing it first means a repeated registration moves
// it to the end instead of running it twice: A, B and A again leave B, A. The delegate list and
// the order vector must change together.
void registerOnce(engine::Component& panel, ZeroArgFunctionPointer& list, Order& order,
                  const ZeroArgFunctionPointer::DelegateType& fn) {
  panel.gameObject().setActive(true);
  list.remove(fn);
  std::erase(order, fn);
  list.add(fn);
  order.push_back(fn);
}

// Calls each callback in order; after each one the panel is made active and enabled again, so a
// callback that hides the panel does not stop the others. Then all are dropped and the panel hides.
void fireOnce(engine::Component& panel, ZeroArgFunctionPointer& list, Order& order) {
  // Works on a copy, because a callback may register another one and so change the vector during
  // the loop.
  Order calling = order;
  // A callback may destroy the panel. The handle shows that, while the remaining callbacks still
  // run from the copy.
  engine::Handle<engine::Component> self(&panel);
  for (const auto& d : calling) {
    if (d.callable()) d();
    if (engine::Component* p = self.get()) {
      p->gameObject().setActive(true);
      p->setEnabled(true);
    }
  }
  // The list and the order are members of the panel, so they are touched only while it still
  // exists.
  if (self.get()) {
    // Callbacks registered while firing are dropped with the others.
    list.clear();
    order.clear();
    panel.gameObject().setActive(false);
  }
}
}  // namespace

void Clickaway_panel_OnPtrDown::Enable_and_RegisterSingleCallback(const ZeroArgFunctionPointer::DelegateType& fn) {
  registerOnce(*this, _onClickedDelegate, order_, fn);
}
void Clickaway_panel_OnPtrDown::onPointerDown(PointerEventData&) { fireOnce(*this, _onClickedDelegate, order_); }

// Registers like the panel above, but the round is fired by the release of the pointer instead of
// the press.
void Clickaway_panel_OnPtrUp::Register_for_SingleCallback_andAutoRemove(
    const ZeroArgFunctionPointer::DelegateType& fn) {
  registerOnce(*this, _onClickedDelegate, order_, fn);
}
void Clickaway_panel_OnPtrUp::onPointerUp(PointerEventData&) { fireOnce(*this, _onClickedDelegate, order_); }

// RemoteUIButton -----------------------------------------------------------------------------

void RemoteUIButton::onCreated() { Core::registerForUpdate(Callback0(this, &RemoteUIButton::OnUpdate)); }
// Ends the per-frame hold callback, which is registered for the component's whole life and not
// just while pressed.
void RemoteUIButton::onDestroyed() { Core::unregisterForUpdate(Callback0(this, &RemoteUIButton::OnUpdate)); }

void RemoteUIButton::OnUpdate() {
  // Runs on each update between press and release, so how often it fires depends on the frame
  // rate.
  if (isPressed) _onPointerHeld_delegate();
}

void RemoteUIButton::onPointerDown(PointerEventData&) {
  // Set before the delegate runs, so a callback that reads the flag sees the new state; the
  // release does the same.
  isPressed = true;
  _OnPointerDown_delegate(&gameObject());
  if (!_onPressedSprite.empty())
    if (auto* img = _toAlter_whenButtonInteracted.get()) {
      // The sprite is loaded at the first press and kept. If loading gives null, the next press
      // tries again.
      if (!pressed_) pressed_ = engine::ui::loadSprite(_onPressedSprite.name);
      img->setSprite(pressed_);
    }
}

void RemoteUIButton::onPointerUp(PointerEventData&) {
  isPressed = false;
  _onPointerUp_delegate(&gameObject());
  if (!_onUnpressedSprite.empty())
    if (auto* img = _toAlter_whenButtonInteracted.get()) {
      if (!unpressed_) unpressed_ = engine::ui::loadSprite(_onUnpressedSprite.name);
      img->setSprite(unpressed_);
    }
}

void RemoteUIButton::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_toAlter_whenButtonInteracted", _toAlter_whenButtonInteracted);
  engine::field(v, "_onPressedSprite", _onPressedSprite);
  engine::field(v, "_onUnpressedSprite", _onUnpressedSprite);
  // Reading may have changed the sprite names, so the cached sprites are dropped and loaded again
  // at the next press or release.
  if (v.isReading()) pressed_ = unpressed_ = nullptr;
}

// ScrollRectEx -------------------------------------------------------------------------------

template <class T>
void ScrollRectEx::propagate(PointerEventData& e) {
  // Sends the event to parents that implement T, with the search narrowed by
  // _searchOnlyTheseParents. T's own call function picks the matching handler method.
  Extensions::TellEvent_toSame_uiParent<T>(this, std::function<void(T*)>([&e](T* h) { T::call(*h, e); }),
                                           &_searchOnlyTheseParents);
}

// Both the parents and this view get the event, since the direction that decides who takes the
// drag is not known yet.
void ScrollRectEx::onInitializePotentialDrag(PointerEventData& e) {
  propagate<engine::ui::InitializePotentialDragHandler>(e);
  ScrollRect::onInitializePotentialDrag(e);
}

void ScrollRectEx::onBeginDrag(PointerEventData& e) {
  // The larger component of the movement decides. In a view that scrolls only vertically, a delta
  // of (8, 3) goes to the parents and (3, 8) scrolls here. Equal components keep the drag here, as
  // does a view with both axes enabled.
  float dx = std::abs(e.delta.x), dy = std::abs(e.delta.y);
  if ((!horizontal && dx > dy) || (!vertical && dx < dy))
    routeToParent = true;
  else
    routeToParent = false;
  if (routeToParent)
    propagate<engine::ui::BeginDragHandler>(e);
  else
    ScrollRect::onBeginDrag(e);
}

// Follows the choice made when the drag began, so a change of direction midway does not switch the
// receiver.
void ScrollRectEx::onDrag(PointerEventData& e) {
  if (routeToParent)
    propagate<engine::ui::DragHandler>(e);
  else
    ScrollRect::onDrag(e);
}

void ScrollRectEx::onEndDrag(PointerEventData& e) {
  if (routeToParent)
    propagate<engine::ui::EndDragHandler>(e);
  else
    ScrollRect::onEndDrag(e);
  // Cleared only after the end event is delivered, so whoever received the beginning also receives
  // the end.
  routeToParent = false;
}

void ScrollRectEx::describeFields(engine::FieldVisitor& v) {
  ScrollRect::describeFields(v);
  engine::field(v, "_searchOnlyTheseParents", _searchOnlyTheseParents);
}

}  // namespace hw

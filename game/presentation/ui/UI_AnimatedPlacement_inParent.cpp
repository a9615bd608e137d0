/*
 * Places and sizes a rectangle by shares of its parent, afresh each frame, so animated share
 * values and parent size changes take effect without a notification. The callback is registered at
 * creation and removed at destruction.
 */
#include "game/presentation/ui/UI_AnimatedPlacement_inParent.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

void UI_AnimatedPlacement_inParent::onCreated() {
  // A rectangle already assigned is kept; otherwise the object's own one is used.
  if (!_myTransf)
    _myTransf = engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
  Core::registerForUpdate(Callback0(this, &UI_AnimatedPlacement_inParent::UpdateMe));
}
void UI_AnimatedPlacement_inParent::onDestroyed() {
  // The pair of object and method must match the one registered, or Core would keep calling a
  // destroyed component.
  Core::unregisterForUpdate(Callback0(this, &UI_AnimatedPlacement_inParent::UpdateMe));
}

void UI_AnimatedPlacement_inParent::UpdateMe() {
  engine::ui::RectTransform* rt = _myTransf.get();
  if (!rt) return;
  // Equal minimum and maximum anchors pin the rectangle to one point, so its size does not stretch
  // with the parent. This comes before the sizing, which works from the current anchors.
  rt->setAnchors({_xPcnt_inParent, _yPcnt_inParent}, {_xPcnt_inParent, _yPcnt_inParent});
  rt->setAnchoredPosition({0.5f, 0.5f});
  glm::vec2 ref{static_cast<float>(world().screenWidth), static_cast<float>(world().screenHeight)};
  if (rt->gameObject().parent()) {
    engine::ui::RectTransform* p = rt->parentRect();
    if (!p) return;
    ref = p->size();
  }
  // A parent 400 wide and a share of 0.5 give a width of 200. An axis whose switch is off keeps
  // its size.
  if (adjustWidth) rt->setSizeWithCurrentAnchors(engine::ui::Axis2::Horizontal, ref.x * width_PcntOfParentWidth);
  if (adjustHeight) rt->setSizeWithCurrentAnchors(engine::ui::Axis2::Vertical, ref.y * height_PcntOfParentHeight);
}

void UI_AnimatedPlacement_inParent::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_myTransf", _myTransf);
  engine::field(v, "_xPcnt_inParent", _xPcnt_inParent);
  engine::field(v, "_yPcnt_inParent", _yPcnt_inParent);
  engine::field(v, "adjustWidth", adjustWidth);
  engine::field(v, "width_PcntOfParentWidth", width_PcntOfParentWidth);
  engine::field(v, "adjustHeight", adjustHeight);
  engine::field(v, "height_PcntOfParentHeight", height_PcntOfParentHeight);
}

}  // namespace hw

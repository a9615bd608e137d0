/*
 * Multiplies a viewport's size by two fixed fractions at each update from Core and stores the
 * products as an element's preferred size, from creation until destruction.
 */
#include "game/presentation/ui/LayoutElementRatioKeeper.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/Core.h"

namespace hw {

void LayoutElementRatioKeeper::onCreated() {
  // Authored without an element: it takes the one on its own object.
  if (!_layoutElem)
    _layoutElem = engine::Handle<engine::ui::LayoutElement>(gameObject().getComponent<engine::ui::LayoutElement>());
  Core::registerForUpdate(Callback0(this, &LayoutElementRatioKeeper::Step));
}
void LayoutElementRatioKeeper::onDestroyed() {
  // Builds the same object and method pair as onCreated(), which identifies the registration to
  // remove; a callback left behind would point at a destroyed component.
  Core::unregisterForUpdate(Callback0(this, &LayoutElementRatioKeeper::Step));
}

void LayoutElementRatioKeeper::Step() {
  engine::ui::RectTransform* vp = _viewportRect.get();
  engine::ui::LayoutElement* le = _layoutElem.get();
  if (!vp || !le) return;
  glm::vec2 s = vp->size();
  // A viewport 800 wide and a ratio of 0.5 give 400. An ignored axis keeps the preferred size it
  // already had.
  if (!_ignoreWidth) le->setPreferredWidth(_widthHeight_ratio.x * s.x);
  if (!_ignoreHeight) le->setPreferredHeight(_widthHeight_ratio.y * s.y);
}

void LayoutElementRatioKeeper::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_viewportRect", _viewportRect);
  engine::field(v, "_widthHeight_ratio", _widthHeight_ratio);
  engine::field(v, "_ignoreWidth", _ignoreWidth);
  engine::field(v, "_ignoreHeight", _ignoreHeight);
  engine::field(v, "_layoutElem", _layoutElem);
}

}  // namespace hw

/*
 * Fits a rectangle's horizontal anchors to its parent's aspect ratio, and describes the field of a
 * small mask component.
 */
#include "game/presentation/ui/Offset_UIAnchor_forWideScreens.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace hw {

void Offset_UIAnchor_forWideScreens::CheckForOffset() {
  auto* rt = gameObject().getComponent<engine::ui::RectTransform>();
  engine::ui::RectTransform* parent = rt ? rt->parentRect() : nullptr;
  if (!rt || !parent) return;
  // The floor of 1 keeps the division defined for a parent without height.
  float W = parent->size().x, H = std::max(1.0f, parent->size().y);
  float A = W / H;
  glm::vec2 mn = rt->anchorMin(), mx = rt->anchorMax();
  if (A >= 16.0f / 9.0f) {
    // A 2000 by 1000 parent has A = 2, so b = (1 - 0.8888889) / 2 = 0.0556; the column spans
    // 0.0556 to 0.9444, about 1778 wide.
    float b = (A * 0.5f - 0.8888889f) / A;
    mn.x = b;
    mx.x = 1 - b;
  } else {
    mn.x = 0;
    mx.x = 1;
  }
  rt->setAnchors(mn, mx);
  rt->setOffsetMin({0, 0});
  rt->setOffsetMax({0, 0});
}

void Disable_UI_Mask2D_if_Editing::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_mask", _mask);
}

}  // namespace hw

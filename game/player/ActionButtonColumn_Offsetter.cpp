/*
 * Shifts a button column by moving one anchor of its footer and header, then has the dependent
 * widgets update. Derived classes choose the side and the setting.
 */
#include "game/player/ActionButtonColumn_Offsetter.h"

#include <glm/common.hpp>

#include "engine/core/fields.h"

namespace hw {

void ActionButtonColumn_Offsetter::moveColumn(float setting01, bool isLeftColumn) {
  // A setting of 0.5 gives x = 0.065, so a right column's anchor ends at 0.935. Settings outside 0
  // to 1 are not clamped.
  const float x = glm::mix(0.0f, kMaxInward, setting01);
  for (engine::ui::RectTransform* rt : {footer.get(), header.get()}) {
    if (!rt) continue;
    if (isLeftColumn)
      rt->setAnchorMin({x, rt->anchorMin().y});
    else
      rt->setAnchorMax({1 - x, rt->anchorMax().y});
    rt->setOffsetMin({0, 0});
    rt->setOffsetMax({0, 0});
  }
  // Runs after both rectangles have moved, so the widgets measure the final layout.
  for (const auto& w : _update_if_OffsetChanged)
    if (UI_with_OptimizedUpdates* u = w.get()) u->ManuallyUpdate();
}

void ActionButtonColumn_Offsetter::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "header", header);
  engine::field(v, "footer", footer);
  engine::field(v, "_update_if_OffsetChanged", _update_if_OffsetChanged);
}

}  // namespace hw

/*
 * Mirrors sizes on each OnUpdate call by reading the source through the LayoutElementSource
 * interface and writing only minimums that differ.
 */
#include "game/presentation/ui/CopyLayoutElem_dimensions.h"

#include "engine/core/fields.h"

namespace hw {

void CopyLayoutElem_dimensions::OnUpdate() {
  engine::ui::LayoutElement* me = _my_layoutElem.get();
  // The handle holds a plain component, so the cast finds out whether it reports layout sizes; a
  // missing or unsuitable source gives null and the update ends.
  auto* src = dynamic_cast<engine::ui::LayoutElementSource*>(_copyFrom_iLayoutElement.get());
  if (!me || !src) return;
  if (_copyMinWidth && me->minWidth_ != src->minWidth()) me->setMinWidth(src->minWidth());
  if (_copyMinHeight && me->minHeight_ != src->minHeight()) me->setMinHeight(src->minHeight());
  // Runs after the minimum copy, so it wins when both flags are on: minimum 10 and preferred 50
  // leave the width at 50.
  if (_copyPreferredWidth && me->minWidth_ != src->preferredWidth()) me->setMinWidth(src->preferredWidth());
  if (_copyPreferredHeight && me->minHeight_ != src->preferredHeight()) me->setMinHeight(src->preferredHeight());
}

void CopyLayoutElem_dimensions::describeFields(engine::FieldVisitor& v) {
  UI_with_OptimizedUpdates::describeFields(v);
  engine::field(v, "_my_layoutElem", _my_layoutElem);
  engine::field(v, "_copyFrom_iLayoutElement", _copyFrom_iLayoutElement);
  engine::field(v, "_copyMinWidth", _copyMinWidth);
  engine::field(v, "_copyMinHeight", _copyMinHeight);
  engine::field(v, "_copyPreferredWidth", _copyPreferredWidth);
  engine::field(v, "_copyPreferredHeight", _copyPreferredHeight);
}

}  // namespace hw

/*
 * Derives one side of a rectangle from the other through a width-to-height ratio, each time the
 * base class calls OnUpdate.
 */
#include "game/presentation/ui/OptimizedAspectRatioFitter.h"

#include "engine/core/fields.h"

namespace hw {

void OptimizedAspectRatioFitter::OnUpdate() {
  engine::ui::RectTransform* rt = _rt.get();
  if (!rt) return;
  // Replacing 0 by 1 avoids a division by zero below.
  float ratio = _aspectRatio == 0 ? 1.0f : _aspectRatio;
  // With a ratio of 2, a width of 400 gives a height of 200; in the other branch a height of 200
  // gives a width of 400.
  if (_aspectMode == engine::ui::AspectRatioFitter::AspectMode::WidthControlsHeight)
    rt->setSizeWithCurrentAnchors(engine::ui::Axis2::Vertical, rt->size().x / ratio);
  else
    rt->setSizeWithCurrentAnchors(engine::ui::Axis2::Horizontal, rt->size().y * ratio);
}

void OptimizedAspectRatioFitter::describeFields(engine::FieldVisitor& v) {
  UI_with_OptimizedUpdates::describeFields(v);
  engine::field(v, "_aspectMode", _aspectMode);
  engine::field(v, "_aspectRatio", _aspectRatio);
  engine::field(v, "_rt", _rt);
}

}  // namespace hw

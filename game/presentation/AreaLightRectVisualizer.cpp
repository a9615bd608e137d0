/*
 * Only exposes two tint values to the field system; nothing here computes or applies them.
 */
#include "game/presentation/AreaLightRectVisualizer.h"

#include "engine/core/fields.h"
#include "engine/render/renderer.h"

namespace hw {

void AreaLightRectVisualizer::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_tint_all_lightRects", _tint_all_lightRects);
  engine::field(v, "_prevTint", _prevTint);
}

}  // namespace hw

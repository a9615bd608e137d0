// AreaLightRectVisualizer: an editor marker: the tint of the scene's area-light rectangles, drawn by nothing here.
#pragma once

#include "engine/core/component.h"

namespace hw {

class AreaLightRectVisualizer : public engine::Component {
 public:
  float _tint_all_lightRects = 1;
  float _prevTint = 0;
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw

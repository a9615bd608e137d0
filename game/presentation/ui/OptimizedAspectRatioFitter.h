// OptimizedAspectRatioFitter: a budgeted aspect fitter: width controls height (mode 1), or height
// controls width (any other mode). A ratio of 0 counts as 1.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class OptimizedAspectRatioFitter : public UI_with_OptimizedUpdates {
 public:
  engine::ui::AspectRatioFitter::AspectMode _aspectMode = engine::ui::AspectRatioFitter::AspectMode::None;
  float _aspectRatio = 1;
  engine::Handle<engine::ui::RectTransform> _rt;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;
};

}  // namespace hw

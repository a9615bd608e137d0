// GridLayoutGroupContentResizer: a grid layout group whose cell size follows its own size: a
// share of its width (or height) and an aspect (authored, or the screen's), or a stretch to its
// other dimension. An authored aspect of exactly 0 is replaced by 1.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class GridLayoutGroupContentResizer : public engine::ui::GridLayoutGroup {
 public:
  enum class Orientation { WidthControllsHeight = 0, HeightControllsWidth = 1 };
  Orientation _orientation = Orientation::WidthControllsHeight;
  float _aspectRatio = 1;
  bool _orUseScreenAspect = false;
  bool _dontAspect_butStretchToUs = false;
  float percent_ofOurSize = 0.2f;
  engine::Handle<engine::ui::RectTransform> _rectTransf;

  void Init();
  void Resize();
  void onRectTransformDimensionsChange() override;
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw

// KeepLayoutElem_PcntOther: keeps a layout element's minimum height (or width) at a share of a
// reference rectangle's size, or of the screen's (budgeted). Writes only when the value differs.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class KeepLayoutElem_PcntOther : public UI_with_OptimizedUpdates {
 public:
  engine::Handle<engine::ui::LayoutElement> _elem;
  float _pcntDimension = 1;
  bool _isVertical = true;
  bool _reference_oppositeDimension = false;
  engine::Handle<engine::ui::RectTransform> _reference_nullIfScreen;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;
};

}  // namespace hw

// CopyLayoutElem_dimensions: copies another object's reported layout sizes into a layout
// element's minimum sizes (budgeted). The preferred sizes land in the minimums too.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/layout.h"
#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class CopyLayoutElem_dimensions : public UI_with_OptimizedUpdates {
 public:
  engine::Handle<engine::ui::LayoutElement> _my_layoutElem;
  /// Any component that reports layout sizes (a text, an image, a layout element or group).
  engine::Handle<engine::Component> _copyFrom_iLayoutElement;
  bool _copyMinWidth = true;
  bool _copyMinHeight = true;
  bool _copyPreferredWidth = true;
  bool _copyPreferredHeight = true;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;
};

}  // namespace hw

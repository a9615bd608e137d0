// Offset_UIAnchor_forWideScreens: on a parent wider than 16:9, narrows the anchors to a centred
// column 16/9 of the parent's height wide; otherwise spans the whole width. Once, when created.
// Also Disable_UI_Mask2D_if_Editing: enables its clipping mask when created.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace hw {

class Offset_UIAnchor_forWideScreens : public engine::Component {
 public:
  void CheckForOffset();

 protected:
  void onCreated() override { CheckForOffset(); }
};

class Disable_UI_Mask2D_if_Editing : public engine::Component {
 public:
  engine::Handle<engine::ui::RectMask2D> _mask;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override {
    if (engine::ui::RectMask2D* m = _mask.get()) m->setEnabled(true);
  }
};

}  // namespace hw

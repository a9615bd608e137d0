// Z_offsetter_rel_screenSize: every frame, the local z becomes the screen's width (or height)
// in inches times a share. Nothing when the screen reports no pixel density.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

class Z_offsetter_rel_screenSize : public CoreStepComponent {
 public:
  float _zOffsetPcnt_relScreenSize = 0;
  bool _is_relativeTo_ScreenWidth = false;
  engine::Handle<engine::ui::RectTransform> _rectTransf;
  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void step() override { Step(); }
  void onStart() override;
};

}  // namespace hw

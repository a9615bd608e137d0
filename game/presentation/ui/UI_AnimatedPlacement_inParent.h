// UI_AnimatedPlacement_inParent: every frame, anchors the rectangle at a share point of its
// parent (anchored position half a unit) and optionally sizes it by shares of the parent (or of
// the screen without a parent). Sizing is skipped under a parent that is not a UI rectangle.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class UI_AnimatedPlacement_inParent : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> _myTransf;
  float _xPcnt_inParent = 0.5f;
  float _yPcnt_inParent = 0.5f;
  bool adjustWidth = false;
  float width_PcntOfParentWidth = 1;
  bool adjustHeight = false;
  float height_PcntOfParentHeight = 1;
  void UpdateMe();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

}  // namespace hw

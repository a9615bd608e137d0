// UI_MatchScreen_dimension: every frame, the rectangle's width and/or height follow shares of
// the screen's size in pixels (set along each axis with the anchors kept).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class UI_MatchScreen_dimension : public engine::Component {
 public:
  engine::Handle<engine::ui::RectTransform> _myTransf;
  bool matchHeight = false;
  bool matchWidth = false;
  float pcntWidth = 1;
  float pcntHeight = 1;
  void UpdateMe();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

}  // namespace hw

// Animatable_ScrollRectDriver: two plain numbers that an animation clip drives, copied into a
// scroll view's normalised position every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"

namespace hw {

class Animatable_ScrollRectDriver : public engine::Component {
 public:
  float _horizNormalizedPos = 0;
  float _vertNormalizedPos = 0;
  engine::Handle<engine::ui::ScrollRect> _scrollRect;

  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

}  // namespace hw

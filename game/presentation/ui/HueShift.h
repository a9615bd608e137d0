// HueShift: writes the hue-shift properties of its renderer as per-renderer overrides (no
// material copy) every frame while the renderer is active and enabled.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

class HueShift : public CoreStepComponent {
 public:
  float Shift = 0;
  float Saturation = 1;
  float LowerLimit = 0;
  float UpperLimit = 1;
  bool Inverted = false;
  engine::Handle<engine::Renderer> _renderer;

  void Step();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void step() override { Step(); }
  void onStart() override;
};

}  // namespace hw

// Light_Fade: fades its light along `_intensityCurve` over `_duration` after `_delay` (game time), once or
// looping. Without `_loop` it switches the light off at the end and disables itself; enabling it again
// restarts it.
#pragma once

#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "game/foundation/CoreStepComponent.h"

namespace engine {
class Light;
}

namespace hw {

class Light_Fade : public CoreStepComponent {
 public:
  bool _loop = false;
  float _duration = 1;
  float _delay = 0;
  engine::Curve _intensityCurve{{{0, 0, 0, 0}, {1, 1, 0, 0}}};  // ease in and out
  engine::Handle<engine::Light> _light;
  float _intensity = 0;  ///< the light's intensity when the component started (the base)
  float _time = 0;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onEnable() override;
  void onStart() override;

 private:
  void step() override;
};

}  // namespace hw

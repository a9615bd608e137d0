// Light_Particle_Trigger: every `_minDelay`..`_maxDelay` seconds (game time) re-enables the Light_Fade
// components and plays the particle systems on its object and its active children.
#pragma once

#include "game/foundation/CoreStepComponent.h"

namespace hw {

class Light_Particle_Trigger : public CoreStepComponent {
 public:
  float _minDelay = 0;
  float _maxDelay = 0;
  float _next = 0;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onStart() override;

 private:
  void step() override;
};

}  // namespace hw

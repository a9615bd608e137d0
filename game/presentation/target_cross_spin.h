// target_cross_spin: spins about its own y axis and punches its scale by -0.3 every `_pulsateInterval`
// seconds. Angles in degrees; frame time is the scaled one, so it crawls while paused.
#pragma once

#include <glm/glm.hpp>

#include "game/foundation/CoreStepComponent.h"

namespace hw {

class target_cross_spin : public CoreStepComponent {
 public:
  float _spinSpeed = 10;
  float _pulsateInterval = 2;
  float _lastPulsateTime = -1;

  /// The running punch, if any: its start in game time and its duration.
  bool punching() const { return punchActive_; }
  float punchDuration() const { return punchDuration_; }
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void step() override;
  void completePunch();
  bool punchActive_ = false;
  double punchStart_ = 0;
  float punchDuration_ = 0;
  glm::vec3 punchBase_{1};
};

/// The punch-scale curve of the tweening component: the offset (as a fraction of the punch) at
/// `progress` 0..1, with `vibrato` oscillations and `elasticity` 0..1 (how far it swings back).
float punchCurve(float progress, int vibrato, float elasticity);

}  // namespace hw

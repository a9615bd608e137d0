// BetterRotationScript: turns `degreesPerSecond` (scaled game time) about its own up axis.
#pragma once

#include "game/foundation/CoreStepComponent.h"

namespace hw {

class BetterRotationScript : public CoreStepComponent {
 public:
  float degreesPerSecond = 120;
  void describeFields(engine::FieldVisitor& v) override;

 private:
  void step() override;
};

}  // namespace hw

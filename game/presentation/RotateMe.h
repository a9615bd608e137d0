// RotateMe: turns by (xSpeed, ySpeed, zSpeed) degrees about its own axes every frame, not scaled by time.
// Unlike the other spinners it takes the engine's own per-frame call.
#pragma once

#include "engine/core/component.h"

namespace hw {

class RotateMe : public engine::Component {
 public:
  float xSpeed = 0, ySpeed = 0, zSpeed = 0;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
  void onUpdate() override;
};

}  // namespace hw

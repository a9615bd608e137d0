// RotateObject: turns 15 degrees a second (scaled game time) about the world's up axis, in Core's
// per-frame step.
#pragma once

#include "engine/core/component.h"

namespace hw {

class RotateObject : public engine::Component {
 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void step();
};

}  // namespace hw

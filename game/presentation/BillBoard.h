// BillBoard: takes the main camera's world rotation every frame (Core's per-frame step).
#pragma once

#include "game/foundation/CoreStepComponent.h"

namespace hw {

class BillBoard : public CoreStepComponent {
 private:
  void step() override;
};

}  // namespace hw

// DisableMeshAtRuntime: switches off the renderer on its object before its first frame.
#pragma once

#include "engine/core/component.h"

namespace hw {

class DisableMeshAtRuntime : public engine::Component {
 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
};

}  // namespace hw

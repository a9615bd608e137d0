// SelfDestruct: destroys its object `selfdestruct_in` seconds after its first frame; 0 never.
#pragma once

#include "engine/core/component.h"

namespace hw {

class SelfDestruct : public engine::Component {
 public:
  float selfdestruct_in = 4;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override;
};

}  // namespace hw

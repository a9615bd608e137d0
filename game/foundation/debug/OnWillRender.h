// OnWillRender: empty first-frame and per-frame steps.
#pragma once

#include "engine/core/component.h"

namespace hw {

class OnWillRender : public engine::Component {
 protected:
  void onStart() override {}
  void onUpdate() override {}
};

}  // namespace hw

// raycastTest: logs a UI pointer-down on its object and clears the event's used mark. The UI's
// pointer-event routing calls OnPointerDown with the event's used mark.
#pragma once

#include "engine/core/component.h"

namespace hw {

class raycastTest : public engine::Component {
 public:
  void OnPointerDown(bool& eventUsed);
};

}  // namespace hw

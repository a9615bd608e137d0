// OffScreenUI_Cull: switches listed objects and components off while its rectangle is off
// screen and on while it is on screen (every frame, so others' changes are undone).
#pragma once

#include <vector>

#include "game/presentation/ui/UI_OffscreenDetector.h"

namespace hw {

class OffScreenUI_Cull : public UI_OffscreenDetector {
 public:
  std::vector<engine::Handle<engine::Component>> _optionalComponents_to_On_Off;
  std::vector<engine::Handle<engine::GameObject>> _optionalGO_to_On_Off;

  void toggleElements_ifNeeded(bool requiredValue);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate_InScreen() override { toggleElements_ifNeeded(true); }
  void OnUpdate_OffScreen() override { toggleElements_ifNeeded(false); }
};

}  // namespace hw

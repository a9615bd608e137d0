// DebugToggleEntities: six groups of scene objects, each switched on and off from a UI button.
// Toggling a group flips its flag and enables or disables, to match, every renderer on the group's
// objects and their active descendants. disableHUD() flips the HUD while exactly two fingers touch.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace hw {

class DebugToggleEntities : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> _elems0, _elems1, _elems2, _elems3, _elems4, _elems5;
  bool elems0_isOn = true, elems1_isOn = true, elems2_isOn = true, elems3_isOn = true, elems4_isOn = true,
       elems5_isOn = true;
  engine::Handle<engine::GameObject> hud;

  void ToggleSection0() { toggle(_elems0, elems0_isOn); }
  void ToggleSection1() { toggle(_elems1, elems1_isOn); }
  void ToggleSection2() { toggle(_elems2, elems2_isOn); }
  void ToggleSection3() { toggle(_elems3, elems3_isOn); }
  void ToggleSection4() { toggle(_elems4, elems4_isOn); }
  void ToggleSection5() { toggle(_elems5, elems5_isOn); }
  void disableHUD();

 private:
  void toggle(const std::vector<engine::Handle<engine::GameObject>>& group, bool& isOn);
};

}  // namespace hw

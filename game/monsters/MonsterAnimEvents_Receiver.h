// MonsterAnimEvents_Receiver: a monster's animation-event receiver. Monster abilities subscribe to
// the visual-effect events while alive; each acts only on events whose code name is its class name.
#pragma once

#include <string>

#include "game/presentation/anim/AnimatorEvents_Receiver.h"

namespace hw {

class MonsterAnimEvents_Receiver : public AnimatorEvents_Receiver {
 public:
  Guaranteed_AbilEvent_FuncPtr _on_abil_VFX_event;

  void On_Abil_VFX(const Guaranteed_AnimEvent& smb_event, const std::string& abil_CodeName) {
    if (!_on_abil_VFX_event.empty()) _on_abil_VFX_event(smb_event, abil_CodeName);
  }
};

}  // namespace hw

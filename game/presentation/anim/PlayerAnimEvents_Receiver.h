// PlayerAnimEvents_Receiver: the player's animation-event receiver. Abilities subscribe to the VFX
// events, worn gear to the gear-fade events; handlers compare the sender name with their own.
#pragma once

#include "game/presentation/anim/AnimatorEvents_Receiver.h"

namespace hw {

class PlayerAnimEvents_Receiver : public AnimatorEvents_Receiver {
 public:
  Guaranteed_AbilEvent_FuncPtr _on_abil_VFX_event;
  Guaranteed_AbilEvent_FuncPtr _on_abil_GearFade_event;

  void On_Abil_VFX(const Guaranteed_AnimEvent& event, const std::string& abil_CodeName) {
    if (!_on_abil_VFX_event.empty()) _on_abil_VFX_event(event, abil_CodeName);
  }
  void On_Abil_GearFade(const Guaranteed_AnimEvent& event, const std::string& abil_CodeName) {
    if (!_on_abil_GearFade_event.empty()) _on_abil_GearFade_event(event, abil_CodeName);
  }

  /// Room in the VFX list for one running instance of each of the eight equipped abilities: they
  /// subscribe when used and leave when they end, so the list's first fights find it sized.
  static constexpr size_t kVfxSubscribersReserved = 8;

 protected:
  void Awake_callback() override { _on_abil_VFX_event.reserve(kVfxSubscribersReserved); }
};

}  // namespace hw

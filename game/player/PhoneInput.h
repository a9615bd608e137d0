// PhoneInput: the device's vibration for the game. VibratePhone_ifAllowed needs no instance: it
// vibrates the device of the live Core's world once, when the player's vibration setting is on
// (nothing without a live Core). The component itself only claims the class-wide instance.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hw {

class PhoneInput : public engine::Component {
 public:
  static PhoneInput* instance() { return _instance.get(); }
  /// One standard vibration of the device while Settings::isVibration(); else nothing.
  static void VibratePhone_ifAllowed();

 protected:
  void onCreated() override;

 private:
  static engine::Handle<PhoneInput> _instance;
};

}  // namespace hw

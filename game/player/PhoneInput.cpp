/*
 * Gives the game one access point for phone vibration, held as a single instance that is claimed
 * on creation.
 */
#include "game/player/PhoneInput.h"

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/settings/Settings.h"

namespace hw {

engine::Handle<PhoneInput> PhoneInput::_instance;

void PhoneInput::onCreated() { Extensions::TrySet_SingletonInstance(this, _instance); }

void PhoneInput::VibratePhone_ifAllowed() {
  if (!Settings::isVibration()) return;
  // The device is reached through Core's world, so without a Core the request is dropped silently.
  if (Core* core = Core::instance()) core->world().device().vibrate();
}

}  // namespace hw

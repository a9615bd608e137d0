/*
 * Checks that a phone vibration goes through the live Core to the device, obeys the vibration
 * setting and does nothing without a Core.
 */
#include "game/player/PhoneInput.h"

#include <gtest/gtest.h>

#include "game/foundation/CoreClassWide.h"
#include "game/foundation/settings/Settings.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

TEST(PhoneInput, VibratesTheDeviceOnlyWhileTheSettingAllowsIt) {
  Settings::ResetClassWide_forTests();
  GameWorld w;
  int hooked = 0;
  w.world.device().vibrateHook = [&hooked] { ++hooked; };
  PhoneInput::VibratePhone_ifAllowed();
  EXPECT_EQ(w.world.device().vibrations, 1);
  EXPECT_EQ(hooked, 1);
  Settings::isVibration(false, false);
  PhoneInput::VibratePhone_ifAllowed();
  // The count stays at 1 from the first call, so the second call never reached the device.
  EXPECT_EQ(w.world.device().vibrations, 1);
  Settings::ResetClassWide_forTests();
}

TEST(PhoneInput, WithoutALiveCoreNothingHappens) {
  Settings::ResetClassWide_forTests();
  CoreClassWide classWide;  // the driver state of a game whose Core is gone
  // There is no device to count on here; the check is that the call returns and brings no Core
  // into being.
  PhoneInput::VibratePhone_ifAllowed();
  EXPECT_EQ(Core::instance(), nullptr);
}

TEST(PhoneInput, TheFirstInstanceKeepsTheSlot) {
  GameWorld w;
  PhoneInput* first = w.world.createObject("phone")->addComponent<PhoneInput>();
  w.world.createObject("phone 2")->addComponent<PhoneInput>();
  w.run();
  EXPECT_EQ(PhoneInput::instance(), first);
}

}  // namespace
}  // namespace hw::test

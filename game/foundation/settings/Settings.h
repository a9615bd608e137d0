// Settings: the player's stored settings (vibration, camera shake, master volume, action-button
// offsets, nameplate and marker sizes, accelerometer calibration), class-wide like the rest of the
// game's start-up services.
//
// Rules:
// - The values are class-wide fields with defaults. InitByCore_duringAwake (a Core start-up step)
//   loads them from the preference store, applies the master volume and the engine start-up
//   settings (frame rate, log, time scale). Every setter writes its own key through at once.
// - The preference store and the audio settings are the app's: it creates them, hands them over
//   with InstallServices before the first Core is created, and keeps them alive until the game is
//   gone (or installs null before destroying them). Without a store the values live in memory only.
// - The world (device, clock) is reached through the live Core; without one, vibration is skipped
//   and the platform counts as not Android.
// - Loaded values are checked: a stored float that is not finite counts as absent; the volume and
//   the offsets are clamped to 0..1, the accelerometer limit to what its setter accepts, the sizes
//   to kMinSize..kMaxSize.
#pragma once

#include <glm/glm.hpp>

#include "game/foundation/FunctionPointers.h"

namespace engine::prefs {
class PreferenceStore;
}
namespace engine::audio {
struct AudioSettings;
}

namespace hw {

class Settings {
 public:
  // Services ----------------------------------------------------------------------------------
  /// Hands over the app's preference store and audio settings (either may be null). Not owned.
  static void InstallServices(engine::prefs::PreferenceStore* store, engine::audio::AudioSettings* audio);
  /// The installed preference store (null when none); for the game's other persistent flags.
  static engine::prefs::PreferenceStore* preferenceStore() { return _store; }
  /// Moves the right action-button group inward again when the stored right offset was absent at
  /// load; set by the group's offsetter once it exists (it calls its own Offset() when live).
  static inline void (*reapply_RightActionButtonOffset)() = nullptr;

  // Start-up and reset --------------------------------------------------------------------------
  /// Loads every stored setting, then applies the frame rate (60), the log (debug builds only)
  /// and the time scale (1). Install with Core::setStartupInit(Core::StartupStep::Settings, ...).
  static void InitByCore_duringAwake();
  /// Back to the defaults through the setters (stored), the two offsets in memory only; then
  /// raises onResetSettings.
  static void ResetSettings();
  static inline ZeroArgFunctionPointer onResetSettings;

  // Accelerometer -------------------------------------------------------------------------------
  static constexpr float accel_minAllowed = 0.02f;
  static float accel_maxReading() { return _accel_maxReading; }
  /// Refused (logged, no change) below accel_minAllowed + 0.005 or above 1.
  static void accel_maxReading(float newMaxReading_01);
  static const glm::mat4& phone_originalRotMatrix() { return _phone_originalRotMatrix; }
  /// The calibration becomes the inverse of the rotation turning (0, 0, -1) into the vector
  /// (identity for a zero or non-finite vector). In memory only.
  static void phone_originalAccel(glm::vec3 originalAcceleration_vec);

  // Toggles -------------------------------------------------------------------------------------
  static bool isVibration() { return _enableVibration; }
  /// Sets and stores; vibrates once when switched on with `demonstrate`.
  static void isVibration(bool shouldVbirate_OrNot, bool demonstrate);
  static bool isCameraShake() { return _enableCameraShake; }
  static void isCameraShake(bool canCameraShake_orNot);

  // Volume --------------------------------------------------------------------------------------
  static float globalVolume() { return _globalVolume; }
  /// Clamped to 0..1, applied as the master volume and stored. A value that is not finite is refused.
  static void globalVolume(float zero_to_one_volume);

  // Action-button offsets (0..1 by convention, not clamped when set) -----------------------------
  static float offsetLeft_abilButton_UI() { return _offsetLeft_abilButton_UI; }
  static void offsetLeft_abilButton_UI(float amount_01);
  static float offsetRight_abilButton_UI() { return _offsetRight_abilButton_UI; }
  static void offsetRight_abilButton_UI(float amount_01);
  /// True on Android.
  static bool is_ShouldApply_PlayerAbil_UI_Offset();

  // Sizes ---------------------------------------------------------------------------------------
  static constexpr float kMinSize = 0.05f;  ///< smallest size factor accepted from the store
  static constexpr float kMaxSize = 20.0f;  ///< largest size factor accepted from the store
  static float abilIcons_size() { return _abilIcons_size; }
  static void abilIcons_size(float newSize);
  static float nameplates_size() { return _nameplates_size; }
  static void nameplates_size(float newSize);
  static float villager_UImakerSize() { return _villager_UImakerSize; }
  static void villager_UImakerSize(float newSize);

  /// Defaults back, services and hook cleared, listeners dropped. For tests.
  static void ResetClassWide_forTests();

 private:
  static inline glm::mat4 _phone_originalRotMatrix{1.0f};
  static inline float _accel_maxReading = 0.25f;
  static inline bool _enableVibration = true;
  static inline bool _enableCameraShake = true;
  static inline float _globalVolume = 1;
  static inline float _offsetLeft_abilButton_UI = 0;
  static inline float _offsetRight_abilButton_UI = 0;
  static inline float _abilIcons_size = 1;
  static inline float _nameplates_size = 1;
  static inline float _villager_UImakerSize = 1;

  static void storeFloat(const char* key, float value);
  static void storeBool(const char* key, bool value);

  static inline engine::prefs::PreferenceStore* _store = nullptr;
  static inline engine::audio::AudioSettings* _audio = nullptr;
};

}  // namespace hw

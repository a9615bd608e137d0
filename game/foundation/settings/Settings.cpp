/*
 * Holds the player's options in memory and writes changes through to a preference store under
 * fixed keys. InstallServices has to run before InitByCore_duringAwake, which reads the stored
 * values, holds them to their ranges and sets up logging and the clock. Afterwards each setter
 * updates its member and then the store. Device and clock are reached through the live Core, and
 * the code copes with Core, store or audio being absent.
 */
#include "game/foundation/settings/Settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/audio/audio_settings.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/Core.h"

namespace hw {

namespace {

// The keys are an external interface: written exactly so (note the plural of the two offsets).
constexpr const char* kAccelMaxReading = "_accel_maxReading";
constexpr const char* kEnableVibration = "_enableVibration";
constexpr const char* kEnableCameraShake = "_enableCameraShake";
constexpr const char* kGlobalVolume = "_globalVolume";
constexpr const char* kOffsetLeft = "_offsetLeft_abilButtons_UI";
constexpr const char* kOffsetRight = "_offsetRight_abilButtons_UI";
constexpr const char* kAbilIconsSize = "_abilIcons_size";
constexpr const char* kNameplatesSize = "_nameplates_size";
constexpr const char* kVillagerMarkSize = "_villager_UImakerSize";

constexpr float kTargetFrameRate = 60;

// Just below 0.025 in 32-bit float, so 0.025 itself is accepted.
constexpr float kAccelMinAccepted = Settings::accel_minAllowed + 0.005f;

// Development builds (Debug and RelWithDebInfo, the default) keep the log; Release switches it off.
#ifdef HW_DEVELOPMENT_BUILD
constexpr bool kDebugBuild = true;
#else
constexpr bool kDebugBuild = false;
#endif

engine::World* liveWorld() {
  Core* core = Core::instance();
  return core ? &core->world() : nullptr;
}

// Also false while there is no live Core, so the right offset then defaults to 0.
bool isAndroid() {
  engine::World* world = liveWorld();
  return world && world->device().platform == "Android";
}

float defaultRightOffset() { return isAndroid() ? 0.5f : 0.0f; }

/// True (and logged) when `value` cannot be a setting.
bool refusedAsNotFinite(float value, const char* property) {
  if (std::isfinite(value)) return false;
  engine::log::error(std::string("attempted to store '") + property + "' that is not a finite number, in Settings");
  return true;
}

/// The stored float, or none when absent, of another kind or not finite.
std::optional<float> loadFloat(engine::prefs::PreferenceStore* store, const char* key) {
  if (!store || !store->hasKey(key)) return std::nullopt;
  // NaN is the fallback because any finite number could be mistaken for a real setting; the check
  // below turns it into none.
  float v = store->getFloat(key, std::numeric_limits<float>::quiet_NaN());
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<bool> loadBool(engine::prefs::PreferenceStore* store, const char* key) {
  if (!store || !store->hasKey(key)) return std::nullopt;
  // Only 1 means true, so a present key holding 2 reads as false. An absent key gives none
  // instead, which lets the caller keep its present value.
  return store->getInt(key, 0) == 1;
}

}  // namespace

void Settings::InstallServices(engine::prefs::PreferenceStore* store, engine::audio::AudioSettings* audio) {
  // The pointers are kept for later calls, so both objects must outlive their use here. Either may
  // be null: saving, loading and volume changes then skip that service.
  _store = store;
  _audio = audio;
}

void Settings::storeFloat(const char* key, float value) {
  if (_store) _store->setFloat(key, value);
}

void Settings::storeBool(const char* key, bool value) {
  if (_store) _store->setInt(key, value ? 1 : 0);
}

void Settings::InitByCore_duringAwake() {
  engine::prefs::PreferenceStore* store = _store;
  // Loading pulls an out-of-range value to the nearest limit, where the setter refuses it: a
  // stored 1.5 becomes 1. Members are assigned directly, so loading writes nothing back to the
  // store.
  if (auto v = loadFloat(store, kAccelMaxReading)) _accel_maxReading = std::clamp(*v, kAccelMinAccepted, 1.0f);
  if (auto v = loadBool(store, kEnableVibration)) _enableVibration = *v;
  if (auto v = loadBool(store, kEnableCameraShake)) _enableCameraShake = *v;
  if (auto v = loadFloat(store, kGlobalVolume)) {
    _globalVolume = std::clamp(*v, 0.0f, 1.0f);
    if (_audio) _audio->masterVolume = _globalVolume;
  }
  // Unlike the other options, the two offsets do not keep their present value when nothing usable
  // is stored: left falls back to 0, right to the platform's default.
  _offsetLeft_abilButton_UI = std::clamp(loadFloat(store, kOffsetLeft).value_or(0.0f), 0.0f, 1.0f);
  if (auto v = loadFloat(store, kOffsetRight)) {
    _offsetRight_abilButton_UI = std::clamp(*v, 0.0f, 1.0f);
  } else {
    _offsetRight_abilButton_UI = defaultRightOffset();
    if (reapply_RightActionButtonOffset) reapply_RightActionButtonOffset();
  }
  if (auto v = loadFloat(store, kAbilIconsSize)) _abilIcons_size = std::clamp(*v, kMinSize, kMaxSize);
  if (auto v = loadFloat(store, kNameplatesSize)) _nameplates_size = std::clamp(*v, kMinSize, kMaxSize);
  if (auto v = loadFloat(store, kVillagerMarkSize)) _villager_UImakerSize = std::clamp(*v, kMinSize, kMaxSize);

  engine::log::setEnabled(kDebugBuild);
  if (engine::World* world = liveWorld()) {
    world->clock().targetFrameRate = static_cast<int>(kTargetFrameRate);
    world->clock().timeScale = 1;
  } else {
    engine::log::warning("Settings loaded without a live Core: frame rate and time scale are left as they are");
  }
}

void Settings::ResetSettings() {
  // Going through the setters also stores the defaults and passes the volume on to audio. The
  // second argument for vibration is false so that a reset does not buzz the device.
  accel_maxReading(0.25f);
  isVibration(true, false);
  isCameraShake(true);
  globalVolume(1);
  abilIcons_size(1);
  nameplates_size(1);
  villager_UImakerSize(1);
  // The offset widgets store these themselves when they hear of the reset.
  _offsetLeft_abilButton_UI = 0;
  _offsetRight_abilButton_UI = defaultRightOffset();
  // Raised last, so listeners read values that are already reset.
  if (!onResetSettings.empty()) onResetSettings();
}

void Settings::accel_maxReading(float newMaxReading_01) {
  // Has to come first: NaN fails both range comparisons below and would be stored.
  if (refusedAsNotFinite(newMaxReading_01, "accel_maxReading")) return;
  if (newMaxReading_01 < kAccelMinAccepted) {
    engine::log::error(
        "attempted to store 'accel_maxReading' that is too close to 'accel min possible reading', in Settings");
    return;
  }
  if (newMaxReading_01 > 1.0f) {
    engine::log::error("attempted to store 'accel_maxReading' that is larger than 1.0, in Settings");
    return;
  }
  _accel_maxReading = newMaxReading_01;
  storeFloat(kAccelMaxReading, newMaxReading_01);
}

void Settings::phone_originalAccel(glm::vec3 originalAcceleration_vec) {
  const float len = glm::length(originalAcceleration_vec);
  // A zero or extremely short vector has no usable direction to divide out, so the matrix becomes
  // the identity, meaning no correction.
  if (!std::isfinite(len) || len < 1e-12f) {
    _phone_originalRotMatrix = glm::mat4(1.0f);
    return;
  }
  const glm::quat turn = glm::rotation(glm::vec3(0, 0, -1), originalAcceleration_vec / len);
  // The quaternion turns (0, 0, -1) onto the measured direction; its inverse therefore brings that
  // direction back to (0, 0, -1). A reading of (0, -1, 0) is mapped to (0, 0, -1), and one of (0,
  // 0, -2) gives the identity.
  _phone_originalRotMatrix = glm::mat4_cast(glm::inverse(turn));
}

void Settings::isVibration(bool shouldVbirate_OrNot, bool demonstrate) {
  _enableVibration = shouldVbirate_OrNot;
  // The device buzzes only when vibration is being switched on, a demonstration is asked for and a
  // Core is live; the choice is stored in any case.
  if (shouldVbirate_OrNot && demonstrate) {
    if (engine::World* world = liveWorld()) world->device().vibrate();
  }
  storeBool(kEnableVibration, shouldVbirate_OrNot);
}

void Settings::isCameraShake(bool canCameraShake_orNot) {
  _enableCameraShake = canCameraShake_orNot;
  storeBool(kEnableCameraShake, canCameraShake_orNot);
}

void Settings::globalVolume(float zero_to_one_volume) {
  if (refusedAsNotFinite(zero_to_one_volume, "globalVolume")) return;
  // An input of 1.4 becomes 1, and this clamped value is what the member, audio and store receive.
  _globalVolume = std::clamp(zero_to_one_volume, 0.0f, 1.0f);
  if (_audio) _audio->masterVolume = _globalVolume;
  storeFloat(kGlobalVolume, _globalVolume);
}

void Settings::offsetLeft_abilButton_UI(float amount_01) {
  if (refusedAsNotFinite(amount_01, "offsetLeft_abilButton_UI")) return;
  // Kept as given; the 0 to 1 range is applied when a stored value is loaded.
  _offsetLeft_abilButton_UI = amount_01;
  storeFloat(kOffsetLeft, amount_01);
}

void Settings::offsetRight_abilButton_UI(float amount_01) {
  if (refusedAsNotFinite(amount_01, "offsetRight_abilButton_UI")) return;
  _offsetRight_abilButton_UI = amount_01;
  storeFloat(kOffsetRight, amount_01);
}

bool Settings::is_ShouldApply_PlayerAbil_UI_Offset() { return isAndroid(); }

void Settings::abilIcons_size(float newSize) {
  if (refusedAsNotFinite(newSize, "abilIcons_size")) return;
  // The limits kMinSize and kMaxSize are applied on loading, not here; the same holds for the
  // other two sizes below.
  _abilIcons_size = newSize;
  storeFloat(kAbilIconsSize, newSize);
}

void Settings::nameplates_size(float newSize) {
  if (refusedAsNotFinite(newSize, "nameplates_size")) return;
  _nameplates_size = newSize;
  storeFloat(kNameplatesSize, newSize);
}

void Settings::villager_UImakerSize(float newSize) {
  if (refusedAsNotFinite(newSize, "villager_UImakerSize")) return;
  _villager_UImakerSize = newSize;
  storeFloat(kVillagerMarkSize, newSize);
}

void Settings::ResetClassWide_forTests() {
  // Listeners are dropped, not called, and members are assigned directly, so the store and audio
  // see none of these values. Both services are let go as well, so InstallServices must run again
  // before anything is saved or loaded.
  onResetSettings.clear();
  _phone_originalRotMatrix = glm::mat4(1.0f);
  _accel_maxReading = 0.25f;
  _enableVibration = true;
  _enableCameraShake = true;
  _globalVolume = 1;
  _offsetLeft_abilButton_UI = 0;
  _offsetRight_abilButton_UI = 0;
  _abilIcons_size = 1;
  _nameplates_size = 1;
  _villager_UImakerSize = 1;
  _store = nullptr;
  _audio = nullptr;
  reapply_RightActionButtonOffset = nullptr;
}

}  // namespace hw

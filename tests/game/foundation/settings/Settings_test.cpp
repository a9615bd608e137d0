/*
 * Checks that player settings load from a preference store, are brought into range, are written
 * back one key at a time and survive a restart. The fixture gives each test its own temporary
 * folder and passes a store on that folder, together with an audio object, to the class-wide state
 * of Settings. Tests open the store first, then either fill it and load, or call setters and read
 * the store back. Because Settings is static, its state outlives a test body, so it is reset
 * before and after each test and wherever a case must start from the defaults.
 */
#include "game/foundation/settings/Settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_settings.h"
#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/Core.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using engine::prefs::PreferenceStore;

// storedKeys looks up these names only, so a new setting's key must be added here or the checks
// that nothing else was written will miss it.
const std::array<const char*, 9> kAllKeys = {
    "_accel_maxReading", "_enableVibration",           "_enableCameraShake",
    "_globalVolume",     "_offsetLeft_abilButtons_UI", "_offsetRight_abilButtons_UI",
    "_abilIcons_size",   "_nameplates_size",           "_villager_UImakerSize"};

#ifdef HW_DEVELOPMENT_BUILD
// The log state that the first test expects after loading: on in this build, off in the other.
constexpr bool kDebugBuild = true;
#else
constexpr bool kDebugBuild = false;
#endif

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so dir_ can take the path only after the
    // call.
    std::string pattern = (fs::temp_directory_path() / "hw-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Settings::ResetClassWide_forTests();
    reapplied_ = 0;
  }
  void TearDown() override {
    // Settings was handed raw pointers to store_ and audio_, so it is reset while both still
    // exist.
    Settings::ResetClassWide_forTests();
    store_.reset();
    engine::log::setEnabled(true);  // loading switches the log off in release builds
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  /// Empties the test folder (after the open store wrote its last changes).
  void clearFolder() {
    store_.reset();
    // This deletes dir_ itself too, and Settings was last given the store destroyed above, so call
    // openStore before using a setter again.
    fs::remove_all(dir_);
  }
  /// A store on the test folder (a new object each call, like a restart), installed in Settings.
  PreferenceStore& openStore() {
    // The old store must be gone before the new one is built: it writes its last changes on
    // closing, and make_unique alone would construct the new store while the old one was still
    // open. References returned earlier are dead from here on.
    store_.reset();
    store_ = std::make_unique<PreferenceStore>(dir_);
    Settings::InstallServices(store_.get(), &audio_);
    return *store_;
  }
  /// Loads as Core does at its creation, on a world of the given platform.
  void load(test::GameWorld& w, const std::string& platform = "Linux") {
    // Must come before the load, because the default of the right offset depends on it: 0.5 on
    // Android, 0 on Linux.
    w.world.device().platform = platform;
    Settings::InitByCore_duringAwake();
  }
  // Needs an open store. The result follows the order of kAllKeys, not the order of writing.
  std::vector<std::string> storedKeys() const {
    std::vector<std::string> out;
    for (const char* k : kAllKeys)
      if (store_->hasKey(k)) out.emplace_back(k);
    return out;
  }

  fs::path dir_;
  std::unique_ptr<PreferenceStore> store_;
  // Outlives each store, so the volume left by one load is still there at the next; tests that
  // check it after a load set a known value first where needed.
  engine::audio::AudioSettings audio_;
  // Static because countReapply is, and so shared by all tests; SetUp sets it back to zero.
  static inline int reapplied_ = 0;
  static void countReapply() { ++reapplied_; }
};

TEST_F(SettingsTest, AnEmptyStoreLoadsTheDefaultsAndLeavesTheEngineVolumeAlone) {
  for (const std::string platform : {"Linux", "Android"}) {
    SCOPED_TRACE(platform);
    // The second pass would otherwise start from what the first one loaded. The hook is assigned
    // after this reset and before the load that calls it.
    Settings::ResetClassWide_forTests();
    Settings::reapply_RightActionButtonOffset = &countReapply;
    reapplied_ = 0;
    openStore();
    // Differs from the default of 1.0, so an unchanged 0.3 shows that the default was not passed
    // on to the engine.
    audio_.masterVolume = 0.3f;
    test::GameWorld w;
    // Neither clock value is the expected one, so the 1.0 and 60 below must come from the load.
    w.world.clock().timeScale = 0.5f;
    w.world.clock().targetFrameRate = 30;
    load(w, platform);
    EXPECT_TRUE(Settings::isVibration());
    EXPECT_TRUE(Settings::isCameraShake());
    EXPECT_EQ(Settings::globalVolume(), 1.0f);
    EXPECT_EQ(audio_.masterVolume, 0.3f);
    EXPECT_EQ(Settings::offsetLeft_abilButton_UI(), 0.0f);
    EXPECT_EQ(Settings::offsetRight_abilButton_UI(), platform == "Android" ? 0.5f : 0.0f);
    EXPECT_EQ(Settings::is_ShouldApply_PlayerAbil_UI_Offset(), platform == "Android");
    EXPECT_EQ(reapplied_, 1);  // the right offset was absent
    EXPECT_EQ(Settings::abilIcons_size(), 1.0f);
    EXPECT_EQ(Settings::nameplates_size(), 1.0f);
    EXPECT_EQ(Settings::villager_UImakerSize(), 1.0f);
    EXPECT_EQ(Settings::accel_maxReading(), 0.25f);
    EXPECT_EQ(w.world.clock().targetFrameRate, 60);
    EXPECT_EQ(w.world.clock().timeScale, 1.0f);
    EXPECT_EQ(engine::log::enabled(), kDebugBuild);
    EXPECT_TRUE(storedKeys().empty());  // loading writes nothing
    // The load may have switched the log off, and the next platform should start with it on.
    engine::log::setEnabled(true);
  }
}

TEST_F(SettingsTest, AFilledStoreLoadsEveryValue) {
  // Each stored value leads to a result other than the default, for example 0.7 against Android's
  // 0.5, so a key that was not read fails its check.
  PreferenceStore& s = openStore();
  s.setFloat("_accel_maxReading", 0.5f);
  s.setInt("_enableVibration", 2);  // anything but 1 is off
  s.setInt("_enableCameraShake", 0);
  s.setFloat("_globalVolume", 0.4f);
  s.setFloat("_offsetLeft_abilButtons_UI", 0.2f);
  s.setFloat("_offsetRight_abilButtons_UI", 0.7f);
  s.setFloat("_abilIcons_size", 1.25f);
  s.setFloat("_nameplates_size", 1.5f);
  s.setFloat("_villager_UImakerSize", 0.75f);
  Settings::reapply_RightActionButtonOffset = &countReapply;
  test::GameWorld w;
  load(w, "Android");
  EXPECT_EQ(Settings::accel_maxReading(), 0.5f);
  EXPECT_FALSE(Settings::isVibration());
  EXPECT_FALSE(Settings::isCameraShake());
  EXPECT_EQ(Settings::globalVolume(), 0.4f);
  EXPECT_EQ(audio_.masterVolume, 0.4f);
  EXPECT_EQ(Settings::offsetLeft_abilButton_UI(), 0.2f);
  EXPECT_EQ(Settings::offsetRight_abilButton_UI(), 0.7f);
  // The right offset was in the store, so the load had no reason to call the hook.
  EXPECT_EQ(reapplied_, 0);
  EXPECT_EQ(Settings::abilIcons_size(), 1.25f);
  EXPECT_EQ(Settings::nameplates_size(), 1.5f);
  EXPECT_EQ(Settings::villager_UImakerSize(), 0.75f);
}

// Values a store can hold that no setting may take: each is brought into range, or counts as
// absent when it is not a float.
TEST_F(SettingsTest, StoredValuesOutOfRangeAreClampedAndOtherKindsCountAsAbsent) {
  struct Case {
    const char* key;
    std::function<void(PreferenceStore&)> put;
    std::function<float()> get;
    float expected;
    // Left empty, the engine's volume is not checked for that case.
    std::optional<float> masterVolume = std::nullopt;  ///< the engine's volume after loading
  };
  // The lowest reading a load may yield. A stored 0.001 is raised to it, whereas the setter
  // refuses a value that is too low.
  const float accelMin = Settings::accel_minAllowed + 0.005f;
  // For example, a stored volume of 1.7 loads as 1.0 and the engine gets 1.0 too; an integer 0
  // under the same key loads as the default 1.0, and the engine keeps its 0.3.
  const std::vector<Case> cases = {
      {"_globalVolume", [](auto& s) { s.setFloat("_globalVolume", 1.7f); }, [] { return Settings::globalVolume(); },
       1.0f, 1.0f},
      {"_globalVolume", [](auto& s) { s.setFloat("_globalVolume", -0.2f); }, [] { return Settings::globalVolume(); },
       0.0f, 0.0f},
      {"_globalVolume", [](auto& s) { s.setInt("_globalVolume", 0); }, [] { return Settings::globalVolume(); }, 1.0f,
       0.3f},  // absent: the engine's volume is left alone
      {"_offsetLeft_abilButtons_UI", [](auto& s) { s.setFloat("_offsetLeft_abilButtons_UI", 2.0f); },
       [] { return Settings::offsetLeft_abilButton_UI(); }, 1.0f},
      {"_offsetRight_abilButtons_UI", [](auto& s) { s.setFloat("_offsetRight_abilButtons_UI", -1.0f); },
       [] { return Settings::offsetRight_abilButton_UI(); }, 0.0f},
      {"_offsetRight_abilButtons_UI", [](auto& s) { s.setString("_offsetRight_abilButtons_UI", "0.3"); },
       [] { return Settings::offsetRight_abilButton_UI(); }, 0.5f},  // absent: the Android default
      {"_accel_maxReading", [](auto& s) { s.setFloat("_accel_maxReading", 5.0f); },
       [] { return Settings::accel_maxReading(); }, 1.0f},
      {"_accel_maxReading", [](auto& s) { s.setFloat("_accel_maxReading", 0.001f); },
       [] { return Settings::accel_maxReading(); }, accelMin},
      {"_abilIcons_size", [](auto& s) { s.setFloat("_abilIcons_size", 0.0f); },
       [] { return Settings::abilIcons_size(); }, Settings::kMinSize},
      {"_nameplates_size", [](auto& s) { s.setFloat("_nameplates_size", -3.0f); },
       [] { return Settings::nameplates_size(); }, Settings::kMinSize},
      {"_villager_UImakerSize", [](auto& s) { s.setFloat("_villager_UImakerSize", 1e30f); },
       [] { return Settings::villager_UImakerSize(); }, Settings::kMaxSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Settings::ResetClassWide_forTests();
    PreferenceStore& s = openStore();
    // All cases share one folder, so the value a previous case stored under this key is still
    // there, perhaps as another kind. Keys of other settings stay, which is harmless because a
    // case reads only its own.
    s.deleteKey(c.key);
    c.put(s);
    audio_.masterVolume = 0.3f;
    test::GameWorld w;
    load(w, "Android");
    EXPECT_EQ(c.get(), c.expected);
    if (c.masterVolume) {
      EXPECT_EQ(audio_.masterVolume, *c.masterVolume);
    }
  }
}

TEST_F(SettingsTest, EachSetterWritesOnlyItsOwnKey) {
  struct Case {
    const char* key;
    std::function<void()> set;
    bool isInt;
    // Integer settings use this field too and are cast back when compared.
    float stored;
  };
  const std::vector<Case> cases = {
      {"_accel_maxReading", [] { Settings::accel_maxReading(0.5f); }, false, 0.5f},
      {"_enableVibration", [] { Settings::isVibration(false, false); }, true, 0},
      {"_enableCameraShake", [] { Settings::isCameraShake(false); }, true, 0},
      {"_globalVolume", [] { Settings::globalVolume(1.4f); }, false, 1.0f},  // clamped before storing
      {"_offsetLeft_abilButtons_UI", [] { Settings::offsetLeft_abilButton_UI(0.3f); }, false, 0.3f},
      {"_offsetRight_abilButtons_UI", [] { Settings::offsetRight_abilButton_UI(0.7f); }, false, 0.7f},
      {"_abilIcons_size", [] { Settings::abilIcons_size(1.2f); }, false, 1.2f},
      {"_nameplates_size", [] { Settings::nameplates_size(1.5f); }, false, 1.5f},
      {"_villager_UImakerSize", [] { Settings::villager_UImakerSize(0.8f); }, false, 0.8f},
  };
  test::GameWorld w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Only the folder is emptied; Settings keeps the values set by earlier cases. A setter that
    // wrote everything it holds would therefore show up as extra keys.
    clearFolder();
    PreferenceStore& s = openStore();
    c.set();
    EXPECT_EQ(storedKeys(), std::vector<std::string>{c.key});
    if (c.isInt) {
      // The fallback -1 matches no expected value, so a key that cannot be read fails the check.
      EXPECT_EQ(s.getInt(c.key, -1), static_cast<int>(c.stored));
    } else {
      EXPECT_EQ(s.getFloat(c.key, -1), c.stored);
    }
  }
  // The 1.4 from the table was clamped in memory and for the engine as well, not just in the
  // store.
  EXPECT_EQ(Settings::globalVolume(), 1.0f);
  EXPECT_EQ(audio_.masterVolume, 1.0f);
  // The table covers switching off only; this shows that on is stored as 1.
  Settings::isVibration(true, false);
  EXPECT_EQ(store_->getInt("_enableVibration", -1), 1);
}

// Unlike a load, the setter does not clamp: a bad value changes neither memory nor store and logs
// its message once. Both ends are allowed: 0.025 and 1.0 pass, 0.02 and 1.1 do not.
TEST_F(SettingsTest, TheAccelerometerLimitRefusesValuesOutsideItsRange) {
  struct Case {
    float value;
    bool accepted;
    // Null for accepted cases only, since the refused branch passes it to the log count.
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {0.02f, false,
       "attempted to store 'accel_maxReading' that is too close to 'accel min possible reading', in Settings"},
      {1.1f, false, "attempted to store 'accel_maxReading' that is larger than 1.0, in Settings"},
      {std::numeric_limits<float>::quiet_NaN(), false,
       "attempted to store 'accel_maxReading' that is not a finite number"},
      {0.025f, true, nullptr},
      {1.0f, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    clearFolder();
    // Puts the limit back to 0.25, the value a refused call must leave in place.
    Settings::ResetClassWide_forTests();
    PreferenceStore& s = openStore();
    // Created anew for each case, before the setter runs, so the counts start from zero.
    engine::LogCapture log;
    Settings::accel_maxReading(c.value);
    if (c.accepted) {
      EXPECT_EQ(Settings::accel_maxReading(), c.value);
      EXPECT_EQ(s.getFloat("_accel_maxReading", -1), c.value);
      EXPECT_EQ(log.count(engine::LogLevel::Error), 0);
    } else {
      EXPECT_EQ(Settings::accel_maxReading(), 0.25f);
      EXPECT_FALSE(s.hasKey("_accel_maxReading"));
      EXPECT_EQ(log.count(c.logLine), 1);
    }
  }
}

TEST_F(SettingsTest, VibrationIsDemonstratedOnlyWhenSwitchedOn) {
  openStore();
  test::GameWorld w;
  Settings::isVibration(true, true);
  EXPECT_EQ(w.world.device().vibrations, 1);
  // Switching off with a demonstration asked for, and switching on without one, both leave the
  // count at 1.
  Settings::isVibration(false, true);
  Settings::isVibration(true, false);
  EXPECT_EQ(w.world.device().vibrations, 1);
}

TEST_F(SettingsTest, ResetStoresTheDefaultsButNotTheOffsetsAndRaisesTheEvent) {
  struct Listener : engine::Component {
    int heard = 0;
    void onReset() { ++heard; }
  };
  PreferenceStore& s = openStore();
  test::GameWorld w;
  // No load runs here; the reset itself picks the right offset's default by platform, hence the
  // 0.5 below.
  w.world.device().platform = "Android";
  auto* listener = w.world.createObject("widget")->addComponent<Listener>();
  Settings::onResetSettings.add(engine::Delegate<void()>(listener, &Listener::onReset));
  // Each setting is moved off its default first, so the reset has something to change in every
  // one.
  Settings::accel_maxReading(0.5f);
  Settings::isVibration(false, false);
  Settings::isCameraShake(false);
  Settings::globalVolume(0.2f);
  Settings::abilIcons_size(2);
  Settings::nameplates_size(2);
  Settings::villager_UImakerSize(2);
  Settings::offsetLeft_abilButton_UI(0.9f);
  Settings::offsetRight_abilButton_UI(0.9f);
  Settings::ResetSettings();
  EXPECT_EQ(s.getFloat("_accel_maxReading"), 0.25f);
  EXPECT_EQ(s.getInt("_enableVibration"), 1);
  EXPECT_EQ(s.getInt("_enableCameraShake"), 1);
  EXPECT_EQ(s.getFloat("_globalVolume"), 1.0f);
  EXPECT_EQ(audio_.masterVolume, 1.0f);
  EXPECT_EQ(s.getFloat("_abilIcons_size"), 1.0f);
  EXPECT_EQ(s.getFloat("_nameplates_size"), 1.0f);
  EXPECT_EQ(s.getFloat("_villager_UImakerSize"), 1.0f);
  EXPECT_EQ(s.getFloat("_offsetLeft_abilButtons_UI"), 0.9f);  // the reset does not store the offsets
  EXPECT_EQ(s.getFloat("_offsetRight_abilButtons_UI"), 0.9f);
  // In memory the offsets do return to their defaults, so memory and store differ after a reset: 0
  // against 0.9 on the left.
  EXPECT_EQ(Settings::offsetLeft_abilButton_UI(), 0.0f);
  EXPECT_EQ(Settings::offsetRight_abilButton_UI(), 0.5f);
  // The reset turns vibration back on without demonstrating it.
  EXPECT_EQ(w.world.device().vibrations, 0);
  EXPECT_EQ(listener->heard, 1);
  Settings::ResetSettings();  // without listeners nothing is raised (and nothing breaks)
  // The listener stays subscribed after an event, so the second reset takes its count from 1 to 2.
  EXPECT_EQ(listener->heard, 2);
}

TEST_F(SettingsTest, ACorruptStoreFileGivesTheDefaultsAndIsKeptAside) {
  // The text breaks off before the volume's value. The stream is a temporary, so the file is
  // closed at the end of this statement, before the store opens it.
  std::ofstream(dir_ / PreferenceStore::kFileName)
      << R"({"format": "hearthward-prefs", "version": 1, "entries": {"_globalVolume": )";
  // Must exist before the store is opened so that an error logged while opening is counted.
  engine::LogCapture log;
  openStore();
  test::GameWorld w;
  load(w);
  engine::log::setEnabled(true);
  EXPECT_EQ(Settings::globalVolume(), 1.0f);
  EXPECT_TRUE(Settings::isVibration());
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
  int aside = 0;
  // Only the start of the name is compared, because the rest of it varies.
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().find("prefs.json.unreadable-") == 0) ++aside;
  EXPECT_EQ(aside, 1);
}

TEST_F(SettingsTest, PhoneCalibrationTurnsTheRestingAccelerationBackToStraightDown) {
  Settings::phone_originalAccel({0, 0, -1});
  EXPECT_EQ(Settings::phone_originalRotMatrix(), glm::mat4(1.0f));
  const glm::vec3 resting = glm::normalize(glm::vec3(0.3f, -0.8f, -0.5f));
  // The factor 9.8 shows that only the direction of the reading counts, not its length.
  Settings::phone_originalAccel(resting * 9.8f);
  // With w = 0 the vector is a pure direction, turned by the matrix but not moved.
  glm::vec4 back = Settings::phone_originalRotMatrix() * glm::vec4(resting, 0);
  EXPECT_NEAR(back.x, 0, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
  EXPECT_NEAR(back.z, -1, 1e-5);
  // A matrix that had kept the length 9.8 as a scale would give about 941 here.
  EXPECT_NEAR(glm::determinant(Settings::phone_originalRotMatrix()), 1, 1e-5);  // no scale
  // Zero has no direction to turn from; the result is the identity, and the previous calibration
  // is not kept.
  Settings::phone_originalAccel({0, 0, 0});
  EXPECT_EQ(Settings::phone_originalRotMatrix(), glm::mat4(1.0f));
}

// The whole path the apps take: a store on the data folder, Settings installed as Core's
// start-up step, a change, then a restart with new objects on the same folder.
TEST_F(SettingsTest, SettingsSurviveARestartThroughCoresStartUp) {
  auto startCore = [](engine::World& world) {
    // Registered before the Core component is added, because adding it already runs the start-up
    // steps.
    Core::setStartupInit(Core::StartupStep::Settings, &Settings::InitByCore_duringAwake);
    auto* go = world.createObject("Core");
    go->addComponent<Core>();
    go->addComponent<CoreLate>();
  };
  {
    // Declared before the world so that it is destroyed after it; the block ends both before the
    // second start creates its own.
    CoreClassWide classWide;
    openStore();
    engine::World world;
    world.clock().targetFrameRate = 0;
    startCore(world);
    // Already 60 without a single step, so the load ran while Core was being created.
    EXPECT_EQ(world.clock().targetFrameRate, 60);
    Settings::nameplates_size(1.5f);
    Settings::globalVolume(0.6f);
    world.step(1.0 / 60);
    store_->flush();  // the apps flush after every frame
  }
  // Without this, the 1.5 still in memory would satisfy the checks below even if nothing were read
  // from disk.
  Settings::ResetClassWide_forTests();
  store_.reset();
  EXPECT_EQ(Settings::nameplates_size(), 1.0f);

  CoreClassWide classWide;
  // The store must be installed before Core starts, since the start-up step reads from it.
  openStore();
  engine::World world;
  startCore(world);
  EXPECT_EQ(Settings::nameplates_size(), 1.5f);
  EXPECT_EQ(Settings::globalVolume(), 0.6f);
  EXPECT_EQ(audio_.masterVolume, 0.6f);
  // This size was never changed, and neither start wrote its default to the store.
  EXPECT_FALSE(store_->hasKey("_abilIcons_size"));
}

}  // namespace
}  // namespace hw

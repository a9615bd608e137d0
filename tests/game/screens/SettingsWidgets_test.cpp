// The settings widgets against the real settings store (with a preference store in a temporary
// folder): the slider mapping table, the binding order, the reset glide, the toggles, and the
// replay-tutorial and video buttons.
#include "game/screens/settings/SettingsWidgets.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/system_shell.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/controls.h"
#include "engine/ui/register_ui.h"
#include "game/foundation/averages/FPS_counter_UI_text.h"
#include "game/foundation/register_foundation.h"
#include "game/foundation/settings/Settings.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/screens/settings/SettingsPanel_UI.h"
#include "tests/game/presentation/ui/ui_kit_scene.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using engine::ui::Slider;
using engine::ui::Toggle;

// The fixture gives each test its own preference store in a fresh temporary folder and its own
// scene. Settings, the current-scene info and the tutorial flag are class-wide and outlive a test,
// so set-up and tear-down put them back by hand.
struct SettingsScreen : ::testing::Test {
  fs::path dir;
  std::unique_ptr<engine::prefs::PreferenceStore> store;
  std::unique_ptr<testing::KitScene> scene;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hw-settings-widgets-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the folder's real name can be copied
    // to dir only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    Settings::ResetClassWide_forTests();
    store = std::make_unique<engine::prefs::PreferenceStore>(dir.string());
    // Settings gets a bare pointer while the fixture keeps ownership, so the store has to stay
    // alive until Settings is reset.
    Settings::InstallServices(store.get(), nullptr);
    scene = std::make_unique<testing::KitScene>();
    BasicTutorialManager::set_waitingToShow_tutorial(false);
  }
  void TearDown() override {
    // The scene goes first, while Settings and the store its widgets use are still there. Settings
    // then lets go of the store's pointer before the store is destroyed, and the folder is removed
    // last.
    scene.reset();
    Settings::ResetClassWide_forTests();
    CurrentScene_Info::ResetInstance_forTests();
    BasicTutorialManager::set_waitingToShow_tutorial(false);
    store.reset();
    std::error_code ec;
    // The error-code form does not report a failed removal by throwing, so leftovers on disk do
    // not fail a test.
    fs::remove_all(dir, ec);
  }

  Slider* slider(const std::string& name) {
    auto* s = scene->rect(name, nullptr, {300, 40})->gameObject().addComponent<Slider>();
    return s;
  }
  /// A slider widget on its own slider's object (the villager widget takes an editor-set slider).
  template <class W>
  W* sliderWidget(Slider*& s) {
    // The slider goes back through the reference because callers need both objects. It is created
    // before the widget, since every widget but the villager one is added to the slider's own
    // object and has to find it there.
    s = slider("slider");
    if constexpr (std::is_same_v<W, Settings_VillagersUICircleSize>) {
      auto* go = scene->world.createObject("villager widget");
      // The object stays inactive until the slider handle is filled in, so the widget comes to
      // life with its slider already set. The other widget tests here use the same inactive,
      // assign, active order.
      go->setActive(false);
      auto* w = go->addComponent<W>();
      w->slider = engine::Handle<Slider>(s);
      go->setActive(true);
      return w;
    } else {
      return s->gameObject().addComponent<W>();
    }
  }
  Toggle* toggle(const std::string& name, bool on) {
    auto* t = scene->rect(name)->gameObject().addComponent<Toggle>();
    // The state is set before a widget is attached, so no handler sees this change. Tests pass a
    // state that differs from what the widget should show, which proves that the widget set it.
    t->setIsOn(on);
    return t;
  }
  // Glides, page scrolling and the panel's reaction to a pause advance only while the driver runs,
  // so a test must call this before it checks them.
  void run(double seconds) { scene->driver.runFor(seconds); }
};

/// Destroys a slider widget and its slider (their own object, or one object for both); both objects
/// are read before either goes.
void dropWidget(engine::World& world, gameSettings::SettingsSlider* w, Slider* s) {
  // Only the addresses are kept. After the first destroy neither w nor s may be followed when both
  // sit on one object.
  engine::GameObject* widgetObject = &w->gameObject();
  engine::GameObject* sliderObject = &s->gameObject();
  world.destroyImmediate(widgetObject);
  // Comparing the addresses prevents a second destroy of the same object. Only the villager widget
  // has a separate slider object to remove.
  if (sliderObject != widgetObject) world.destroyImmediate(sliderObject);
}

// The slider family's mapping: where the stored value puts the slider, and what each end stores.
struct SliderCase {
  const char* name;
  // Builds the widget and hands back its slider through the reference. It returns the common base
  // type, so one loop can handle all six widget classes.
  std::function<gameSettings::SettingsSlider*(SettingsScreen&, Slider*&)> make;
  // The setting's accessors share one name, with an argument to write and without one to read, so
  // the table wraps each in a lambda.
  std::function<void(float)> set;
  std::function<float()> get;
  float lo, hi;     ///< the setting at the slider's left and right ends
  float inside;     ///< a setting within the range
  float outside;    ///< a setting beyond the right end (shown at that end)
  const char* key;  ///< its preference key
};

// Each case is built twice, first with a value inside the range and then with the outside one. The
// two share one scene, so the first widget is dropped before the second is made.
TEST_F(SettingsScreen, EachSliderMapsItsSettingAndStoresItsEnds) {
  using namespace gameSettings;
  // To add a slider, give its range as the widget maps it. The expected position is (inside - lo)
  // / (hi - lo), so for nameplates (1.0 - 0.3) / (2.5 - 0.3) is about 0.318.
  const SliderCase cases[] = {
      {"ability icons", [](SettingsScreen& t, Slider*& s) { return t.sliderWidget<Settings_AbilityIconSize>(s); },
       [](float v) { Settings::abilIcons_size(v); }, [] { return Settings::abilIcons_size(); }, 0.25f, 1.32f, 1.0f,
       3.0f, "_abilIcons_size"},
      {"nameplates", [](SettingsScreen& t, Slider*& s) { return t.sliderWidget<Settings_NameplatesSize>(s); },
       [](float v) { Settings::nameplates_size(v); }, [] { return Settings::nameplates_size(); }, 0.3f, 2.5f, 1.0f,
       4.0f, "_nameplates_size"},
      {"villager mark", [](SettingsScreen& t, Slider*& s) { return t.sliderWidget<Settings_VillagersUICircleSize>(s); },
       [](float v) { Settings::villager_UImakerSize(v); }, [] { return Settings::villager_UImakerSize(); }, 0.2f, 1.7f,
       1.0f, 2.0f, "_villager_UImakerSize"},
      {"volume", [](SettingsScreen& t, Slider*& s) { return t.sliderWidget<Settings_GlobalVolume>(s); },
       [](float v) { Settings::globalVolume(v); }, [] { return Settings::globalVolume(); }, 0.0f, 1.0f, 0.4f, 1.0f,
       "_globalVolume"},
      {"left offset", [](SettingsScreen& t, Slider*& s) { return t.sliderWidget<Settings_OffsetLeftAbilButton_UI>(s); },
       [](float v) { Settings::offsetLeft_abilButton_UI(v); }, [] { return Settings::offsetLeft_abilButton_UI(); },
       0.0f, 1.0f, 0.3f, 1.5f, "_offsetLeft_abilButtons_UI"},
      {"right offset",
       [](SettingsScreen& t, Slider*& s) { return t.sliderWidget<Settings_OffsetRightAbilButton_UI>(s); },
       [](float v) { Settings::offsetRight_abilButton_UI(v); }, [] { return Settings::offsetRight_abilButton_UI(); },
       0.0f, 1.0f, 0.7f, 1.5f, "_offsetRight_abilButtons_UI"},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Inside the range: the slider stands at the setting's share of its length, and showing it
    // writes nothing (the handler is bound after the slider is set).
    c.set(c.inside);
    // Setting the value may itself have written the key. With the key removed, one found after
    // creation can only come from the widget.
    store->deleteKey(c.key);
    Slider* s = nullptr;
    gameSettings::SettingsSlider* w = c.make(*this, s);
    ASSERT_TRUE(w && s);
    // For the ability icons this is (1.0 - 0.25) / (1.32 - 0.25), about 0.701.
    EXPECT_NEAR(s->normalizedValue(), (c.inside - c.lo) / (c.hi - c.lo), 1e-5f);
    EXPECT_FALSE(store->hasKey(c.key)) << "creation stored the value";
    // The two ends store the range's ends.
    s->setNormalizedValue(0);
    EXPECT_NEAR(c.get(), c.lo, 1e-5f);
    // The fallback of -1 lies outside every range in the table, so a key that was never written
    // fails the check.
    EXPECT_NEAR(store->getFloat(c.key, -1), c.lo, 1e-5f);
    s->setNormalizedValue(1);
    EXPECT_NEAR(c.get(), c.hi, 1e-5f);
    EXPECT_NEAR(store->getFloat(c.key, -1), c.hi, 1e-5f);
    dropWidget(scene->world, w, s);

    // Beyond the range: shown at the nearer end, stored again only when the slider moves.
    c.set(c.outside);
    // The value is read back instead of taken from the table, so the later comparison holds
    // whether or not the setter limits what it is given.
    const float kept = c.get();
    store->deleteKey(c.key);
    w = c.make(*this, s);
    // An icon size of 3.0 would map to (3.0 - 0.25) / 1.07, about 2.57, and the slider stops at 1.
    // The setting must not be pulled down to 1.32 just because the widget was shown.
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1.0f);
    EXPECT_FLOAT_EQ(c.get(), kept);
    EXPECT_FALSE(store->hasKey(c.key));
    dropWidget(scene->world, w, s);
  }
}

TEST_F(SettingsScreen, TheAbilityIconSliderStandsAtTheDefaultsShare) {
  Slider* s = nullptr;
  // No size is set first, so the widget reads the default of 1 from a store that is still empty.
  auto* w = sliderWidget<gameSettings::Settings_AbilityIconSize>(s);
  ASSERT_TRUE(w);
  EXPECT_NEAR(s->normalizedValue(), (1 - 0.25f) / 1.07f, 1e-5f);
}

TEST_F(SettingsScreen, ResetGlidesEverySliderToTheRestoredValueStoringOnTheWay) {
  scene->world.device().platform = "Android";  // the right offset's default is 0.5 there
  // Both settings start away from their defaults so that each slider has a way to go: the icons
  // from 0 to about 0.701, the right offset from 0.2 to 0.5.
  Settings::abilIcons_size(0.25f);
  Settings::offsetRight_abilButton_UI(0.2f);
  Slider *icons = nullptr, *right = nullptr;
  auto* iconsW = sliderWidget<gameSettings::Settings_AbilityIconSize>(icons);
  auto* rightW = sliderWidget<gameSettings::Settings_OffsetRightAbilButton_UI>(right);
  ASSERT_FLOAT_EQ(icons->normalizedValue(), 0);
  ASSERT_NEAR(right->normalizedValue(), 0.2f, 1e-6f);
  // Removing the key ensures that the value read during the glide was written after this point.
  store->deleteKey("_offsetRight_abilButtons_UI");

  Settings::ResetSettings();
  // The store restored the values at once; the sliders glide there.
  EXPECT_FLOAT_EQ(Settings::abilIcons_size(), 1.0f);
  EXPECT_FLOAT_EQ(Settings::offsetRight_abilButton_UI(), 0.5f);
  EXPECT_TRUE(iconsW->isGliding() && rightW->isGliding());
  // This stops partway through the glide. The bounds on mid are loose, so the test does not depend
  // on the exact easing between 0.2 and 0.5.
  run(0.15);
  const float mid = right->normalizedValue();
  EXPECT_GT(mid, 0.25f);
  EXPECT_LT(mid, 0.45f);
  // Each step of the glide is applied and stored, the icon size with it.
  EXPECT_FLOAT_EQ(Settings::offsetRight_abilButton_UI(), mid);
  // The setting jumped to 0.5 at the reset and now follows the slider again, because every glide
  // step goes through the slider's handler. During a glide the setting is therefore not yet the
  // restored value.
  EXPECT_FLOAT_EQ(store->getFloat("_offsetRight_abilButtons_UI", -1), mid);
  EXPECT_LT(Settings::abilIcons_size(), 1.0f);
  // A second reset during the glide starts again from the current position.
  Settings::ResetSettings();
  // The second reset writes the default over the partial value at once, although the slider still
  // stands at mid.
  EXPECT_FLOAT_EQ(Settings::offsetRight_abilButton_UI(), 0.5f);
  run(0.1);
  // A glide begun again from 0.2 would, after 0.1 s, still lie below the point that the first one
  // reached in 0.15 s.
  EXPECT_GT(right->normalizedValue(), mid);
  // Together with the 0.1 s before, this gives the second glide 0.45 s, enough for both sliders to
  // arrive.
  run(0.35);
  EXPECT_FALSE(iconsW->isGliding() || rightW->isGliding());
  EXPECT_NEAR(right->normalizedValue(), 0.5f, 1e-6f);
  EXPECT_NEAR(store->getFloat("_offsetRight_abilButtons_UI", -1), 0.5f, 1e-6f);
  EXPECT_NEAR(icons->normalizedValue(), 0.75f / 1.07f, 1e-5f);
  EXPECT_NEAR(Settings::abilIcons_size(), 1.0f, 1e-5f);
}

TEST_F(SettingsScreen, TheGlideRunsInUnscaledTimeWhilePaused) {
  // This is the right end of the range, so the glide runs from 1 down to (1.0 - 0.3) / 2.2, about
  // 0.318.
  Settings::nameplates_size(2.5f);
  Slider* s = nullptr;
  sliderWidget<gameSettings::Settings_NameplatesSize>(s);
  // The pause begins before the reset, so the whole glide has to run while the game's time stands
  // still.
  Core::PauseGame(true);
  Settings::ResetSettings();
  run(0.4);
  EXPECT_NEAR(s->normalizedValue(), 0.7f / 2.2f, 1e-5f);
  // The pause is class-wide and would otherwise carry over into the next test.
  Core::PauseGame(false);
}

// One slider widget and one toggle widget stand for the two kinds that follow a reset.
TEST_F(SettingsScreen, ADestroyedWidgetNoLongerFollowsTheReset) {
  Slider* s = nullptr;
  auto* w = sliderWidget<gameSettings::Settings_GlobalVolume>(s);
  auto* t = toggle("shake", true);
  auto* shake = t->gameObject().addComponent<gameSettings::Settings_EnableCameraShake>();
  // Without this check the test would also pass if the widgets had never subscribed.
  EXPECT_FALSE(Settings::onResetSettings.empty());
  scene->world.destroyImmediate(&w->gameObject());
  scene->world.destroyImmediate(&shake->gameObject());
  // The list of reset handlers outlives the scene. A handler left behind would be called on a
  // destroyed widget at the next reset.
  EXPECT_TRUE(Settings::onResetSettings.empty());
}

TEST_F(SettingsScreen, VibrationTurnedOnVibratesOnceAndResetTurnsItBackOn) {
  Settings::isVibration(false, false);
  auto* t = toggle("vibration", true);
  t->gameObject().addComponent<gameSettings::Settings_EnableVibration>();
  EXPECT_FALSE(t->isOn()) << "shows the stored setting";
  // The count is taken after the widget is created, so the checks below cover only the changes
  // that follow: one more when turned on, none when turned off, one more on the reset.
  const int before = scene->world.device().vibrations;
  t->setIsOn(true);
  EXPECT_TRUE(Settings::isVibration());
  EXPECT_EQ(scene->world.device().vibrations, before + 1);
  t->setIsOn(false);
  EXPECT_FALSE(Settings::isVibration());
  // The stored 0 differs from the fallback of -1, so it shows that turning the toggle off was
  // really written.
  EXPECT_EQ(store->getInt("_enableVibration", -1), 0);
  EXPECT_EQ(scene->world.device().vibrations, before + 1) << "turning it off does not vibrate";
  Settings::ResetSettings();  // on again: the toggle's change stores it with the demonstration
  EXPECT_TRUE(t->isOn());
  EXPECT_TRUE(Settings::isVibration());
  EXPECT_EQ(scene->world.device().vibrations, before + 2);
}

TEST_F(SettingsScreen, CameraShakeShowsStoresAndFollowsTheReset) {
  // The stored value is off while the toggle starts on, so the first check can pass only if the
  // widget applied the setting.
  Settings::isCameraShake(false);
  auto* t = toggle("shake", true);
  t->gameObject().addComponent<gameSettings::Settings_EnableCameraShake>();
  EXPECT_FALSE(t->isOn());
  t->setIsOn(true);
  EXPECT_TRUE(Settings::isCameraShake());
  t->setIsOn(false);
  EXPECT_EQ(store->getInt("_enableCameraShake", -1), 0);
  Settings::ResetSettings();
  EXPECT_TRUE(t->isOn());
}

TEST_F(SettingsScreen, TheFrameRateToggleIsOffAfterCreationAndAfterAReset) {
  auto* t = toggle("fps", true);
  t->gameObject().addComponent<gameSettings::Settings_ShowFPS>();
  EXPECT_FALSE(t->isOn());
  // The toggle is turned on again so that the reset has something to turn off.
  t->setIsOn(true);
  Settings::ResetSettings();
  EXPECT_FALSE(t->isOn());
}

TEST_F(SettingsScreen, TheResetButtonRestoresTheDefaults) {
  Settings::globalVolume(0.2f);
  auto* b = scene->rect("reset")->gameObject().addComponent<engine::ui::Button>();
  auto* go = scene->world.createObject("reset widget");
  go->setActive(false);
  go->addComponent<gameSettings::Settings_ResetSettings>()->button = engine::Handle<engine::ui::Button>(b);
  go->setActive(true);
  // The click handlers are called directly, with no pointer events, so this tests the widget's
  // binding and not the button's input handling.
  b->onClick();
  EXPECT_FLOAT_EQ(Settings::globalVolume(), 1.0f);
}

// The load screen of a play scene, recording what it is asked to launch.
class RecordingLoadScreen : public LoadScreen_InterScenes {
 public:
  std::vector<std::string> launched;
  bool Launch(const std::string& destination) override {
    // Only the name is recorded. Returning true reports a started launch to the caller while the
    // test stays in its own scene.
    launched.push_back(destination);
    return true;
  }
};

struct TutorialCase {
  const char* current;
  bool hasLoadScreen;
  // What the click should cause. At most one of the two is set, and both are false where there is
  // no load screen to go through.
  bool launches, restarts;
};

TEST_F(SettingsScreen, ReplayingTheTutorialRestartsInPlaceOrLoadsTheTutorialScene) {
  const TutorialCase cases[] = {
      {"Suspense Fields", true, false, true},  // the tutorial scene itself: in place, on the gameplay page
      {"Mushroom Grove", true, true, false},   // another scene: through its load screen
      {"Immured Vault", false, false, false},  // no load screen: logged, nothing loads
  };
  for (const TutorialCase& c : cases) {
    SCOPED_TRACE(c.current);
    // Each case needs a scene without the previous load screen and scene info. The new scene is
    // built before the old one is destroyed, so the class-wide instance is cleared only after the
    // assignment.
    scene = std::make_unique<testing::KitScene>();
    CurrentScene_Info::ResetInstance_forTests();
    // The previous case's click left this flag set, and the check after the next click would then
    // pass by itself.
    BasicTutorialManager::set_waitingToShow_tutorial(false);
    scene->world.createObject("scene info")->addComponent<CurrentScene_Info>()->_thisSceneName = c.current;
    RecordingLoadScreen* screen =
        c.hasLoadScreen ? scene->world.createObject("load screen")->addComponent<RecordingLoadScreen>() : nullptr;
    int restarts = 0;
    // The delegate counts into a local of this loop pass while Core holds it class-wide, so it is
    // unregistered at the end of the pass.
    const auto onRestart = engine::Delegate<void()>::lambda(nullptr, [&] { ++restarts; });
    Core::register_OnSceneRestart(onRestart);
    // The main scroller, away from its gameplay page.
    auto* view = scene->rect("pages", nullptr, {1000, 500});
    // The scroller must find its content and all its pages assigned when it becomes active.
    view->gameObject().setActive(false);
    auto* content = scene->rect("content", &view->gameObject(), {4000, 500});
    std::vector<engine::ui::RectTransform*> pages;
    for (int i = 0; i < 4; ++i) {
      pages.push_back(scene->rect("page" + std::to_string(i), &content->gameObject(), {1000, 500}));
      // The four pages lie side by side at 0, 1000, 2000 and 3000, filling the 4000-wide content,
      // and the 1000-wide view shows one of them at a time.
      pages.back()->setAnchoredPosition({1000.0f * i, 0});
    }
    auto* scroller = view->gameObject().addComponent<Game_PageScroller>();
    scroller->_contentObject = engine::Handle<engine::ui::RectTransform>(content);
    scroller->_shopPage = engine::Handle<engine::ui::RectTransform>(pages[0]);
    scroller->_craftingPage = engine::Handle<engine::ui::RectTransform>(pages[1]);
    scroller->_mainGameplayPage = engine::Handle<engine::ui::RectTransform>(pages[2]);
    scroller->_abilitiesPage = engine::Handle<engine::ui::RectTransform>(pages[3]);
    // Starting on the shop page makes a turn to the gameplay page visible in the result.
    scroller->_defaultPage = engine::Handle<engine::ui::RectTransform>(pages[0]);
    view->gameObject().setActive(true);
    run(0.1);
    ASSERT_EQ(scroller->currPage(), pages[0]);

    auto* b = scene->rect("tutorial")->gameObject().addComponent<engine::ui::Button>();
    auto* go = scene->world.createObject("tutorial widget");
    go->setActive(false);
    go->addComponent<gameSettings::Settings_LoadTutorial>()->_button = engine::Handle<engine::ui::Button>(b);
    go->setActive(true);
    b->onClick();
    // The request is noted in all three cases, even where no scene can be loaded.
    EXPECT_TRUE(BasicTutorialManager::isWaitingToShowTutorial());
    EXPECT_EQ(restarts, c.restarts ? 1 : 0);
    // Only the restart in place turns the scroller to the gameplay page. The other two cases leave
    // it on the page where it started.
    EXPECT_EQ(scroller->currPage(), c.restarts ? pages[2] : pages[0]);
    if (screen) {
      // The size is asserted first because the next check reads the first entry.
      ASSERT_EQ(screen->launched.size(), c.launches ? 1u : 0u);
      if (c.launches) {
        EXPECT_EQ(screen->launched[0], "Suspense Fields");
      }
    }
    Core::unregister_OnSceneRestart(onRestart);
  }
}

TEST_F(SettingsScreen, TheVideoButtonOpensOnlyHttpsAddresses) {
  engine::LoggingSystemShell shell;
  scene->world.attachService<engine::SystemShell>(&shell);
  auto* b = scene->rect("video")->gameObject().addComponent<engine::ui::Button>();
  auto* go = scene->world.createObject("video widget");
  go->setActive(false);
  auto* w = go->addComponent<Credits_Open_GameDevVideoURL>();
  w->button = engine::Handle<engine::ui::Button>(b);
  go->setActive(true);
  b->onClick();
  EXPECT_EQ(shell.opened(), 1);
  // The shell must receive the widget's address unchanged.
  EXPECT_EQ(shell.lastUrl(), w->videoURL);
  // The address is changed after the widget was set up, and the click reads it anew, so no second
  // widget is needed. Neither this address nor the next may raise the count above 1.
  w->videoURL = "http://hearthward.example/making-of";
  b->onClick();
  w->videoURL = "javascript:alert(1)";
  b->onClick();
  EXPECT_EQ(shell.opened(), 1) << "only https addresses are handed to the browser";
  // The shell is a local, but the scene lives until tear-down, so the service is detached before
  // the shell goes out of scope.
  scene->world.detachService<engine::SystemShell>(&shell);
}

}  // namespace
}  // namespace hw

namespace hw {
namespace {

// The settings panel as content gives it: every widget finds its control, the button shows only
// while paused, and the panel's controls change and reset the settings.
TEST_F(SettingsScreen, ThePanelTemplateBindsEveryWidgetAndOpensOnlyWhilePaused) {
  // The template creates its components from registered types, so the registrations must come
  // before it is instantiated.
  engine::ui::registerUiTypes();
  registerFoundationTypes();
  engine::TypeRegistry::instance().add<FPS_counter_UI_text, Monobehoover>("FPS_counter_UI_text");
  registerSettingsWidgetTypes();
  const engine::content::Template* t = engine::content::Template::find("Settings Panel");
  ASSERT_TRUE(t);
  engine::GameObject* root = t->instantiate(scene->world, scene->canvasGo);
  ASSERT_TRUE(root);
  auto* panel = root->getComponent<SettingsPanel_UI>();
  // These handles are checked here because the test follows them below without testing them again.
  ASSERT_TRUE(panel && panel->_openButton && panel->_closeButton && panel->_window);
  run(0.1);
  EXPECT_FALSE(panel->_openButtonObj->activeSelf()) << "hidden while the game runs";
  EXPECT_FALSE(panel->isOpen());
  EXPECT_FALSE(FPS_counter_UI_text::instance()->gameObject().activeSelf()) << "the frame rate starts hidden";
  Core::PauseGame(true);
  // The panel notices the pause only when the scene runs. A click, by contrast, opens the window
  // at once, with only the button's hiding left to the next run.
  run(0.05);
  EXPECT_TRUE(panel->_openButtonObj->activeSelf());
  panel->_openButton->onClick();
  EXPECT_TRUE(panel->isOpen());
  run(0.05);
  EXPECT_FALSE(panel->_openButtonObj->activeSelf()) << "the button hides while the window is open";

  // Every widget has its control.
  using namespace gameSettings;
  int sliders = 0, toggles = 0;
  // Searching by the base class finds all six slider widgets. The toggle widgets are searched by
  // their own types, one loop each.
  for (SettingsSlider* s : scene->world.findAll<SettingsSlider>()) {
    EXPECT_TRUE(s->slider) << s->gameObject().name();
    ++sliders;
  }
  for (auto* w : scene->world.findAll<Settings_EnableVibration>()) toggles += w->toggle ? 1 : 0;
  // Only widgets whose toggle handle is set are counted, so a missing widget and an unbound one
  // both lower the total below 3.
  for (auto* w : scene->world.findAll<Settings_EnableCameraShake>()) toggles += w->toggle ? 1 : 0;
  for (auto* w : scene->world.findAll<Settings_ShowFPS>()) toggles += w->toggle ? 1 : 0;
  EXPECT_EQ(sliders, 6);
  EXPECT_EQ(toggles, 3);
  // at(0) throws if the template lacks the widget, which fails the test instead of reading past
  // the end.
  auto* reset = scene->world.findAll<Settings_ResetSettings>().at(0);
  auto* tutorial = scene->world.findAll<Settings_LoadTutorial>().at(0);
  auto* video = scene->world.findAll<Credits_Open_GameDevVideoURL>().at(0);
  ASSERT_TRUE(reset->button && tutorial->_button && video->button);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the address begins with the prefix.
  EXPECT_EQ(video->videoURL.rfind("https://", 0), 0u);
  EXPECT_EQ(scene->world.findAll<Settings_SyncDevices>().size(), 1u);

  // The frame-rate switch shows the display; the volume slider stores; reset brings both back.
  auto* fps = scene->world.findAll<Settings_ShowFPS>().at(0);
  fps->toggle->setIsOn(true);
  EXPECT_TRUE(FPS_counter_UI_text::instance()->gameObject().activeSelf());
  auto* volume = scene->world.findAll<Settings_GlobalVolume>().at(0);
  // The volume's range is 0 to 1, so the slider's position and the stored volume are the same
  // number.
  volume->slider->setNormalizedValue(0.3f);
  EXPECT_FLOAT_EQ(Settings::globalVolume(), 0.3f);
  reset->button->onClick();
  // The volume is checked after the glide has ended, because on the way it follows the slider up
  // from 0.3. The game is still paused here, so this again relies on unscaled time.
  run(0.4);
  EXPECT_FLOAT_EQ(Settings::globalVolume(), 1.0f);
  EXPECT_FLOAT_EQ(volume->slider->normalizedValue(), 1.0f);
  EXPECT_FALSE(FPS_counter_UI_text::instance()->gameObject().activeSelf());

  panel->_closeButton->onClick();
  EXPECT_FALSE(panel->isOpen());
  // The window is opened again by a direct call while the pause still holds, so that ending the
  // pause has an open window to close.
  panel->Open();
  Core::PauseGame(false);
  run(0.05);
  EXPECT_FALSE(panel->isOpen()) << "the end of the pause closes the window";
}

}  // namespace
}  // namespace hw

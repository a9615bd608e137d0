/*
 * Ties the settings controls to the stored Settings and to the objects those settings steer. A
 * slider shows its stored value as a position from 0 to 1 and writes changes back through
 * applyPosition; the toggles do the same with a bool, except the FPS one, which stores nothing. On
 * a settings reset the sliders glide and the stored toggles switch to the value Settings then
 * holds, going through the same controls a finger uses. The buttons reset the settings, start the
 * tutorial or open a web page.
 */
#include "game/screens/settings/SettingsWidgets.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/system_shell.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/foundation/Core.h"
#include "game/foundation/averages/FPS_counter_UI_text.h"
#include "game/foundation/settings/Settings.h"
#include "game/player/Offset_LeftActionButton_UI.h"
#include "game/player/Offset_RightActionButton_UI.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/screens/settings/SettingsPanel_UI.h"

namespace gameSettings {

using hw::Settings;

namespace {

/// Position of a size setting on a slider from `lo` to `hi`, clamped to the slider's length.
float sizePosition(float v, float lo, float hi) { return hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f; }

void updateNameplates() {
  if (hw::FloatingNameplates_Manager* m = hw::FloatingNameplates_Manager::instance()) m->Nameplates_updateScale();
}

// A control already set on the widget wins; otherwise the widget's own object is searched. The
// result can still be empty, so callers check it before use.
template <class C>
engine::Handle<C> ownOrSet(engine::Component& self, engine::Handle<C> current) {
  if (current) return current;
  return engine::Handle<C>(self.gameObject().getComponent<C>());
}

}  // namespace

// SettingsSlider ----------------------------------------------------------------------------------

void SettingsSlider::onCreated() {
  if (sliderOnOwnObject() && !slider) slider = ownOrSet(*this, slider);
  if (engine::ui::Slider* s = slider.get()) {
    s->setNormalizedValue(positionOfSetting());
    // Bound only now: showing the stored value writes nothing.
    s->onValueChanged.add(engine::Delegate<void(float)>(this, &SettingsSlider::changed));
  }
  const engine::Delegate<void()> reset(this, &SettingsSlider::OnSettingsReset);
  // Removing before adding leaves a single subscription even if this widget was already
  // subscribed.
  Settings::onResetSettings.remove(reset);
  Settings::onResetSettings.add(reset);
}

// The reset event belongs to Settings, not to this widget, so the subscription has to be taken
// back here. A glide still under way is stopped too.
void SettingsSlider::onDestroyed() {
  Settings::onResetSettings.remove(engine::Delegate<void()>(this, &SettingsSlider::OnSettingsReset));
  if (engine::ui::Slider* s = slider.get())
    s->onValueChanged.remove(engine::Delegate<void(float)>(this, &SettingsSlider::changed));
  stopSequence(_glide);
}

// The event's argument is ignored: applyPosition expects a position from 0 to 1, so the normalized
// value is read back from the slider.
void SettingsSlider::changed(float) {
  if (engine::ui::Slider* s = slider.get()) applyPosition(s->normalizedValue());
}

// The target is read once, before the glide starts. Each glide step raises the change event, and
// applyPosition then overwrites the setting with an in-between value, so reading the setting
// during the glide would lose the target. A glide already running is stopped first for the same
// reason.
void SettingsSlider::OnSettingsReset() {
  stopSequence(_glide);
  _glide = {};
  beforeGlide();
  LerpValue_crnt(positionOfSetting(), kResetGlide);
}

// Replaces any running glide, so two never pull the slider at once. Without a slider nothing
// starts.
void SettingsSlider::LerpValue_crnt(float endVal, float duration) {
  stopSequence(_glide);
  _glide = {};
  if (!slider) return;
  _glide = startSequence(glide(engine::Handle<SettingsSlider>(this), endVal, duration));
}

// Runs across frames and takes a handle instead of using this, because the widget can be destroyed
// between two steps.
engine::Sequence SettingsSlider::glide(engine::Handle<SettingsSlider> self, float endVal, float duration) {
  SettingsSlider* w = self.get();
  if (!w || !w->slider) co_return;
  const float from = w->slider->normalizedValue();
  // Unscaled time keeps the glide's length independent of the game's time scale.
  const double start = w->world().clock().unscaledTime;
  for (;;) {
    // Looked up again after each wait; both the widget and its slider may have gone since the last
    // frame.
    w = self.get();
    if (!w) co_return;
    engine::ui::Slider* s = w->slider.get();
    if (!s) break;
    const double elapsed = w->world().clock().unscaledTime - start;
    // From 0.2 to 0.8 over 2 seconds, 0.5 seconds in gives t = 0.25 and position 0.2 + 0.6 * 0.25
    // = 0.35. A duration of zero or less gives t = 1, so the first pass jumps to the end.
    const float t = duration > 0 ? std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f) : 1.0f;
    s->setNormalizedValue(from + (endVal - from) * t);  // raises the change event when it moves
    if (t >= 1) break;
    co_await engine::NextFrame{};
  }
  // Clears the finished sequence, unless the widget itself is gone.
  if ((w = self.get())) w->_glide = {};
}

void SettingsSlider::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "slider", slider);
}

// The six sliders ---------------------------------------------------------------------------------

float Settings_AbilityIconSize::positionOfSetting() const {
  // With limits 0.5 and 1.5, a stored 1.25 sits at (1.25 - 0.5) / 1.0 = 0.75. A size outside the
  // limits shows at the nearer end, and limits that are equal or reversed give 0.
  return sizePosition(Settings::abilIcons_size(), minSize, maxSize);
}
// The inverse of positionOfSetting: with limits 0.5 and 1.5, position 0.75 stores 1.25. The size
// is stored before the nameplates are told to rescale.
void Settings_AbilityIconSize::applyPosition(float p) {
  Settings::abilIcons_size(minSize + (maxSize - minSize) * p);
  updateNameplates();
}
void Settings_AbilityIconSize::describeFields(engine::FieldVisitor& v) {
  SettingsSlider::describeFields(v);
  engine::field(v, "minSize", minSize);
  engine::field(v, "maxSize", maxSize);
}

float Settings_NameplatesSize::positionOfSetting() const {
  return sizePosition(Settings::nameplates_size(), minSize, maxSize);
}
void Settings_NameplatesSize::applyPosition(float p) {
  Settings::nameplates_size(minSize + (maxSize - minSize) * p);
  updateNameplates();
}
void Settings_NameplatesSize::describeFields(engine::FieldVisitor& v) {
  SettingsSlider::describeFields(v);
  engine::field(v, "minSize", minSize);
  engine::field(v, "maxSize", maxSize);
}

// The volume is itself the slider position, so neither direction converts it.
float Settings_GlobalVolume::positionOfSetting() const { return Settings::globalVolume(); }
void Settings_GlobalVolume::applyPosition(float p) { Settings::globalVolume(p); }

float Settings_OffsetLeftAbilButton_UI::positionOfSetting() const {
  return std::clamp(Settings::offsetLeft_abilButton_UI(), 0.0f, 1.0f);
}
// Stores first, then repositions: Offset takes no argument, so the new value must already be in
// Settings when it runs.
void Settings_OffsetLeftAbilButton_UI::applyPosition(float p) {
  Settings::offsetLeft_abilButton_UI(p);
  beforeGlide();
}
// Also called by OnSettingsReset ahead of the glide, so the action button is repositioned at once
// and then again on each change the glide makes.
void Settings_OffsetLeftAbilButton_UI::beforeGlide() {
  if (hw::Offset_LeftActionButton_UI* o = hw::Offset_LeftActionButton_UI::instance()) o->Offset();
}

float Settings_OffsetRightAbilButton_UI::positionOfSetting() const {
  return std::clamp(Settings::offsetRight_abilButton_UI(), 0.0f, 1.0f);
}
void Settings_OffsetRightAbilButton_UI::applyPosition(float p) {
  Settings::offsetRight_abilButton_UI(p);
  beforeGlide();
}
void Settings_OffsetRightAbilButton_UI::beforeGlide() {
  if (hw::Offset_RightActionButton_UI* o = hw::Offset_RightActionButton_UI::instance()) o->Offset();
}

// Toggles -----------------------------------------------------------------------------------------

namespace {

// Shared by the toggles whose state is stored. The stored state is shown before the change handler
// is added, so creating the widget does not write the setting.
template <class W>
void bindToggle(W& w, bool shown) {
  w.toggle = ownOrSet(w, w.toggle);
  if (engine::ui::Toggle* t = w.toggle.get()) {
    t->setIsOn(shown);
    t->onValueChanged.add(engine::Delegate<void(bool)>(&w, &W::ToggleValueChanged));
  }
  const engine::Delegate<void()> reset(&w, &W::OnSettingsReset);
  Settings::onResetSettings.remove(reset);
  Settings::onResetSettings.add(reset);
}

template <class W>
void unbindToggle(W& w) {
  Settings::onResetSettings.remove(engine::Delegate<void()>(&w, &W::OnSettingsReset));
  if (engine::ui::Toggle* t = w.toggle.get())
    t->onValueChanged.remove(engine::Delegate<void(bool)>(&w, &W::ToggleValueChanged));
}

}  // namespace

void Settings_EnableVibration::onCreated() { bindToggle(*this, Settings::isVibration()); }
void Settings_EnableVibration::onDestroyed() { unbindToggle(*this); }
void Settings_EnableVibration::ToggleValueChanged(bool on) { Settings::isVibration(on, true); }
// Reads the setting back instead of assuming a default. If the toggle flips, its change handler
// stores the same value again.
void Settings_EnableVibration::OnSettingsReset() {
  if (engine::ui::Toggle* t = toggle.get()) t->setIsOn(Settings::isVibration());
}

void Settings_EnableCameraShake::onCreated() { bindToggle(*this, Settings::isCameraShake()); }
void Settings_EnableCameraShake::onDestroyed() { unbindToggle(*this); }
void Settings_EnableCameraShake::ToggleValueChanged(bool on) { Settings::isCameraShake(on); }
void Settings_EnableCameraShake::OnSettingsReset() {
  if (engine::ui::Toggle* t = toggle.get()) t->setIsOn(Settings::isCameraShake());
}

// Does not use bindToggle, which sets the state before binding; here the handler must already be
// listening. The toggle starts off each time the widget is created.
void Settings_ShowFPS::onCreated() {
  toggle = ownOrSet(*this, toggle);
  if (engine::ui::Toggle* t = toggle.get()) {
    // Bound first: a toggle authored as on hides the counter now.
    t->onValueChanged.add(engine::Delegate<void(bool)>(this, &Settings_ShowFPS::ToggleValueChanged));
    t->setIsOn(false);
  }
  const engine::Delegate<void()> reset(this, &Settings_ShowFPS::OnSettingsReset);
  Settings::onResetSettings.remove(reset);
  Settings::onResetSettings.add(reset);
}
void Settings_ShowFPS::onDestroyed() { unbindToggle(*this); }
void Settings_ShowFPS::ToggleValueChanged(bool on) {
  hw::FPS_counter_UI_text* fps = hw::FPS_counter_UI_text::instance();
  if (!fps) return;
  if (on)
    fps->Show();
  else
    fps->Hide();
}
// There is no stored value to read, so a reset means off; a toggle that was on hides the counter
// through its change handler.
void Settings_ShowFPS::OnSettingsReset() {
  if (engine::ui::Toggle* t = toggle.get()) t->setIsOn(false);
}

// Buttons -----------------------------------------------------------------------------------------

void Settings_ResetSettings::onCreated() {
  if (engine::ui::Button* b = button.get())
    b->onClick.add(engine::Delegate<void()>(this, &Settings_ResetSettings::ButtonClicked));
}
// Touches no control itself: the sliders and toggles follow through their own subscriptions to
// Settings::onResetSettings.
void Settings_ResetSettings::ButtonClicked() { Settings::ResetSettings(); }
void Settings_ResetSettings::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "button", button);
}

void Settings_LoadTutorial::onCreated() {
  if (engine::ui::Button* b = _button.get())
    b->onClick.add(engine::Delegate<void()>(this, &Settings_LoadTutorial::OnButtonPressed));
}

// The waiting flag is raised before either route, so it is set by the time the tutorial scene
// loads or restarts.
void Settings_LoadTutorial::OnButtonPressed() {
  hw::BasicTutorialManager::set_waitingToShow_tutorial(true);
  const std::string& tutorialScene = hw::SceneLoading::SwitchingScenes::basicTutorial_scene;
  if (hw::CurrentScene_Info::thisSceneName() != tutorialScene) {
    hw::LoadScreen_InterScenes* screen = hw::LoadScreen_InterScenes::get_screen_ofCurrentScene();
    // Launch is tried only when the scene has a load screen; a missing screen and a refused launch
    // end in the same warning.
    if (!screen || !screen->Launch(tutorialScene))
      engine::log::warning("settings: the tutorial scene could not be launched (no load screen in this scene)");
    return;
  }
  // Already in the tutorial scene: return to the gameplay page first, then restart in place
  // instead of loading.
  if (hw::Game_PageScroller* pages = hw::Game_PageScroller::instance())
    if (hw::Game_PageScroller::RectT* main = pages->mainGameplayPage()) pages->Force_GoToPage(main);
  hw::Core::Restart_CurrentScenes();
}

void Settings_LoadTutorial::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_button", _button);
}

}  // namespace gameSettings

namespace hw {

// Position 0 stores exactly minSize, so the two constants must be equal for the left end to mean
// off; changing just one stops the build.
static_assert(Settings_VillagersUICircleSize::minSize == Villager_UI_ScreenMark::kMinSize,
              "the villager mark's off size is the slider's left end");

float Settings_VillagersUICircleSize::positionOfSetting() const {
  return std::clamp((Settings::villager_UImakerSize() - minSize) / (maxSize - minSize), 0.0f, 1.0f);
}
void Settings_VillagersUICircleSize::applyPosition(float p) {
  Settings::villager_UImakerSize(minSize + (maxSize - minSize) * p);
}

void Credits_Open_GameDevVideoURL::onCreated() {
  if (engine::ui::Button* b = button.get())
    b->onClick.add(engine::Delegate<void()>(this, &Credits_Open_GameDevVideoURL::OnButtonClicked));
}

void Credits_Open_GameDevVideoURL::OnButtonClicked() {
  if (videoURL.rfind("https://", 0) != 0) {
    engine::log::warning("settings: the video address \"" + videoURL + "\" is not an https address; not opened");
    return;
  }
  engine::SystemShell* shell = world().service<engine::SystemShell>();
  if (!shell) {
    engine::log::warning("settings: no system shell to open the video page");
    return;
  }
  shell->openUrl(videoURL);
}

void Credits_Open_GameDevVideoURL::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "button", button);
  engine::field(v, "videoURL", videoURL);
}

// The sliders name engine::Component as their base, not SettingsSlider, which is not registered
// here. Each name string is the class name without its namespace.
void registerSettingsWidgetTypes() {
  auto& r = engine::TypeRegistry::instance();
  r.add<gameSettings::Settings_AbilityIconSize, engine::Component>("Settings_AbilityIconSize");
  r.add<gameSettings::Settings_NameplatesSize, engine::Component>("Settings_NameplatesSize");
  r.add<Settings_VillagersUICircleSize, engine::Component>("Settings_VillagersUICircleSize");
  r.add<gameSettings::Settings_GlobalVolume, engine::Component>("Settings_GlobalVolume");
  r.add<gameSettings::Settings_OffsetLeftAbilButton_UI, engine::Component>("Settings_OffsetLeftAbilButton_UI");
  r.add<gameSettings::Settings_OffsetRightAbilButton_UI, engine::Component>("Settings_OffsetRightAbilButton_UI");
  r.add<gameSettings::Settings_EnableVibration, engine::Component>("Settings_EnableVibration");
  r.add<gameSettings::Settings_EnableCameraShake, engine::Component>("Settings_EnableCameraShake");
  r.add<gameSettings::Settings_ShowFPS, engine::Component>("Settings_ShowFPS");
  r.add<gameSettings::Settings_ResetSettings, engine::Component>("Settings_ResetSettings");
  r.add<gameSettings::Settings_LoadTutorial, engine::Component>("Settings_LoadTutorial");
  r.add<Credits_Open_GameDevVideoURL, engine::Component>("Credits_Open_GameDevVideoURL");
  r.add<Settings_SyncDevices, engine::Component>("Settings_SyncDevices");
  r.add<SettingsPanel_UI, engine::Component>("SettingsPanel_UI");
}

}  // namespace hw

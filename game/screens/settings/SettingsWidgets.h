// The settings screen's widgets: each sits on one control's object, shows one stored setting of
// `Settings`, writes it back when the player moves the control and follows the store's reset event
// (`Settings::onResetSettings`) by gliding (sliders) or switching (toggles) to the restored value.
// The buttons restore the defaults, replay the tutorial and open the video page.
//
// Rules:
// - A slider widget sets its slider from the setting before it binds its change handler, so
//   showing the stored value writes nothing; it binds its reset handler exactly once (remove, then
//   add) and removes it when destroyed.
// - Slider positions are the slider's normalised value (0 at one end, 1 at the other).
// - A reset glide runs on the widget in unscaled time over 0.3 s; every frame in which the position
//   changes raises the slider's change event, so the value is applied and stored on the way. A new
//   reset stops the running glide and starts again from the current position.
// - Missing controls or services (no slider, no nameplate keeper, no load screen...) make the step
//   do nothing, with a log line where a player's press is lost.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/controls.h"

// Slider widgets ----------------------------------------------------------------------------------
namespace gameSettings {

/// What the six sliders share: the binding order, the reset glide and its sequence.
class SettingsSlider : public engine::Component {
 public:
  engine::Handle<engine::ui::Slider> slider;
  static constexpr float kResetGlide = 0.3f;

  /// Reset event: stops the running glide and glides to the restored setting's position.
  void OnSettingsReset();
  /// Glides the slider's position to `endVal` over `duration` seconds of unscaled time.
  void LerpValue_crnt(float endVal, float duration);
  bool isGliding() const { return static_cast<bool>(_glide); }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  /// The slider position that shows the current setting.
  virtual float positionOfSetting() const = 0;
  /// The change handler: stores the setting for position `p` and refreshes what depends on it.
  virtual void applyPosition(float p) = 0;
  /// Runs on the reset event before the glide starts.
  virtual void beforeGlide() {}
  /// True: the slider is taken from the widget's own object when created (else editor-set).
  virtual bool sliderOnOwnObject() const { return true; }

  void onCreated() override;
  void onDestroyed() override;

 private:
  void changed(float value);
  static engine::Sequence glide(engine::Handle<SettingsSlider> self, float endVal, float duration);
  engine::SequenceHandle _glide;
};

class Settings_AbilityIconSize : public SettingsSlider {
 public:
  float minSize = 0.25f;
  float maxSize = 1.32f;
  void OnSettingsAdjusted(float p) { applyPosition(p); }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  float positionOfSetting() const override;
  void applyPosition(float p) override;
};

class Settings_NameplatesSize : public SettingsSlider {
 public:
  float minSize = 0.3f;
  float maxSize = 2.5f;
  void SliderChanged(float p) { applyPosition(p); }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  float positionOfSetting() const override;
  void applyPosition(float p) override;
};

class Settings_GlobalVolume : public SettingsSlider {
 public:
  void SliderChanged(float p) { applyPosition(p); }

 protected:
  float positionOfSetting() const override;
  void applyPosition(float p) override;
};

class Settings_OffsetLeftAbilButton_UI : public SettingsSlider {
 public:
  void SliderChanged(float p) { applyPosition(p); }

 protected:
  float positionOfSetting() const override;
  void applyPosition(float p) override;
  void beforeGlide() override;
};

class Settings_OffsetRightAbilButton_UI : public SettingsSlider {
 public:
  void SliderChanged(float p) { applyPosition(p); }

 protected:
  float positionOfSetting() const override;
  void applyPosition(float p) override;
  void beforeGlide() override;
};

// Toggle widgets ----------------------------------------------------------------------------------

class Settings_EnableVibration : public engine::Component {
 public:
  engine::Handle<engine::ui::Toggle> toggle;
  void ToggleValueChanged(bool on);
  void OnSettingsReset();

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

class Settings_EnableCameraShake : public engine::Component {
 public:
  engine::Handle<engine::ui::Toggle> toggle;
  void ToggleValueChanged(bool on);
  void OnSettingsReset();

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

/// The frame-rate counter's switch: not stored, off after every creation and every reset.
class Settings_ShowFPS : public engine::Component {
 public:
  engine::Handle<engine::ui::Toggle> toggle;
  void ToggleValueChanged(bool on);
  void OnSettingsReset();

 protected:
  void onCreated() override;
  void onDestroyed() override;
};

// Buttons -----------------------------------------------------------------------------------------

class Settings_ResetSettings : public engine::Component {
 public:
  engine::Handle<engine::ui::Button> button;
  void ButtonClicked();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

/// Replays the tutorial: from the tutorial scene itself by an in-place restart on the main
/// gameplay page, from any other scene by loading the tutorial scene through the load screen.
class Settings_LoadTutorial : public engine::Component {
 public:
  engine::Handle<engine::ui::Button> _button;
  void OnButtonPressed();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

}  // namespace gameSettings

namespace hw {

/// The villager-mark size slider; its left end (minSize) is the mark's off position.
class Settings_VillagersUICircleSize : public gameSettings::SettingsSlider {
 public:
  static constexpr float minSize = 0.2f;
  static constexpr float maxSize = 1.7f;
  void OnSettingsAdjusted(float p) { applyPosition(p); }

 protected:
  float positionOfSetting() const override;
  void applyPosition(float p) override;
  bool sliderOnOwnObject() const override { return false; }
};

/// Opens the video page about the game's making in the system browser (https addresses only).
class Credits_Open_GameDevVideoURL : public engine::Component {
 public:
  engine::Handle<engine::ui::Button> button;
  std::string videoURL = "https://hearthward.example/making-of";
  void OnButtonClicked();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
};

/// A widget without a control: its steps are empty.
class Settings_SyncDevices : public engine::Component {};

/// Registers the widget types (and the panel, SettingsPanel_UI) for content.
void registerSettingsWidgetTypes();

}  // namespace hw

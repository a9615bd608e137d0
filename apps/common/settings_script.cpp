/*
 * Plays a timed sequence of touches into the world's input, one step per frame from a hook in the
 * Input phase. The step function counts frames from the chosen start, looks up the control that
 * belongs to the current frame window and hands its screen point to the tap helper, which presses
 * and later releases. Five taps are counted; the first control not found clears the ok flag, which
 * stops all later steps.
 */
#include "apps/common/settings_script.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/settings/Settings.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/screens/settings/SettingsPanel_UI.h"
#include "game/screens/settings/SettingsWidgets.h"

namespace hw::demo {

namespace {

constexpr int kFinger = 8;
constexpr int kPullFrames = 10;
constexpr float kPullTravel = 3.0f * SceneKnight_Rig::kPauseTab;

engine::ui::RectTransform* rectOf(engine::Component* c) {
  return c ? c->gameObject().getComponent<engine::ui::RectTransform>() : nullptr;
}

// A negative x marks a control that is absent; the tap helper reads it as "not found".
glm::vec2 centreOf(engine::ui::RectTransform* rt) {
  return rt ? engine::ui::screenRectOf(*rt, nullptr).center() : glm::vec2(-1);
}

/// The screen point at `share` of the slider's slide area, on its middle line.
glm::vec2 alongSlider(engine::ui::Slider* s, float share) {
  // The handle's parent is the area it slides in; the slider's own rectangle is used only when
  // there is no such parent. For an area starting at x 100 and 200 wide, a share of 0.3 gives x
  // 160.
  engine::ui::RectTransform* area = nullptr;
  if (engine::ui::RectTransform* h = s ? s->handleRect.get() : nullptr) area = h->parentRect();
  if (!area) area = rectOf(s);
  if (!area) return glm::vec2(-1);
  const engine::ui::Rect r = engine::ui::screenRectOf(*area, nullptr);
  return {r.x + r.width * share, r.y + r.height * 0.5f};
}

template <class T>
T* first(engine::World& w) {
  for (T* t : w.findAll<T>()) return t;
  return nullptr;
}

void print(const char* when) {
  std::printf("settings %s: volume %.2f, ability icons %.2f, nameplates %.2f, camera shake %s, vibration %s\n", when,
              Settings::globalVolume(), Settings::abilIcons_size(), Settings::nameplates_size(),
              Settings::isCameraShake() ? "on" : "off", Settings::isVibration() ? "on" : "off");
  std::fflush(stdout);
}

}  // namespace

SettingsScript::SettingsScript(engine::World& world, long atFrame, std::function<void()> onBegin)
    : world_(world), atFrame_(atFrame), onBegin_(std::move(onBegin)) {
  // The hook holds `this`, so the object must stay where it is and the world must outlive it; the
  // destructor takes the hook off again.
  hook_ = world_.addHook(engine::FramePhase::Input, engine::HookOrder::Game, [this](engine::World&) { step(); });
}

SettingsScript::~SettingsScript() { world_.removeHook(hook_); }

// Called on each frame of a three-frame window: it presses on the first, does nothing on the
// second and releases on the third. The release uses the stored point, so a control that moves or
// disappears in between does not change it.
void SettingsScript::tap(glm::vec2 at, long t, long start) {
  engine::Input& in = world_.input();
  if (t == start) {
    if (at.x < 0) {
      ok_ = false;
      return;
    }
    tapAt_ = at;
    in.fingerDown(kFinger, at);
    ++steps_;
  } else if (t == start + 2) {
    in.fingerUp(kFinger, tapAt_);
  }
}

void SettingsScript::step() {
  // Counted before use, so the first call is frame 1 and `atFrame` must be at least 1 for the
  // opening step at t 0 to run.
  ++frame_;
  const long t = frame_ - atFrame_;
  if (t < 0 || !ok_) return;
  engine::Input& in = world_.input();
  if (t == 0) {
    if (onBegin_) onBegin_();
    print("before");
    SceneKnight_Rig* rig = SceneKnight_Rig::instance();
    PauseGame_inspectMonsters* tab = rig ? rig->pausePullout() : nullptr;
    if (!tab) {
      engine::log::error("--settings-at: the scene has no pause tab");
      ok_ = false;
      return;
    }
    tabAt_ = centreOf(tab->_carrierTransf.get());
    in.fingerDown(kFinger, tabAt_);
  } else if (t <= kPullFrames) {
    // The finger moves evenly: at t 5 it is half of the travel from the tab, at t 10 at its end.
    in.fingerMove(kFinger, tabAt_ + glm::vec2(kPullTravel * static_cast<float>(t) / kPullFrames, 0));
  } else if (t == kPullFrames + 1) {
    in.fingerUp(kFinger, tabAt_ + glm::vec2(kPullTravel, 0));
  } else if (t >= 14 && t <= 16) {
    SettingsPanel_UI* panel = first<SettingsPanel_UI>(world_);
    tap(centreOf(panel ? rectOf(panel->_openButton.get()) : nullptr), t, 14);
  } else if (t >= 20 && t <= 22) {
    auto* volume = first<gameSettings::Settings_GlobalVolume>(world_);
    tap(alongSlider(volume ? volume->slider.get() : nullptr, 0.3f), t, 20);
  } else if (t >= 25 && t <= 27) {
    auto* icons = first<gameSettings::Settings_AbilityIconSize>(world_);
    tap(alongSlider(icons ? icons->slider.get() : nullptr, 0.9f), t, 25);
  } else if (t >= 30 && t <= 32) {
    auto* shake = first<gameSettings::Settings_EnableCameraShake>(world_);
    tap(centreOf(rectOf(shake ? shake->toggle.get() : nullptr)), t, 30);
  } else if (t == kChangedAt) {
    print("changed");
  } else if (t >= kResetPressAt && t <= kResetPressAt + 2) {
    auto* reset = first<gameSettings::Settings_ResetSettings>(world_);
    // The press falls on t 60 and the release on t 62, which leaves the sliders until t 90 to
    // settle before the values are printed.
    tap(centreOf(rectOf(reset ? reset->button.get() : nullptr)), t, kResetPressAt);
  } else if (t == kResetDoneAt) {
    print("reset");
  }
  // Reached only on the frame a tap fails, since later frames return at the top, so it is logged
  // once. A missing volume slider leaves one tap counted and is reported as step 2.
  if (!ok_) engine::log::error("--settings-at: a control of the settings panel was not found (step " +
                               std::to_string(steps_ + 1) + ")");
}

}  // namespace hw::demo

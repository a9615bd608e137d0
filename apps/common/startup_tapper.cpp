/*
 * Works as a small state machine stepped by the input hook: a stage change restarts the wait, a
 * full wait puts the finger down on that stage's button, and the following steps only hold and
 * lift it.
 */
#include "apps/common/startup_tapper.h"

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/scenes/flow/LoadScreen_fromWelcomeScene.h"

namespace hw::app {

namespace {
constexpr int kFinger = 8;
using Screen = SceneLoading::LoadScreen_fromWelcomeScene;
}  // namespace

StartupTapper::StartupTapper(engine::World& world) : world_(world) {
  hook_ = world_.addHook(engine::FramePhase::Input, engine::HookOrder::Game, [this](engine::World&) { step(); });
}

StartupTapper::~StartupTapper() { world_.removeHook(hook_); }

void StartupTapper::step() {
  engine::Input& in = world_.input();
  // A touch put down at step n lifts at step n + 2; until then the screen is not looked at.
  if (downFrames_ >= 0) {
    if (++downFrames_ >= 2) {
      in.fingerUp(kFinger, at_);
      downFrames_ = -1;
    }
    return;
  }
  Screen* screen = Screen::instance();
  const int stage = screen ? static_cast<int>(screen->stage()) : -1;
  // No screen counts as stage -1, so a screen that returns waits in full again.
  if (stage != lastStage_) shownFrames_ = 0;
  lastStage_ = stage;
  if (!screen) return;
  engine::ui::Button* target = nullptr;
  if (screen->stage() == Screen::Stage::Privacy) target = screen->_privacyPolicy_yes_button.get();
  if (screen->stage() == Screen::Stage::UpdateOffer) target = screen->_updatePanel_later_button.get();
  if (!target || ++shownFrames_ < kWaitFrames) return;
  auto* rt = target->gameObject().getComponent<engine::ui::RectTransform>();
  // The count stays past kWaitFrames here, so an inactive button is tried again next step.
  if (!rt || !target->gameObject().activeInHierarchy()) return;
  at_ = engine::ui::screenRectOf(*rt, nullptr).center();
  in.fingerDown(kFinger, at_);
  downFrames_ = 0;
  shownFrames_ = -1000000;  // one tap a panel
  ++taps_;
}

}  // namespace hw::app

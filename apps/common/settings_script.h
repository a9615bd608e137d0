// The scripted settings run (--settings-at N, window and headless): at frame N of a play scene a
// finger pulls the HUD's pause tab out, taps the "Settings" button, moves the volume slider to 30 %
// and the ability-icon slider to 90 %, switches camera shake off, prints the settings, then (from
// frame N + 60) presses "Reset settings" and prints them again once the sliders have glided back.
// Only touches are sent, as a player's finger would send them; the bot, when it plays, is told to
// stop at frame N.
#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/world.h"

namespace hw::demo {

class SettingsScript {
 public:
  SettingsScript(engine::World& world, long atFrame, std::function<void()> onBegin);
  ~SettingsScript();
  SettingsScript(const SettingsScript&) = delete;
  SettingsScript& operator=(const SettingsScript&) = delete;

  /// Frames after N at which the changed settings and the reset ones are printed.
  static constexpr long kChangedAt = 40, kResetPressAt = 60, kResetDoneAt = 90;
  /// True once every step found what it presses.
  bool ok() const { return ok_ && steps_ == 5; }

 private:
  void step();
  void tap(glm::vec2 at, long t, long start);

  engine::World& world_;
  long atFrame_;
  long frame_ = 0;
  int hook_ = 0;
  int steps_ = 0;
  bool ok_ = true;
  glm::vec2 tabAt_{0, 0}, tapAt_{0, 0};
  std::function<void()> onBegin_;
};

}  // namespace hw::demo

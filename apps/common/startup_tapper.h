// StartupTapper: the scripted finger of runs without a player on the start-up road (the headless
// runner's --startup, the window's screenshot runs): once the welcome screen's privacy panel (or an
// update offer) has been up for a moment, it taps "Accept" (or "Later") where the button is drawn,
// as a player's finger would. It adds an input-phase hook to the world and removes it when gone.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/world.h"

namespace hw::app {

class StartupTapper {
 public:
  /// Frames a panel stays up before the tap (its buttons answer 0.2 s after it shows).
  static constexpr int kWaitFrames = 30;

  explicit StartupTapper(engine::World& world);
  ~StartupTapper();
  StartupTapper(const StartupTapper&) = delete;
  StartupTapper& operator=(const StartupTapper&) = delete;

  int taps() const { return taps_; }

 private:
  void step();

  engine::World& world_;
  int hook_ = 0;
  int shownFrames_ = 0;
  int downFrames_ = -1;  ///< frames the finger has been down; -1: up
  int lastStage_ = -1;
  glm::vec2 at_{0};
  int taps_ = 0;
};

}  // namespace hw::app

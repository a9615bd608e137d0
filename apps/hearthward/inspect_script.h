// The scripted inspection (--inspect-at N): at frame N of a play scene a finger pulls the HUD's
// pause tab fully out (the game pauses and the monster nameplates take presses), lets go, then
// taps the nameplate of the engaged monster nearest the screen's middle, which opens the monster
// information panel. Only touches are sent, as a player's finger would send them. Made for
// screenshots of the paused game; the bot, when it plays, is told to stop at frame N.
#pragma once

#include <functional>

#include "engine/core/world.h"

namespace hw::demo {

class InspectScript {
 public:
  /// `atFrame` >= 1; `onBegin` (optional) runs at that frame, before the first touch.
  InspectScript(engine::World& world, long atFrame, std::function<void()> onBegin);
  ~InspectScript();
  InspectScript(const InspectScript&) = delete;
  InspectScript& operator=(const InspectScript&) = delete;

  /// Whether the nameplate was tapped (false until then, or when no monster had one on screen).
  bool tapped() const { return tapped_; }

 private:
  void step();

  engine::World& world_;
  long atFrame_;
  long frame_ = 0;
  int hook_ = 0;
  bool tapped_ = false;
  glm::vec2 tabAt_{0, 0}, plateAt_{0, 0};
  std::function<void()> onBegin_;
};

}  // namespace hw::demo

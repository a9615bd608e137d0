// CraftScript: the scripted fingers of the craft run (both programs' --craft-run): in a play scene,
// a player's touches only: a tap on the begin panel, the pause tab pulled out, a two-finger swipe
// to the crafting page, then for each reagent of the Rapid Punch token a tap on its token in the
// rows (taps again until the selection is the amount), a drag onto the table and the lift, and a
// press on the craft button. Before the first touch the run's records get those reagents and the
// ability is locked (said in the run's output), so the craft is what unlocks it. It adds an
// input-phase hook to the world and removes it when gone; it prints a line per step.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/world.h"

namespace hw::app {

class CraftScript {
 public:
  explicit CraftScript(engine::World& world);
  ~CraftScript();
  CraftScript(const CraftScript&) = delete;
  CraftScript& operator=(const CraftScript&) = delete;

  bool finished() const { return stage_ == Stage::Done || stage_ == Stage::Failed; }
  bool crafted() const { return crafted_; }
  /// The frame (counted from the script's first) at which the second reagent's drag is half way.
  long midDragFrame() const { return midDragFrame_; }

 private:
  enum class Stage { Waiting, Begin, Pause, Swipe, Reagents, Craft, Settle, Done, Failed };
  struct Reagent {
    uint32_t item;
    int32_t amount;
  };
  void step();
  void fail(const std::string& why);
  /// A one-finger gesture: down at `from`, `moves` frames of travel to `to`, up there.
  void gesture(glm::vec2 from, glm::vec2 to, int moves);
  bool gestureRunning();

  engine::World& world_;
  int hook_ = 0;
  long frame_ = 0;
  Stage stage_ = Stage::Waiting;
  int wait_ = 0;
  size_t reagent_ = 0;
  int reagentStep_ = 0;
  std::vector<Reagent> reagents_;
  // The gesture under way.
  glm::vec2 from_{0}, to_{0};
  int moves_ = 0, moved_ = -1;
  bool crafted_ = false;
  long midDragFrame_ = -1;
};

}  // namespace hw::app

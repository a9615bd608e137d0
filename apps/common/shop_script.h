// ShopScript: a scripted player for the shop page of a play scene, through touches only: it pulls
// the pause tab out, swipes with two fingers to the shop page, presses the small gem bag, buys it
// and taps through the reveal, then (when a scene's card is available) presses that restore card
// and taps it again to confirm. It prints what the records say before and after each step
// ("shop: ..."). `stopAt` ends the script at a step (for the window's screenshots).
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/world.h"

namespace hw::app {

class ShopScript {
 public:
  enum class Step { Waiting, Pausing, Swiping, OnShop, BagPanel, Revealing, Restoring, Done };

  /// `stopAt`: "page" (the shop page shown), "panel" (the bag's panel open), "reveal" (the first
  /// gem shown), "restore" (the card asking for its confirming tap), "here" (every step, restoring
  /// the card of the scene played, which then restarts in place), or "" (every step).
  ShopScript(engine::World& world, std::string stopAt);
  ~ShopScript();
  ShopScript(const ShopScript&) = delete;
  ShopScript& operator=(const ShopScript&) = delete;

  Step step() const { return step_; }
  bool finished() const { return step_ == Step::Done; }
  /// The steps that went as expected (a failed step is printed and ends the script).
  bool ok() const { return ok_; }

 private:
  void frame();
  void fail(const std::string& why);
  bool stopHere(const char* name);
  void tapAt(glm::vec2 p);

  engine::World& world_;
  std::string stopAt_;
  uint64_t hook_ = 0;
  Step step_ = Step::Waiting;
  long t_ = 0;  ///< frames in the current step
  long frame_ = 0;
  bool ok_ = true;
  int swipes_ = 0;
  int tapFrames_ = 0;  ///< frames left of a tap under way (its finger lifts at 0)
  glm::vec2 tapAt_{0};
  int32_t goldBefore_ = 0;
  int gemsShown_ = 0;
  std::string restoreScene_;
  int32_t restoreDifficulty_ = 0;
};

}  // namespace hw::app

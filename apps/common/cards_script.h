// The scripted card run (--cards-at N, both programs): from frame N of a play scene a finger
// pulls the pause tab out, two fingers swipe to the abilities page, then, through touches only:
// the "Cold Reproach" card is pressed, its use button tapped and the equipped "Denial Stomp" card
// tapped (the two swap: Cold Reproach is equipped at slot 1); the "Rapid Punch" card's info button
// opens its window and the first upgrade row's button buys the stage (the run first gives the craft
// items the four Rapid Punch tokens the stage needs, as a craft would); the window is closed and the
// ribbon's "Perks" button shows the perk page. The abilities file is read back after the purchase:
// it must hold the swap and the bought stage. Each step prints a line "cards run: ..." with its
// frame, so screenshots can be taken at those frames (same --seed, --frames F).
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/world.h"

namespace hw::demo {

class CardsScript {
 public:
  CardsScript(engine::World& world, long atFrame);
  ~CardsScript();
  CardsScript(const CardsScript&) = delete;
  CardsScript& operator=(const CardsScript&) = delete;

  /// True once every step ran and the swap and the purchase reached the records.
  bool succeeded() const { return swapped_ && bought_ && saved_ && perksShown_; }
  bool finished() const { return finished_; }

 private:
  void step();
  bool tap(const char* what, glm::vec2 at);
  void fail(const std::string& why);

  engine::World& world_;
  long atFrame_;
  long frame_ = 0;
  int hook_ = 0;
  glm::vec2 tabAt_{0}, tapAt_{-1};
  bool swapped_ = false, bought_ = false, saved_ = false, perksShown_ = false, finished_ = false, failed_ = false;
};

}  // namespace hw::demo

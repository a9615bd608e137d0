// CurrentFPS: a simple frame counter: the frames counted over each period of real time, written
// as "<n> FPS". The text widget comes with the UI; until then the text lives in `text`.
#pragma once

#include <cstdint>
#include <string>

#include "game/foundation/Monobehoover.h"

namespace hw {

class CurrentFPS : public Monobehoover {
 public:
  int32_t currentFPS = 0;
  /// Frames counted in the current period.
  int32_t FPSAcc = 0;
  /// Real time (seconds since start-up) at which the period ends.
  float nextPeriod = 0;
  /// Editor data: seconds per period (> 0; anything else is replaced by 0.5 with a log line).
  float period = 0.5f;
  std::string text;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void CountFrame();
};

}  // namespace hw

// CurrentFPS: a simple frame counter: the frames counted over each period of real time, written
// as "<n> FPS" into a UI text (the one set in `text`, or else the one on its own object).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/text.h"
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
  engine::Handle<engine::ui::Text> text;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Awake_callback() override;
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  void CountFrame();
};

}  // namespace hw

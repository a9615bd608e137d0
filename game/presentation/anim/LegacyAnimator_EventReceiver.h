// LegacyAnimator_EventReceiver: ten numbered clip-event operations, each running its own
// callback when set. Clip events name them ("Event_0" .. "Event_9").
#pragma once

#include <array>

#include "game/foundation/FunctionPointers.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class LegacyAnimator_EventReceiver : public Monobehoover {
 public:
  ZeroArgFunctionPointer onEvent0, onEvent1, onEvent2, onEvent3, onEvent4, onEvent5, onEvent6, onEvent7, onEvent8,
      onEvent9;

  void Event_0() { run(onEvent0); }
  void Event_1() { run(onEvent1); }
  void Event_2() { run(onEvent2); }
  void Event_3() { run(onEvent3); }
  void Event_4() { run(onEvent4); }
  void Event_5() { run(onEvent5); }
  void Event_6() { run(onEvent6); }
  void Event_7() { run(onEvent7); }
  void Event_8() { run(onEvent8); }
  void Event_9() { run(onEvent9); }

 private:
  static void run(ZeroArgFunctionPointer& cb) {
    if (!cb.empty()) cb();
  }
};

}  // namespace hw

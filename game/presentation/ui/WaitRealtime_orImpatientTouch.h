// WaitRealtime_orImpatientTouch: a wait of `duration` seconds of real time for sequences,
// whatever the time scale. It does not look at touches; callers check those between waits.
//   co_await engine::WaitUntil{[w = WaitRealtime_orImpatientTouch(world.clock(), 2)] { return !w.keepWaiting(); }};
#pragma once

#include "engine/core/clock.h"

namespace hw {

class WaitRealtime_orImpatientTouch {
 public:
  WaitRealtime_orImpatientTouch(const engine::Clock& clock, float waitForSeconds_UNSCALED)
      : _clock(&clock), _startTime(static_cast<float>(clock.realtimeSinceStartup)), duration(waitForSeconds_UNSCALED) {}
  bool keepWaiting() const { return static_cast<float>(_clock->realtimeSinceStartup) - _startTime < duration; }

 private:
  const engine::Clock* _clock;

 public:
  float _startTime;
  float duration;
};

}  // namespace hw

// TimeCore: the wall-clock (UTC) time at start-up and the UTC time of the latest frame. One
// live instance; it is kept across scene loads. A later one destroys itself.
#pragma once

#include <chrono>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

class TimeCore : public CoreStepComponent {
 public:
  using UtcTime = std::chrono::system_clock::time_point;
  static TimeCore* instance() { return _instance.get(); }
  /// Forgets the instance (tests that make several worlds in one process).
  static void ResetInstance_forTests() { _instance = {}; }

  UtcTime login_UTC_Time() const { return _login_UTC_Time; }
  UtcTime cheatProof_UTC_time() const { return _true_UTC_time; }
  void UpdateMe() { _true_UTC_time = std::chrono::system_clock::now(); }

 protected:
  void step() override { UpdateMe(); }
  void onStart() override;
  void onDestroyed() override;

 private:
  static engine::Handle<TimeCore> _instance;
  UtcTime _login_UTC_Time{};
  UtcTime _true_UTC_time{};
};

}  // namespace hw

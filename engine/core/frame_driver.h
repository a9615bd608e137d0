// Frame drivers: what advances a world's frames.
// - FixedStepDriver: exactly `step` seconds per frame (1/60 by default), for tests and the headless
//   runner, so runs are reproducible.
// - RealTimeDriver: measures real time between frames and sleeps to the target frame rate.
#pragma once

#include <chrono>

#include "engine/core/world.h"

namespace engine {

class FixedStepDriver {
 public:
  explicit FixedStepDriver(World& world, double step = 1.0 / 60.0) : world_(world), step_(step) {}
  void runFrame() { world_.step(step_, step_); }
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) runFrame();
  }
  /// Runs frames until `seconds` of unscaled time have passed.
  void runFor(double seconds) {
    double end = world_.clock().unscaledTime + seconds - step_ * 0.5;
    while (world_.clock().unscaledTime < end) runFrame();
  }
  double step() const { return step_; }

 private:
  World& world_;
  double step_;
};

class RealTimeDriver {
 public:
  explicit RealTimeDriver(World& world);
  /// Runs one frame, sleeping first when it would come too early for the target frame rate
  /// (set `vsync` when the display already paces presentation).
  void runFrame(bool vsync = false);

 private:
  World& world_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace engine

/*
 * Steps a world by measured real time, sleeping first when a frame rate is set.
 */
#include "engine/core/frame_driver.h"

#include <thread>

namespace engine {

RealTimeDriver::RealTimeDriver(World& world) : world_(world), start_(std::chrono::steady_clock::now()), last_(start_) {}

void RealTimeDriver::runFrame(bool vsync) {
  using clock = std::chrono::steady_clock;
  int fps = world_.clock().targetFrameRate;
  if (!vsync && fps > 0) {
    // At 50 fps the frame is due 20 ms after the last; a due time already past returns at once.
    auto due = last_ + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    std::this_thread::sleep_until(due);
  }
  auto now = clock::now();
  double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  world_.step(dt, dt);
}

}  // namespace engine

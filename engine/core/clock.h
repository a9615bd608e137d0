// The world's clock: game time (scaled), unscaled time, real time since start-up, time scale,
// target frame rate and the frame counter. The frame driver advances it once per frame.
#pragma once

#include <cstdint>

namespace engine {

struct Clock {
  double time = 0;                  ///< game time: sum of scaled frame times
  double unscaledTime = 0;          ///< sum of unscaled frame times
  double realtimeSinceStartup = 0;  ///< real seconds since start-up (fixed step: same as unscaled)
  float deltaTime = 0;              ///< scaled duration of this frame
  float unscaledDeltaTime = 0;      ///< unscaled duration of this frame
  float timeScale = 1;              ///< game time runs this much faster than real time
  int targetFrameRate = 60;         ///< frames per second the real-time driver aims for (<= 0: unlimited)
  int64_t frameCount = 0;           ///< frames begun since start-up (the first frame is 1)
  /// Largest frame duration fed to game time (the real-time driver caps long stalls).
  float maximumDeltaTime = 1.0f / 3.0f;

  /// Starts a new frame that lasted `unscaledDt` seconds of real time.
  void advance(double unscaledDt, double realDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    if (unscaledDt > maximumDeltaTime) unscaledDt = maximumDeltaTime;
    ++frameCount;
    unscaledDeltaTime = static_cast<float>(unscaledDt);
    deltaTime = static_cast<float>(unscaledDt * timeScale);
    unscaledTime += unscaledDt;
    time += unscaledDt * timeScale;
    realtimeSinceStartup += realDt;
  }
};

}  // namespace engine

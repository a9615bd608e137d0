// Shooting one of the game's window samples for a screenshot test: the game runs the sample under
// Xvfb at a given size and writes the chosen frame; the test then reads pixels at screen points
// it learnt by playing the same sample headless.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/texture.h"
#include "tests/engine/gl/game_run.h"

namespace hw::test {

/// Whether xvfb-run's own "Xvfb failed to start" stands in a run's log.
inline bool xvfbFailedToStart(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.find("Xvfb failed to start") != std::string::npos) return true;
  return false;
}

/// Runs `hearthward <sampleSwitch>` under Xvfb at width x height for `frames` frames, with its
/// screenshot and data folder in `dir`, and reads the picture into `img` (checked for its size).
inline ::testing::AssertionResult shootSample(const std::string& sampleSwitch, int width, int height, int frames,
                                              const fs::path& dir, engine::Image& img) {
  if (!onPath("xvfb-run")) return ::testing::AssertionFailure() << "xvfb-run is missing: tools/setup.sh installs it";
  const fs::path png = dir / "screenshot.png";
  const std::string args = "--window " + std::to_string(width) + "x" + std::to_string(height) + " --frames " +
                           std::to_string(frames) + " " + sampleSwitch + " --screenshot \"" + png.string() +
                           "\" --data-dir \"" + (dir / "data").string() + "\"";
  // On a loaded machine the virtual X server now and then is not there for the game's first
  // connection (the game exits 3, "no display"), or xvfb-run gives up starting it: that run is
  // tried again on another display, twice at most; each try keeps its own log.
  int rc = -1;
  fs::path log;
  for (int attempt = 0; attempt < 3; ++attempt) {
    log = dir / (attempt == 0 ? std::string("game.log") : "game." + std::to_string(attempt) + ".log");
    rc = runGame(xvfbLauncher(attempt), args, log);
    if (rc != 3 && !(rc == 1 && xvfbFailedToStart(log))) break;
  }
  if (rc != 0)
    return ::testing::AssertionFailure() << "the game failed to render " << sampleSwitch << " (" << exitMeaning(rc)
                                         << "); its output is in " << log;
  std::string err;
  if (!engine::readPng(png, img, &err)) return ::testing::AssertionFailure() << err;
  if (img.width != width || img.height != height)
    return ::testing::AssertionFailure() << "the screenshot is " << img.width << "x" << img.height << ", not " << width
                                         << "x" << height;
  return ::testing::AssertionSuccess();
}

/// The picture's colour at a screen point (screen points count from the bottom-left).
inline glm::ivec4 screenPixel(const engine::Image& img, glm::vec2 screen) {
  return glm::ivec4(img.at(static_cast<int>(screen.x), img.height - 1 - static_cast<int>(screen.y)));
}

/// Pixels of the picture passing `test` in a screen box, clipped to the picture.
template <class Test>
int countPixels(const engine::Image& img, glm::vec2 lo, glm::vec2 hi, Test test) {
  int n = 0;
  for (float y = std::max(lo.y, 0.0f); y < std::min(hi.y, float(img.height)); y += 1)
    for (float x = std::max(lo.x, 0.0f); x < std::min(hi.x, float(img.width)); x += 1)
      if (test(screenPixel(img, {x, y}))) ++n;
  return n;
}

}  // namespace hw::test

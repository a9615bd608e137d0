// What the screenshot tests of the villagers (--villager-sample, --knight-sample --field-spawns)
// look for in the picture: the gold screen mark over the group's mean point and the three ochre
// health bars at the upper left. Both samples run at 960 x 540.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <glm/glm.hpp>

#include "engine/core/camera.h"
#include "engine/render/texture.h"
#include "game/player/villagers/DefZone.h"
#include "tests/engine/gl/sample_shot.h"

namespace hw::test {

inline constexpr int kVillagerShotWidth = 960, kVillagerShotHeight = 540;

/// A shot of a villager sample in a temporary folder of its own, removed afterwards unless the test
/// failed (the game's log stays there).
struct VillagerShot {
  /// The shot of frame `frameCount`; the headless run plays as many (`frames`).
  VillagerShot(const char* folderPrefix, int frameCount) : frames(frameCount), dir(uniqueTempDir(folderPrefix)) {}
  ~VillagerShot() {
    if (!dir.empty() && !::testing::Test::HasFailure()) fs::remove_all(dir);
  }
  VillagerShot(const VillagerShot&) = delete;
  VillagerShot& operator=(const VillagerShot&) = delete;

  /// Runs the game with `sampleSwitch` for `frames` frames and reads the picture.
  ::testing::AssertionResult take(const std::string& sampleSwitch) {
    if (dir.empty()) return ::testing::AssertionFailure() << "no temporary folder";
    return shootSample(sampleSwitch, kVillagerShotWidth, kVillagerShotHeight, frames, dir, img);
  }

  int frames;
  fs::path dir;
  engine::Image img;
};

/// The villagers' tunics and bars.
inline bool villagerOchre(glm::ivec4 p) { return p.r > 150 && p.g > 80 && p.g < p.r - 30 && p.b < p.g - 30; }
/// The ring of the group's screen mark.
inline bool villagerMarkGold(glm::ivec4 p) { return p.r > 190 && p.g > 140 && p.b < 140 && p.r >= p.g; }

/// The mark's ring lies around the group's mean point, 1 m up, as `cam` (the headless run's
/// camera at the same frame) sees it.
inline void expectVillagersMark(const engine::Image& img, const engine::Camera& cam) {
  const glm::vec3 markAt = cam.worldToScreenPoint(DefZone::instance()->getVillagers_AveragePos() + glm::vec3(0, 1, 0));
  EXPECT_GT(countPixels(img, glm::vec2(markAt) - glm::vec2(30, 30), glm::vec2(markAt) + glm::vec2(30, 30),
                        villagerMarkGold),
            60)
      << "the mark's ring around " << markAt.x << ", " << markAt.y;
}

/// The three bars (150 x 20 pixels, 30 apart), the first `lowered` pixels below its place 24 px
/// under the top.
inline void expectVillagerBars(const engine::Image& img, float lowered) {
  for (int i = 0; i < 3; ++i) {
    const float top = static_cast<float>(img.height) - 24.0f - lowered - 30.0f * static_cast<float>(i);
    EXPECT_GT(countPixels(img, {30, top - 18}, {170, top - 4}, villagerOchre), 500) << "bar " << i;
  }
}

}  // namespace hw::test

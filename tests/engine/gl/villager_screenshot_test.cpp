// The villager sample in the window: the game runs --villager-sample under Xvfb and writes frame
// 300, with the three villagers in formation ahead of the knight. The same sample played headless
// at the same screen size tells where they stand; the picture must show their ochre tunics there,
// the gold screen mark over them and the three ochre health bars at the upper left.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/villagers/Villager.h"
#include "tests/apps/villager_sample_world.h"
#include "tests/engine/gl/sample_shot.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540, kFrames = 300;

bool tunicOchre(glm::ivec4 p) { return p.r > 150 && p.g > 80 && p.g < p.r - 30 && p.b < p.g - 30; }
bool markGold(glm::ivec4 p) { return p.r > 190 && p.g > 140 && p.b < 140 && p.r >= p.g; }

TEST(VillagerScreenshot, ThreeVillagersInFormationUnderTheirMarkWithTheirBars) {
  fs::path dir = hw::test::uniqueTempDir("hw_villager_sample_shot");
  ASSERT_FALSE(dir.empty());
  engine::Image img;
  ASSERT_TRUE(hw::test::shootSample("--villager-sample", kWidth, kHeight, kFrames, dir, img));

  hw::seedGameRandomness(1, false);  // as the game without --seed
  hw::test::VillagerSampleWorld w(kWidth, kHeight);
  w.run(kFrames);
  hw::PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  engine::Camera* cam = knight->playerCamera();
  ASSERT_NE(cam, nullptr);
  auto villagers = hw::DefZone::instance()->getCopy_ofRegisteredVillagers();
  ASSERT_EQ(villagers.size(), 3u);
  for (hw::Villager* v : villagers) {
    const glm::vec3 chest = cam->worldToScreenPoint(v->transform().position() + glm::vec3(0, 0.7f, 0));
    EXPECT_GT(hw::test::countPixels(img, glm::vec2(chest) - glm::vec2(8, 8), glm::vec2(chest) + glm::vec2(8, 8),
                                    tunicOchre),
              40)
        << "a villager's tunic around " << chest.x << ", " << chest.y;
  }
  const glm::vec3 markAt =
      cam->worldToScreenPoint(hw::DefZone::instance()->getVillagers_AveragePos() + glm::vec3(0, 1, 0));
  EXPECT_GT(hw::test::countPixels(img, glm::vec2(markAt) - glm::vec2(30, 30), glm::vec2(markAt) + glm::vec2(30, 30),
                                  markGold),
            60)
      << "the mark's ring around " << markAt.x << ", " << markAt.y;
  // The three bars at the upper left (150 x 20 pixels each, 30 apart from 24 px below the top).
  for (int i = 0; i < 3; ++i) {
    const float top = static_cast<float>(kHeight) - 24.0f - 30.0f * static_cast<float>(i);
    EXPECT_GT(hw::test::countPixels(img, {30, top - 18}, {170, top - 4}, tunicOchre), 500) << "bar " << i;
  }
  fs::remove_all(dir);
}

}  // namespace

// The villager sample in the window: the game runs --villager-sample under Xvfb and writes frame
// 300, with the three villagers in formation ahead of the knight. The same sample played headless
// at the same screen size tells where they stand; the picture must show their ochre tunics there,
// the gold screen mark over them and the three ochre health bars at the upper left.
#include <gtest/gtest.h>

#include "game/player/PlayerCharacter.h"
#include "game/player/villagers/Villager.h"
#include "tests/apps/villager_sample_world.h"
#include "tests/engine/gl/villager_shot.h"

namespace {

using namespace hw::test;

TEST(VillagerScreenshot, ThreeVillagersInFormationUnderTheirMarkWithTheirBars) {
  VillagerShot shot("hw_villager_sample_shot", /*frames=*/300);
  // Seeded: the formation's spacing comes from the bell-curve generator, which else seeds itself
  // from the clock, in the game and in the headless run alike.
  ASSERT_TRUE(shot.take("--villager-sample --seed 1"));

  hw::seedGameRandomness(1, true);  // as the game with --seed 1
  VillagerSampleWorld w(kVillagerShotWidth, kVillagerShotHeight);
  w.run(shot.frames);
  hw::PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  engine::Camera* cam = knight->playerCamera();
  ASSERT_NE(cam, nullptr);
  auto villagers = hw::DefZone::instance()->getCopy_ofRegisteredVillagers();
  ASSERT_EQ(villagers.size(), 3u);
  for (hw::Villager* v : villagers) {
    const glm::vec3 chest = cam->worldToScreenPoint(v->transform().position() + glm::vec3(0, 0.7f, 0));
    EXPECT_GT(countPixels(shot.img, glm::vec2(chest) - glm::vec2(8, 8), glm::vec2(chest) + glm::vec2(8, 8), villagerOchre),
              40)
        << "a villager's tunic around " << chest.x << ", " << chest.y;
  }
  expectVillagersMark(shot.img, *cam);
  expectVillagerBars(shot.img, 0.0f);
}

}  // namespace

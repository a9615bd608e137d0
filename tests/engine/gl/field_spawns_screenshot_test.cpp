// The "Test Field" filling itself in the window: the game runs --knight-sample --field-spawns under
// Xvfb and writes frame 900, when the villagers stand where the second finger sent them beyond the
// wall and the field's monsters are out. The same run played headless at the same screen size
// tells where the villagers' mean point is; the picture must show the gold screen mark there and
// the three ochre villager bars below the knight's bar at the upper left.
#include <gtest/gtest.h>

#include "game/player/PlayerCharacter.h"
#include "tests/apps/field_spawns_world.h"
#include "tests/engine/gl/villager_shot.h"

namespace {

using namespace hw::test;

TEST(FieldSpawnsScreenshot, TheVillagersMarkAndTheirBarsBelowTheKnightsBar) {
  VillagerShot shot("hw_field_spawns_shot", /*frames=*/900);
  ASSERT_TRUE(shot.take("--knight-sample --field-spawns --seed 1"));  // seeded as the villager shot

  hw::seedGameRandomness(1, true);  // as the game with --seed 1
  FieldSpawnsWorld w(kVillagerShotWidth, kVillagerShotHeight);
  w.run(shot.frames);
  hw::PlayerCharacter* knight = hw::PlayerCharacter::instance();
  ASSERT_NE(knight, nullptr);
  engine::Camera* cam = knight->playerCamera();
  ASSERT_NE(cam, nullptr);
  ASSERT_EQ(hw::DefZone::instance()->numRegisteredVillagers(), 3);
  expectVillagersMark(shot.img, *cam);
  expectVillagerBars(shot.img, 44.0f);  // lowered below the knight's bar
  // Nothing ochre in the knight's bar: the villagers' bars no longer lie over it.
  const float knightBar = static_cast<float>(kVillagerShotHeight) - 24.0f;
  EXPECT_LT(countPixels(shot.img, {30, knightBar - 18}, {170, knightBar - 4}, villagerOchre), 50);
}

}  // namespace

// The "Test Field" filling itself in the window: the game runs --knight-sample --field-spawns under
// Xvfb and writes frame 900, when the villagers stand where the second finger sent them beyond the
// wall and the field's monsters are out. The same run played headless at the same screen size
// tells where the villagers' mean point is; the picture must show the gold screen mark there and
// the three ochre villager bars below the knight's bar at the upper left.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/camera.h"
#include "engine/render/texture.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/villagers/Villager.h"
#include "tests/apps/field_spawns_world.h"
#include "tests/engine/gl/sample_shot.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540, kFrames = 900;

bool ochre(glm::ivec4 p) { return p.r > 150 && p.g > 80 && p.g < p.r - 30 && p.b < p.g - 30; }
bool markGold(glm::ivec4 p) { return p.r > 190 && p.g > 140 && p.b < 140 && p.r >= p.g; }

TEST(FieldSpawnsScreenshot, TheVillagersMarkAndTheirBarsBelowTheKnightsBar) {
  fs::path dir = hw::test::uniqueTempDir("hw_field_spawns_shot");
  ASSERT_FALSE(dir.empty());
  engine::Image img;
  ASSERT_TRUE(hw::test::shootSample("--knight-sample --field-spawns", kWidth, kHeight, kFrames, dir, img));

  hw::test::FieldSpawnsWorld w(kWidth, kHeight);
  w.run(kFrames);
  hw::PlayerCharacter* knight = hw::PlayerCharacter::instance();
  ASSERT_NE(knight, nullptr);
  engine::Camera* cam = knight->playerCamera();
  ASSERT_NE(cam, nullptr);
  ASSERT_EQ(hw::DefZone::instance()->numRegisteredVillagers(), 3);
  const glm::vec3 markAt =
      cam->worldToScreenPoint(hw::DefZone::instance()->getVillagers_AveragePos() + glm::vec3(0, 1, 0));
  EXPECT_GT(hw::test::countPixels(img, glm::vec2(markAt) - glm::vec2(30, 30), glm::vec2(markAt) + glm::vec2(30, 30),
                                  markGold),
            60)
      << "the mark's ring around " << markAt.x << ", " << markAt.y;
  // The three bars (150 x 20 pixels, 30 apart), lowered 44 px below the knight's bar.
  for (int i = 0; i < 3; ++i) {
    const float top = static_cast<float>(kHeight) - 24.0f - 44.0f - 30.0f * static_cast<float>(i);
    EXPECT_GT(hw::test::countPixels(img, {30, top - 18}, {170, top - 4}, ochre), 500) << "bar " << i;
  }
  // Nothing ochre in the knight's bar: the villagers' bars no longer lie over it.
  const float knightBar = static_cast<float>(kHeight) - 24.0f;
  EXPECT_LT(hw::test::countPixels(img, {30, knightBar - 18}, {170, knightBar - 4}, ochre), 50);
  fs::remove_all(dir);
}

}  // namespace

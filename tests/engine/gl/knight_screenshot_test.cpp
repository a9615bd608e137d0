// The knight sample in the window: the game runs --knight-sample under Xvfb and writes frame 130,
// with the knight on its way around the wall and the guard channelled on the upper right button.
// The same sample played headless at the same screen size tells where the knight stands; the
// picture must show its blue body there, the guard's icon filled only from the bottom, and the
// knight's full health bar red across its rectangle at the upper left.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerCharacter.h"
#include "tests/apps/knight_sample_world.h"
#include "tests/engine/gl/sample_shot.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540, kFrames = 130;

bool knightBlue(glm::ivec4 p) { return p.b > 140 && p.b > p.r + 60 && p.b > p.g + 30; }
bool barRed(glm::ivec4 p) { return p.r > 170 && p.g < 110 && p.b < 90; }
/// The guard's icon (the shield's): a steel-blue disc.
bool guardBlue(glm::ivec4 p) { return p.b > 100 && p.b > p.r + 40; }

TEST(KnightScreenshot, TheKnightOnTheFieldAndTheGuardChannelledOnItsButton) {
  fs::path dir = hw::test::uniqueTempDir("hw_knight_sample_shot");
  ASSERT_FALSE(dir.empty());
  engine::Image img;
  ASSERT_TRUE(hw::test::shootSample("--knight-sample", kWidth, kHeight, kFrames, dir, img));

  hw::seedGameRandomness(1, false);  // as the game without --seed
  hw::test::KnightSampleWorld w(kWidth, kHeight);
  w.run(kFrames);
  hw::PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  engine::Camera* cam = knight->playerCamera();
  ASSERT_NE(cam, nullptr);
  const glm::vec3 at = knight->transform().position();
  EXPECT_GT(std::hypot(at.x, at.z + 10), 1.0f) << "the knight has left the start point";
  const glm::vec3 chest = cam->worldToScreenPoint(at + glm::vec3(0, 1.0f, 0));
  EXPECT_GT(hw::test::countPixels(img, glm::vec2(chest) - glm::vec2(14, 14), glm::vec2(chest) + glm::vec2(14, 14),
                                  knightBlue),
            150)
      << "the knight's blue body around " << chest.x << ", " << chest.y;

  // The guard's icon: a vertical fill from the bottom, part way up.
  hw::PlayerAbilActionButton* guard = w.sample->button(3);
  ASSERT_NE(guard, nullptr);
  ASSERT_TRUE(guard->isShowingFront());
  const float fill = guard->_abil_thumbnail_front->fillAmount;
  ASSERT_GT(fill, 0.2f);
  ASSERT_LT(fill, 0.8f);
  const auto corners =
      guard->_abil_thumbnail_front->gameObject().getComponent<engine::ui::RectTransform>()->worldCorners();
  const glm::vec2 lo(corners[0]), hi(corners[2]);
  const float cut = lo.y + (hi.y - lo.y) * fill;
  const int below = hw::test::countPixels(img, lo, {hi.x, cut}, guardBlue);
  const int above = hw::test::countPixels(img, {lo.x, cut + 3}, hi, guardBlue);
  EXPECT_GT(below, 150) << "the filled part shows the icon";
  EXPECT_LT(above, below / 10) << "nothing of the icon above the fill";

  // The health bar: the knight is unhurt, so the red filler covers the bar's container.
  hw::Healthbar_UI_2D* bar = w.sample->healthBar();
  ASSERT_NE(bar, nullptr);
  const auto barCorners = bar->_healthContainer->worldCorners();
  const glm::vec2 barLo(barCorners[0]), barHi(barCorners[2]);
  const glm::vec2 barSize = barHi - barLo;
  EXPECT_LT(barLo.y + barSize.y, static_cast<float>(kHeight) + 0.5f) << "on the screen";
  EXPECT_GT(barLo.y, kHeight * 0.8f) << "at the top of the screen";
  const int red = hw::test::countPixels(img, barLo + 2.0f, barHi - 2.0f, barRed);
  EXPECT_GT(red, static_cast<int>((barSize.x - 4) * (barSize.y - 4) * 0.8f)) << "the full health bar is red";
  fs::remove_all(dir);
}

}  // namespace

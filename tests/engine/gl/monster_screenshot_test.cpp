// The monster sample in the window: the game runs --monster-sample under Xvfb and writes a frame
// of the duel. The same sample played headless at the same screen size tells where the knight
// and the test monster stand; the picture must show the knight's blue body and the monster's
// violet hide there.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/camera.h"
#include "engine/render/texture.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/PlayerCharacter.h"
#include "tests/apps/monster_sample_world.h"
#include "tests/engine/gl/sample_shot.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540, kFrames = 1440;  // 24 s: the duel, the two a few metres apart

bool knightBlue(glm::ivec4 p) { return p.b > 140 && p.b > p.r + 60 && p.b > p.g + 30; }
bool monsterViolet(glm::ivec4 p) { return p.r > 50 && p.b > 70 && p.b > p.g + 40 && p.r > p.g + 20; }

TEST(MonsterScreenshot, TheKnightAndTheTestMonsterDuelOnTheField) {
  fs::path dir = hw::test::uniqueTempDir("hw_monster_sample_shot");
  ASSERT_FALSE(dir.empty());
  engine::Image img;
  ASSERT_TRUE(hw::test::shootSample("--monster-sample", kWidth, kHeight, kFrames, dir, img));

  hw::seedGameRandomness(1, false);  // as the game without --seed
  hw::test::MonsterSampleWorld w(kWidth, kHeight);
  w.run(kFrames);
  hw::PlayerCharacter* knight = w.sample->knight();
  hw::SimpleMonster_for_MatrixAbilBrain* monster = w.sample->monster();
  ASSERT_NE(knight, nullptr);
  ASSERT_NE(monster, nullptr) << "the monster still stands at the frame of the picture";
  engine::Camera* cam = knight->playerCamera();
  ASSERT_NE(cam, nullptr);
  const glm::vec3 k = cam->worldToScreenPoint(knight->transform().position() + glm::vec3(0, 1.0f, 0));
  const glm::vec3 m = cam->worldToScreenPoint(monster->transform().position() + glm::vec3(0, 0.85f, 0));
  EXPECT_GT(hw::test::countPixels(img, glm::vec2(k) - glm::vec2(12, 12), glm::vec2(k) + glm::vec2(12, 12), knightBlue),
            100)
      << "the knight's blue body around " << k.x << ", " << k.y;
  EXPECT_GT(hw::test::countPixels(img, glm::vec2(m) - glm::vec2(12, 12), glm::vec2(m) + glm::vec2(12, 12),
                                  monsterViolet),
            100)
      << "the monster's violet hide around " << m.x << ", " << m.y;
  fs::remove_all(dir);
}

}  // namespace

// The character sample in the window: the game runs --character-sample under Xvfb and writes
// frame 30, about half way through the falling dummy's dissolve. The same sample played headless
// at the same screen size and seed tells where the dummies and the numbers are; the picture must
// show the standing dummy whole, the falling one partly eaten away, and each number in orange.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/camera.h"
#include "engine/render/texture.h"
#include "game/combat/Character.h"
#include "game/presentation/Dissolver.h"
#include "tests/apps/character_sample_world.h"
#include "tests/engine/gl/sample_shot.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540, kFrames = 30;

bool straw(glm::ivec4 p) { return p.r > 140 && p.g > 100 && p.b < 130 && p.r > p.g && p.g > p.b + 25; }
bool numberOrange(glm::ivec4 p) { return p.r > 200 && p.g > 100 && p.g < 190 && p.b < 70; }

engine::Camera* mainCamera(engine::World& w) {
  for (engine::Camera* c : w.findAll<engine::Camera>())
    if (c->gameObject().tag == "MainCamera") return c;
  return nullptr;
}

TEST(CharacterScreenshot, StandingDummyWholeFallingDummyDissolvingNumbersOverBoth) {
  fs::path dir = hw::test::uniqueTempDir("hw_character_sample_shot");
  ASSERT_FALSE(dir.empty());
  engine::Image img;
  ASSERT_TRUE(hw::test::shootSample("--character-sample", kWidth, kHeight, kFrames, dir, img));

  hw::seedGameRandomness(1, false);  // as the game without --seed
  hw::test::CharacterSampleWorld w(kWidth, kHeight);
  w.run(kFrames);
  engine::Camera* cam = mainCamera(w.world);
  ASSERT_NE(cam, nullptr);
  hw::Character* standing = w.sample->standingDummy();
  hw::Character* falling = w.sample->fallingDummy();
  ASSERT_TRUE(standing && falling);
  ASSERT_TRUE(falling->is_will_die());
  ASSERT_NEAR(falling->dissolveScript()->cachedDissolvedAmount(), 0.5f, 0.15f);

  // The straw body of each dummy: a box around its capsule on screen.
  auto bodyBox = [&](hw::Character* c, glm::vec2& lo, glm::vec2& hi) {
    const glm::vec3 at = c->transform().position();
    glm::vec3 a = cam->worldToScreenPoint(at + glm::vec3(-0.3f, 1.0f, 0));
    glm::vec3 b = cam->worldToScreenPoint(at + glm::vec3(0.3f, 1.8f, 0));
    lo = glm::min(glm::vec2(a), glm::vec2(b));
    hi = glm::max(glm::vec2(a), glm::vec2(b));
  };
  glm::vec2 lo, hi;
  bodyBox(standing, lo, hi);
  const int standingStraw = hw::test::countPixels(img, lo, hi, straw);
  const float area = (hi.x - lo.x) * (hi.y - lo.y);
  EXPECT_GT(standingStraw, area * 0.6f) << "the standing dummy's straw body fills its box";
  bodyBox(falling, lo, hi);
  const int fallingStraw = hw::test::countPixels(img, lo, hi, straw);
  EXPECT_LT(fallingStraw, standingStraw * 0.8f) << "the falling dummy is partly dissolved";
  EXPECT_GT(fallingStraw, 0) << "and not yet gone";

  // Each shown number: orange digits around where it rose to.
  int shown = 0;
  for (const auto& h : hw::FloatingText::pool()) {
    hw::FloatingText* f = h.get();
    if (!f || !f->gameObject().activeSelf()) continue;
    ++shown;
    const glm::vec2 p = f->_textRectTransf->anchoredPosition();
    EXPECT_GT(hw::test::countPixels(img, p - glm::vec2(60, 25), p + glm::vec2(60, 25), numberOrange), 40)
        << "number \"" << f->_text->text() << "\" near " << p.x << ", " << p.y;
  }
  EXPECT_EQ(shown, 2);
  fs::remove_all(dir);
}

}  // namespace

// The ability sample among monsters in the window: the game runs --ability-sample NAME
// --among-monsters --seed 1 under Xvfb and writes a frame shortly after the knight used the ability; the
// same run with Power Leap (which shows nothing) is the reference. The ability's effects must change the picture around the knight and
// his foes, and leave the far corner of the field as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/camera.h"
#include "engine/render/texture.h"
#include "game/player/PlayerCharacter.h"
#include "tests/apps/ability_sample_world.h"
#include "tests/engine/gl/sample_shot.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540;

int differing(const engine::Image& a, const engine::Image& b, glm::vec2 lo, glm::vec2 hi) {
  int n = 0;
  for (float y = std::max(lo.y, 0.0f); y < std::min(hi.y, float(a.height)); y += 1)
    for (float x = std::max(lo.x, 0.0f); x < std::min(hi.x, float(a.width)); x += 1) {
      const glm::ivec4 p = hw::test::screenPixel(a, {x, y}), q = hw::test::screenPixel(b, {x, y});
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++n;
    }
  return n;
}

TEST(AbilityScreenshot, TheKnightMidAbilityAmongMonsters) {
  // The use comes at frame 20; frame 46 is 0.43 s into it.
  constexpr int kFrames = 46;
  // Every run draws from generators seeded alike (without --seed the bell-curve draws follow the
  // clock: the knight's pose, the villagers and the dust differed from one run to the next, and
  // from the headless run that says where the knight stands).
  const std::string seeded = " --among-monsters --seed 1";
  fs::path dir = hw::test::uniqueTempDir("hw_ability_sample_shot");
  ASSERT_FALSE(dir.empty());
  engine::Image reference;
  fs::create_directories(dir / "reference");
  ASSERT_TRUE(hw::test::shootSample("--ability-sample PowerLeap" + seeded, kWidth, kHeight, kFrames, dir / "reference",
                                    reference));
  for (const char* ability : {"RapidPunch", "DenialStomp", "ShieldBlock", "PeerPressure", "GroupStrike"}) {
    SCOPED_TRACE(ability);
    engine::Image shot;
    fs::create_directories(dir / ability);
    ASSERT_TRUE(hw::test::shootSample(std::string("--ability-sample ") + ability + seeded, kWidth, kHeight, kFrames,
                                      dir / ability, shot));
    if (const char* keep = std::getenv("HW_KEEP_SHOTS"))  // for a look at the pictures
      fs::copy_file(dir / ability / "screenshot.png", fs::path(keep) / (std::string(ability) + ".png"),
                    fs::copy_options::overwrite_existing);

    // Where the knight stands on the screen, from the same sample played headless (seeded as the
    // game seeds itself with --seed 1).
    hw::seedGameRandomness(1, true);
    hw::test::AbilitySampleWorld w(ability, kWidth, kHeight);
    w.run(kFrames);
    hw::PlayerCharacter* knight = w.sample->knight();
    ASSERT_NE(knight, nullptr);
    engine::Camera* cam = knight->playerCamera();
    ASSERT_NE(cam, nullptr);
    const glm::vec2 at(cam->worldToScreenPoint(knight->transform().position() + glm::vec3(0, 1, 0)));
    const int near = differing(shot, reference, at - glm::vec2(160, 120), at + glm::vec2(160, 160));
    EXPECT_GT(near, 400) << "the effects around the knight at " << at.x << ", " << at.y;
    // The top corner of the sky, far from everything the knight does, is left alone.
    EXPECT_LT(differing(shot, reference, {0, kHeight - 60.0f}, {120, float(kHeight)}), 50);
  }
  fs::remove_all(dir);
}

}  // namespace

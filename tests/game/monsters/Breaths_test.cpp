// The three breaths, spawned from their catalogue rows with their templates' numbers: the jet's
// inside-the-fire strip, the lava breath's checks, the doom breath's glue (and its letting go of
// whoever is not inside the jet), the stinky breath's ring.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "game/monsters/abilities/Breaths.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

struct StripCase {
  const char* what;
  glm::vec3 chest;
  bool inside;
};

// The jet at the origin facing +z, 0.9 wide on each side (0.6 x 1.5) and 5 long.
TEST(BreathStrip, TheFireIsAStripInFrontOfTheJetInPlanView) {
  const StripCase cases[] = {
      {"4 straight ahead", {0, 0, 4}, true},
      {"at the jet's mouth", {0, 0, 0}, true},
      {"ahead, a little off the line", {0.85f, 0, 3}, true},
      {"1 to the side of the line", {1.0f, 0, 3}, false},
      {"1 to the other side", {-1.0f, 0, 3}, false},
      {"behind", {0, 0, -2}, false},
      {"just behind, on the line", {0.0f, 0, -0.01f}, false},
      {"beyond the jet's length", {0, 0, 5.2f}, false},
      {"at its length", {0, 0, 5.0f}, true},
      {"high above the line: height does not count", {0, 3, 4}, true},
  };
  for (const StripCase& c : cases)
    EXPECT_EQ(BreathJet_Abil::insideStrip({0, 0, 0}, {0, 0, 1}, c.chest, 0.9f, 5.0f), c.inside) << c.what;
  EXPECT_FALSE(BreathJet_Abil::insideStrip({0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0.9f, 5.0f)) << "a jet without a direction";
  EXPECT_TRUE(BreathJet_Abil::insideStrip({0, 0, 0}, {0.6f, 0, 0.8f}, {3, 0, 4}, 0.9f, 5.0f)) << "a turned jet";
}

class Breaths : public ::testing::Test {
 protected:
  KindsWorld w;
  Character* caster = nullptr;

  Breaths() {
    w.knight->transform().setPosition({60, 0, 0});  // out of every breath's way
    caster = w.monster<SurlyEnchanter>({0, 0, 0});
    w.run(2);
  }
  void moveTo(Character* c, glm::vec3 p) {
    c->transform().setPosition(p);
    w.physics.syncTransforms();
  }
  /// The game times (from now) of the frames in which `c` lost health, over `seconds`.
  std::vector<float> hitTimes(Character* c, float seconds) {
    std::vector<float> out;
    const double t0 = w.time();
    float last = w.health(c);
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      w.run(1);
      const float h = w.health(c);
      if (h < last - 1e-4f) out.push_back(static_cast<float>(w.time() - t0));
      last = h;
    }
    return out;
  }
};

TEST_F(Breaths, TheLavaBreathHitsWhoStaysInTheFireAtEachCheckOverItsThreeSeconds) {
  TestCharacter* v = w.villager({0, 0, 3}, 1000);
  TestCharacter* side = w.villager({2, 0, 3}, 1000);
  TestCharacter* behind = w.villager({0, 0, -3}, 1000);
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "LavaBreath", nullptr);
  const std::vector<float> times = hitTimes(v, 3.5f);
  EXPECT_FALSE(h.get());
  ASSERT_GE(times.size(), 6u);
  EXPECT_LE(times.size(), 7u);
  EXPECT_NEAR(1000 - w.health(v), 25.0f * static_cast<float>(times.size()), 1e-3);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.5f, 0.05f) << i;
  EXPECT_NEAR(w.health(side), 1000, 1e-3);
  EXPECT_NEAR(w.health(behind), 1000, 1e-3);
}

TEST_F(Breaths, TheJetTurnsWithTheCaster) {
  TestCharacter* v = w.villager({3, 0, 0}, 1000);
  w.run(2);
  w.spawn(caster, "LavaBreath", nullptr);
  w.runSeconds(1.0f);
  EXPECT_NEAR(w.health(v), 1000, 1e-3) << "to the caster's right: outside";
  caster->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));  // now facing +x
  w.runSeconds(1.0f);
  EXPECT_LT(w.health(v), 1000);
}

TEST_F(Breaths, TheDoomBreathHitsAtOnceAndThenEveryHalfSecondWhileInside) {
  TestCharacter* v = w.villager({0, 0, 3}, 1000);
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "DoomBreath", nullptr);
  const std::vector<float> times = hitTimes(v, 3.5f);
  EXPECT_FALSE(h.get());
  ASSERT_GE(times.size(), 6u);
  EXPECT_LE(times.size(), 7u);
  EXPECT_LT(times[0], 0.1f) << "at once";
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.5f, 0.05f) << i;
  EXPECT_EQ(v->gluedAbilities().gluedCount(), 0);
}

TEST_F(Breaths, WhoLeavesTheDoomBreathsFireIsNoLongerHitWhereverItGoes) {
  TestCharacter* aside = w.villager({0, 0, 3}, 1000);  // steps out of the strip, stays near
  TestCharacter* away = w.villager({0.3f, 0, 2}, 1000);  // leaves the search sphere altogether
  w.run(2);
  w.spawn(caster, "DoomBreath", nullptr);
  w.run(3);
  ASSERT_NEAR(w.health(aside), 975, 1e-3);
  ASSERT_NEAR(w.health(away), 975, 1e-3);
  moveTo(aside, {2.5f, 0, 3});
  moveTo(away, {0, 0, 20});
  w.runSeconds(2.5f);
  EXPECT_NEAR(w.health(aside), 975, 1e-3);
  EXPECT_NEAR(w.health(away), 975, 1e-3) << "unglued, not hit on until the breath ends";
}

TEST_F(Breaths, TheStinkyRingHurtsEachCharacterItReachesOnceAndStopsAtItsRadius) {
  TestCharacter* near = w.villager({4.4f, 0, 0});    // its collider is reached at 4.0 m, 0.5 s in
  TestCharacter* far = w.villager({-5.6f, 0, 0});    // its collider begins at 5.2 m, past the ring's 5
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "StinkyBreath", nullptr);
  const std::vector<float> times = hitTimes(near, 4.0f);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_NEAR(times[0], 0.5f, 0.06f);
  EXPECT_NEAR(w.health(near), 80, 1e-3);
  EXPECT_NEAR(w.health(far), 100, 1e-3);
  EXPECT_FALSE(h.get()) << "ended 2.5 s after the ring stopped";
}

}  // namespace
}  // namespace hw::test

// The spits and the strikes from above, spawned from their catalogue rows with their templates'
// numbers: the lobbed flight, the bursts, the glue ball's arc and hops, the sequences on the frame
// driver, the arrows and the meteor.
#include <gtest/gtest.h>

#include <cmath>

#include "game/foundation/Core.h"
#include "game/monsters/abilities/SkyStrikes.h"
#include "game/monsters/abilities/Spits.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

// Each test gets a fresh world with one caster at the origin, already run for two frames.
// Abilities are fired through the caster's own instantiator with the numbers of their catalogue
// rows.
class SpitsAndStrikes : public ::testing::Test {
 protected:
  KindsWorld w;
  Character* caster = nullptr;

  SpitsAndStrikes() {
    w.knight->transform().setPosition({60, 0, 0});  // out of the way unless a test brings him in
    caster = w.monster<SurlyEnchanter>({0, 0, 0});
    w.run(2);
  }
  /// The ability of that class spawned by the caster, aimed at `aim` (its aimed spot) and `target`.
  CharacterAbility* fire(const std::string& className, glm::vec3 aim, Character* target = nullptr) {
    const AbilityInfo* info = AbilityManager::instance()->getAbilInfo_from_className(className);
    EXPECT_NE(info, nullptr) << className;
    // A missing row has already failed the test above. Without that check, tests that only expect
    // an empty handle at the end would pass with nothing fired.
    if (!info) return nullptr;
    // Tests move characters by writing their transforms, so the physics side is brought up to date
    // before the ability can look for targets.
    w.physics.syncTransforms();
    Abil_std_InstantiationArgs args(caster, info, caster->chestBone_Transf() ? &caster->chestBone_Transf()->gameObject()
                                                                          : &caster->gameObject(), target);
    args._ability_aimedSpot = aim;
    return caster->gameObject().getComponent<AbilityInstantiator>()->InstantiateAbil(args);
  }
  // Returns the health lost, so damage comes out positive: a `dmg` of -5 on an unprotected target
  // returns 5. The health is read after the strike's first frame, just before it is glued, and the
  // strike is killed before the result is taken so that it doesn't linger into the next
  // measurement.
  float hitLoss(Character* target, float dmg, AbilityGist gist) {
    auto* strike = w.ability<TestStrike>(caster, dmg);
    strike->cdata()._gist = gist;
    w.run(1);
    const float before = w.health(target);
    target->GlueAbility(*strike, 1e8f, 1);
    w.run(2);
    strike->KillAbility(0);
    w.run(3);
    return before - w.health(target);
  }
};

// The lobbed flight ------------------------------------------------------------------------------------

TEST(SpitFlightTest, AGlobAimedWhereItStandsClimbsFirstAndComesBackDown) {
  SpitFlight f;
  f.pos = {0, 0, 0};
  float highest = 0;
  int steps = 0;
  // `Move` returns false on arrival. The step limit turns a flight that never arrives into a
  // failed check instead of an endless loop.
  while (f.Move({0, 0, 0}, 5.0f, 1.0f / 60.0f) && steps < 10000) {
    highest = std::max(highest, f.pos.y);
    ++steps;
  }
  EXPECT_LT(steps, 10000) << "it arrives";
  EXPECT_GT(highest, 0.5f) << "it climbs toward the lead point first";
  // Compared exactly: the last move must put the glob on the aim itself, not just near it.
  EXPECT_EQ(f.pos, glm::vec3(0, 0, 0));
}

TEST(SpitFlightTest, AGlobAlwaysLandsExactlyOnItsAim) {
  // The aims cover a level shot, a longer one along another axis and a diagonal one that ends
  // below the ground plane, all from a start height of 1.2.
  for (glm::vec3 aim : {glm::vec3(6, 0, 0), glm::vec3(0, 0, -9), glm::vec3(3, -1, 4)}) {
    SpitFlight f;
    f.pos = {0, 1.2f, 0};
    int steps = 0;
    while (f.Move(aim, 8.0f, 1.0f / 60.0f) && steps < 10000) ++steps;
    EXPECT_EQ(f.pos, aim);
  }
}

TEST_F(SpitsAndStrikes, APoisonBurstHurtsEachVillagerInsideItOnceAndNobodyBeyondIt) {
  // The first two stand about 0.6 m from the aim, on opposite sides, and each should lose 20 of
  // 100 exactly once.
  TestCharacter* a = w.villager({5.8f, 0, 0.6f});
  TestCharacter* b = w.villager({6.0f, 0, -0.6f});
  TestCharacter* out = w.villager({6.0f, 0, 3.2f});  // 1.6 m and more beyond the burst's reach
  w.run(2);
  engine::Handle<CharacterAbility> h(fire("PoisonSpittle", {6, 0, 0}));
  w.runSeconds(3.0f);
  EXPECT_FALSE(h.get());
  EXPECT_NEAR(w.health(a), 80, 1e-3);
  EXPECT_NEAR(w.health(b), 80, 1e-3);
  EXPECT_NEAR(w.health(out), 100, 1e-3);
}

TEST_F(SpitsAndStrikes, ASolarBurstCatchingNobodyLeavesAPuddleThatHealsWhoStandsInIt) {
  // A maximum of 200 with 50 left gives 150 of room, so the healing passes are not cut short by
  // full health.
  TestCharacter* v = w.villager({20, 0, 0}, 200);
  w.run(2);
  hitLoss(v, -150, AbilityGist::Physical);  // wounded: 50 of 200
  const float start = w.health(v);
  ASSERT_NEAR(start, 50, 1e-3);
  engine::Handle<CharacterAbility> h(fire("SolarSpittle", {6, 0, 0}));
  w.runSeconds(2.0f);  // landed by now, nobody caught
  // He steps in only after the landing. Standing there earlier, he would be caught by the burst
  // and this would no longer be the case with a puddle.
  v->transform().setPosition({6.5f, 0, 0});
  w.physics.syncTransforms();
  w.runSeconds(6.0f);
  EXPECT_FALSE(h.get());
  const float healed = w.health(v) - start;
  EXPECT_GT(healed, 0.0f);
  // `remainder` measures the distance to the nearest multiple of 5, so a float sum of 14.9999
  // gives -0.0001, where `fmod` would give 4.9999. Zero is a multiple as well, hence the separate
  // check that something was healed.
  EXPECT_NEAR(std::remainder(healed, 5.0f), 0.0f, 1e-3) << "passes of 5";
}

TEST_F(SpitsAndStrikes, ACatalystBurstDoublesMagicalDamageForFourSecondsAndLeavesPhysicalAlone) {
  w.knight->transform().setPosition({5, 0, 0});
  engine::Handle<CharacterAbility> h(fire("CatalystSpit", {5, 0, 0}, w.knight));
  w.runSeconds(2.5f);
  // The ability object is already gone when the doubling is measured, so the effect must live on
  // the knight and not depend on the spit that brought it.
  ASSERT_FALSE(h.get());
  EXPECT_NEAR(hitLoss(w.knight, -5, AbilityGist::Magical), 10, 1e-3);
  EXPECT_NEAR(hitLoss(w.knight, -5, AbilityGist::Physical), 5, 1e-3);
  w.runSeconds(4.0f);
  EXPECT_NEAR(hitLoss(w.knight, -5, AbilityGist::Magical), 5, 1e-3) << "expired with its time";
}

// Paralysis Glew -----------------------------------------------------------------------------------------

TEST(GlueArc, TheArcFactorIsZeroAtBothEndsOneHalfwayAndNeverNaN) {
  // Arguments are start, ball and aim. Only the horizontal way counts: a ball at x = 2 of 4 gives
  // 1 although it is 3 m up, and one at x = 4 gives 0 although it is 1 m above the aim.
  EXPECT_FLOAT_EQ(ParalysisGlew::arcFactor({0, 0, 0}, {0, 0, 0}, {4, 0, 0}), 0.0f);
  EXPECT_NEAR(ParalysisGlew::arcFactor({0, 0, 0}, {2, 3, 0}, {4, 0, 0}), 1.0f, 1e-6f);
  EXPECT_NEAR(ParalysisGlew::arcFactor({0, 0, 0}, {4, 1, 0}, {4, 0, 0}), 0.0f, 1e-6f);
  struct Case {
    const char* what;
    glm::vec3 start, ball, aim;
  };
  // Inputs that break a plain ratio: no horizontal distance between start and aim divides by zero,
  // 6 of 2 gives a ratio of 3, and 1e30 squared overflows a float to infinity. Each must still
  // give a finite factor from 0 to 1.
  const Case degenerate[] = {
      {"all at one point", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
      {"the aim straight above the start", {0, 0, 0}, {0, 2, 0}, {0, 5, 0}},
      {"the aim straight below", {0, 5, 0}, {0, 3, 0}, {0, 0, 0}},
      {"the victim walked past the start (ratio beyond 1)", {0, 0, 0}, {6, 0, 0}, {2, 0, 0}},
      {"huge numbers", {0, 0, 0}, {1e30f, 0, 0}, {3e30f, 0, 0}},
      {"a NaN position", {0, 0, 0}, {NAN, 0, 0}, {3, 0, 0}},
  };
  for (const Case& c : degenerate) {
    const float h = ParalysisGlew::arcFactor(c.start, c.ball, c.aim);
    EXPECT_TRUE(std::isfinite(h)) << c.what;
    EXPECT_GE(h, 0.0f) << c.what;
    EXPECT_LE(h, 1.0f) << c.what;
  }
}

TEST_F(SpitsAndStrikes, TheGlueBallReachesTheOneVillagerInRangeOnceAndEnds) {
  TestCharacter* v = w.villager({3, 0, 0});
  w.run(2);
  auto* glue = dynamic_cast<ParalysisGlew*>(fire("ParalysisGlew", {0, 0, 0}));
  ASSERT_NE(glue, nullptr);
  engine::Handle<CharacterAbility> h(glue);
  float lowest = 1e9f;
  // The handle is checked before each pass because `glue` is invalid once the ability ends. 300
  // frames, 5 s, is the limit for a ball that never finishes.
  for (int i = 0; i < 300 && h.get(); ++i) {
    lowest = std::min(lowest, glue->ballPosition().y);
    // The height rule holds for the flight to the first victim only, so it is not checked after he
    // is reached.
    if (glue->reached() == 0) {
      EXPECT_GE(glue->ballPosition().y, 1.2f - 1e-3f) << "never below the victim's chest";
    }
    w.run(1);
  }
  EXPECT_FALSE(h.get()) << "no second victim: it ends";
  EXPECT_NEAR(w.health(v), 100, 1e-3) << "it changes no stat";
  EXPECT_EQ(v->gluedAbilities().gluedCount(), 0);
}

TEST_F(SpitsAndStrikes, TheGlueBallWithNobodyInRangeEndsAtOnce) {
  engine::Handle<CharacterAbility> h(fire("ParalysisGlew", {0, 0, 0}));
  ASSERT_TRUE(h.get());
  // With no victim the ability is already inactive when it is handed back, but its object stays
  // until the following frames remove it.
  EXPECT_FALSE(h->isActive());
  w.run(3);
  EXPECT_FALSE(h.get());
}

// Sequences on the frame driver -------------------------------------------------------------------------

TEST_F(SpitsAndStrikes, TheSlobbersWatchOnTheFrameDriverEndsWithItsAbilityAndTheSlobberGoesWithIt) {
  auto* slobber = dynamic_cast<HarmlessSlobber*>(fire("HarmlessSlobber", {0, 0, 0}));
  ASSERT_NE(slobber, nullptr);
  // The sequence handle and the blob's handle are copied while the slobber exists, since neither
  // can be asked of it after its death.
  const engine::SequenceHandle watch = slobber->watch();
  engine::Handle<engine::Component> blob(slobber->projectileInstance());
  ASSERT_TRUE(w.world.sequences().running(watch));
  ASSERT_TRUE(blob.get());
  engine::Handle<CharacterAbility> h(slobber);
  w.runSeconds(10.3f);
  EXPECT_FALSE(h.get()) << "10 s after its birth";
  EXPECT_FALSE(w.world.sequences().running(watch));
  EXPECT_FALSE(blob.get());
}

TEST_F(SpitsAndStrikes, ARestartStopsTheArrowSequenceOnTheFrameDriver) {
  auto* shower = dynamic_cast<ArrowShower*>(fire("ArrowShower", {0, 0, 0}));
  ASSERT_NE(shower, nullptr);
  const engine::SequenceHandle arrows = shower->arrowSequence();
  engine::Handle<CharacterAbility> h(shower);
  w.runSeconds(0.25f);  // two or three arrows dropped
  ASSERT_TRUE(w.world.sequences().running(arrows));
  // The count before the restart is the upper bound for the last check. Fewer is fine, because the
  // restart may take the dropped arrows away too.
  const size_t dropped = w.world.findAll<HitsGround>(true).size();
  ASSERT_GE(dropped, 2u);
  Core::Restart_CurrentScenes();
  w.run(3);
  EXPECT_FALSE(h.get());
  w.runSeconds(0.2f);  // past the next arrow's time
  EXPECT_FALSE(w.world.sequences().running(arrows)) << "no arrows for an ability that is gone";
  EXPECT_LE(w.world.findAll<HitsGround>(true).size(), dropped) << "no arrow dropped after the restart";
}

TEST_F(SpitsAndStrikes, AnArrowShowerDrainsWhomAnArrowStruckEveryFrameWithoutAddingTicks) {
  // At 1 a frame over about 1400 frames the drain would kill a villager with the usual 100 health,
  // so he gets 5000.
  TestCharacter* v = w.villager({0, 0, 0}, 5000);
  w.run(2);
  auto* shower = dynamic_cast<ArrowShower*>(fire("ArrowShower", {0, 0, 0}));
  ASSERT_NE(shower, nullptr);
  engine::Handle<CharacterAbility> h(shower);
  // The arrows' own clip brings them down; here each is put below the ground as it appears.
  for (int i = 0; i < 90; ++i) {
    // Keeps x and z and sets the height to -0.05: an arrow at (2, 7, 3) goes to (2, -0.05, 3). It
    // is repeated each frame to catch new arrows.
    for (HitsGround* a : w.world.findAll<HitsGround>(true)) a->transform().setPosition(a->transform().position() * glm::vec3(1, 0, 1) - glm::vec3(0, 0.05f, 0));
    w.run(1);
  }
  EXPECT_EQ(shower->arrowsLanded(), 10);
  const float before = w.health(v);
  w.run(60);
  // All ten arrows are down by now, so a drain that added up per arrow could take as much as 600
  // in these 60 frames.
  EXPECT_NEAR(before - w.health(v), 60.0f, 1e-3) << "1 a frame, however many arrows struck it";
  w.runSeconds(21.0f);
  EXPECT_FALSE(h.get());
  EXPECT_EQ(v->gluedAbilities().gluedCount(), 0);
}

TEST_F(SpitsAndStrikes, APlanetCrashHitsWhoStandsWithinFiveOfItsAimOnce) {
  // The two villagers bracket the edge of the reach: 4.9 m from the aim costs 50, while exactly 5
  // m costs nothing.
  TestCharacter* near = w.villager({4.9f, 0, 0}, 1000);
  TestCharacter* edge = w.villager({-5.0f, 0, 0}, 1000);
  w.run(2);
  auto* crash = dynamic_cast<PlanetCrash*>(fire("PlanetCrash", {0, 0, 0}));
  ASSERT_NE(crash, nullptr);
  engine::Handle<CharacterAbility> h(crash);
  ASSERT_NE(crash->meteor(), nullptr);
  w.runSeconds(4.0f);
  EXPECT_FALSE(h.get());
  EXPECT_NEAR(w.health(near), 950, 1e-3);
  EXPECT_NEAR(w.health(edge), 1000, 1e-3);
}

}  // namespace
}  // namespace hw::test

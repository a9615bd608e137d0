/*
 * Follows a monster from its deploy through engagement to its death, with the gold paid for the
 * kill. A deploy activates and registers it, and it becomes engaged either at once or when the
 * knight comes near enough. A kill pays gold by the number of other engaged monsters and takes the
 * monster off the registry, but the object stays until its brain and its movement are both ready.
 * Tests that must look at a dying monster hold the movement back by clearing finishAtOnce. The
 * last tests check the coin rules without a world.
 */
#include <gtest/gtest.h>

#include "MonsterWorld.h"
#include "game/monsters/spawning/I_MonsterSpawnBehavior.h"

namespace hw::test {
namespace {

class MonsterCharacterTest : public ::testing::Test {
 protected:
  MonsterWorld w;
};

TEST_F(MonsterCharacterTest, DeployActivatesParksRegistersAndFinishes) {
  auto m = w.monster({3, 0, 3});
  ASSERT_FALSE(m.monster->gameObject().activeSelf());
  m.monster->Deploy(false, nullptr, nullptr, true);
  EXPECT_TRUE(m.monster->gameObject().activeSelf());
  // The deploy moves the monster from its place at x 3 to a spot far outside the scene, although
  // it is already active and registered.
  EXPECT_FLOAT_EQ(m.monster->transform().position().x, -999999.0f);
  EXPECT_TRUE(w.zone->isMonsterRegistered(m.monster));
  EXPECT_EQ(m.monster->deployFinals, 1);
}

TEST_F(MonsterCharacterTest, DeployedEngagedIsEngagedAtOnceHoweverFar) {
  // 500 is far beyond the ten metres at which a monster engages by itself, so only the deploy's
  // flag can have engaged it.
  auto m = w.deployed({0, 0, 500}, true);
  EXPECT_TRUE(m.monster->isEngaged());
}

// The bases no kind uses yet: a mob begins spawning at the end of its deploy; a boss at zero
// health starts the death cleanup, which pays its kill gold and ends it.
TEST_F(MonsterCharacterTest, AMobBeginsSpawningAtTheEndOfItsDeploy) {
  struct Behaviour : engine::Component, I_MonsterSpawnBehavior {
    int begun = 0;
    void notePlace_beforeDeploy(glm::vec3) override {}
    void Init(engine::Object*, engine::Object*) override {}
    void BeginSpawning(const Callback0& onComplete) override {
      ++begun;
      // Reports completion inside the call, so spawning takes no frames and the count can be
      // checked right after the deploy.
      onComplete();
    }
    bool spawnCompleted() const override { return begun > 0; }
  };
  auto m = w.monster<TestMob>({3, 0, 3});
  auto* behaviour = m.monster->gameObject().addComponent<Behaviour>();
  // Must be set before the deploy, which starts the spawning at its end.
  m.monster->set_spawnBehavior(behaviour);
  m.monster->Deploy(false, nullptr, nullptr, true);
  EXPECT_EQ(behaviour->begun, 1);
  EXPECT_TRUE(w.zone->isMonsterRegistered(m.monster));
}

TEST_F(MonsterCharacterTest, ABossAtZeroHealthDiesThroughTheCleanupAndPays) {
  auto m = w.deployed<TestBoss>({0, 0, 0}, true);
  // The handle is taken while the boss is alive. After the kill it is the only way to ask whether
  // the object still exists.
  const engine::Handle<TestBoss> h(m.monster);
  w.run(2);
  w.kill(m.monster);
  w.run(3);
  EXPECT_EQ(w.sceneGold(), 1);
  EXPECT_FALSE(h) << "destroyed once both ready flags are set";
}

struct EngageCase {
  float distance;
  bool engaged;
};
class EngageDistance : public MonsterCharacterTest, public ::testing::WithParamInterface<EngageCase> {};

TEST_P(EngageDistance, EngagesInTheFirstFrameTheKnightIsWithinTenMetres) {
  auto m = w.deployed({0, 0, 0}, false);
  w.run(2);
  // Makes sure the monster isn't engaged from the start, as a later true would then prove nothing
  // about the distance.
  ASSERT_FALSE(m.monster->isEngaged());
  w.knight->transform().setPosition({0, 0, GetParam().distance});
  w.run(1);
  EXPECT_EQ(m.monster->isEngaged(), GetParam().engaged);
  // Moves the knight far off again. An engaged monster must stay engaged, and one that never was
  // must not become so.
  w.knight->transform().setPosition({0, 0, 100});
  w.run(1);
  EXPECT_EQ(m.monster->isEngaged(), GetParam().engaged) << "engagement is never withdrawn";
}
// The limit includes its edge: exactly 10 engages and 10.01 doesn't.
INSTANTIATE_TEST_SUITE_P(Distances, EngageDistance,
                         ::testing::Values(EngageCase{3, true}, EngageCase{10, true}, EngageCase{10.01f, false},
                                           EngageCase{40, false}));

// Kill gold ------------------------------------------------------------------------------------------

struct BandCase {
  int others;
  int32_t gold;
};
class KillGoldBands : public MonsterCharacterTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(KillGoldBands, PaysByTheOtherEngagedLivingMonstersTheDyingOneExcluded) {
  auto victim = w.deployed({0, 0, 0}, true);
  for (int i = 0; i < GetParam().others; ++i) w.deployed({0, 0, 20.0f + static_cast<float>(i)}, true);
  // This extra monster would shift the band if it counted: with 2 others the pay would rise from 1
  // to 4, and with 6 from 4 to 10.
  w.deployed({0, 0, 90}, false);  // not engaged: never counts
  w.run(2);
  w.kill(victim.monster);
  w.run(2);
  EXPECT_EQ(w.sceneGold(), GetParam().gold);
}
// The cases sit on the edges of the bands: up to 2 others pay 1, 3 to 6 pay 4, and from 7 on the
// pay is 10.
INSTANTIATE_TEST_SUITE_P(Bands, KillGoldBands,
                         ::testing::Values(BandCase{0, 1}, BandCase{1, 1}, BandCase{2, 1}, BandCase{3, 4},
                                           BandCase{6, 4}, BandCase{7, 10}, BandCase{9, 10}));

TEST_F(MonsterCharacterTest, GoldIsPaidOnceEvenWhenTheDyingMonsterIsHealedAboveZero) {
  auto m = w.deployed({0, 0, 0}, true);
  m.loco->finishAtOnce = false;  // the death waits, so the monster stays in the scene
  w.run(2);
  w.kill(m.monster);
  w.run(2);
  ASSERT_EQ(w.sceneGold(), 1);
  // Lifts the dying monster well above zero health so that the second kill crosses zero again.
  // Neither the gold nor the death notice to the movement may repeat.
  w.changeHealth(m.monster, 1000000.0f);
  w.run(2);
  w.kill(m.monster);
  w.run(2);
  EXPECT_EQ(w.sceneGold(), 1);
  EXPECT_EQ(m.loco->willDieTold, 1);
}

TEST_F(MonsterCharacterTest, AMissingRewardEntryPaysNothingWithALogLineAndTheDeathCompletes) {
  auto m = w.deployed({0, 0, 0}, true);
  // The reward is looked up by the monster's name, so a name without an entry leaves nothing to
  // pay. The death must still run to its end and clear the registry.
  m.monster->setName("Nobody Knows Me");
  const engine::Handle<TestMonster> h(m.monster);
  w.run(2);
  engine::LogCapture log;
  w.kill(m.monster);
  w.run(3);
  EXPECT_EQ(w.sceneGold(), 0);
  EXPECT_TRUE(log.contains("Nobody Knows Me"));
  EXPECT_FALSE(h);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 0);
}

TEST_F(MonsterCharacterTest, HigherLevelReadsItsOwnRow) {
  auto m = w.deployed({0, 0, 0}, true);
  // The same scene pays 1 at the first level, so a 2 can only come from the second level's row.
  m.monster->set_Level_1based(2);
  w.run(2);
  w.kill(m.monster);
  w.run(2);
  EXPECT_EQ(w.sceneGold(), 2);
}

TEST_F(MonsterCharacterTest, DeathWaitsForBothReadyFlags) {
  auto m = w.deployed({0, 0, 0}, true);
  m.loco->finishAtOnce = false;
  const engine::Handle<TestMonster> h(m.monster);
  w.run(2);
  w.kill(m.monster);
  w.run(5);
  ASSERT_TRUE(h) << "the movement is not ready yet";
  EXPECT_TRUE(m.monster->is_will_die());
  EXPECT_FALSE(w.zone->isMonsterRegistered(m.monster)) << "it leaves the registry at once";
  EXPECT_TRUE(m.brain->ready_for_finishDeath());
  // The brain was ready already, so this flag is the last thing the death was waiting for.
  m.loco->ready_for_finishDeath = true;
  w.run(2);
  EXPECT_FALSE(h);
}

TEST_F(MonsterCharacterTest, TheDyingMonsterGivesItsNameplateBack) {
  auto m = w.deployed({0, 0, 0}, true);
  w.run(2);
  w.kill(m.monster);
  w.run(2);
  EXPECT_EQ(w.plates->removed, 1);
}

TEST_F(MonsterCharacterTest, RestartDestroysWithoutGoldAndLeavesNothingRegistered) {
  auto m = w.deployed({0, 0, 0}, true);
  const engine::Handle<TestMonster> h(m.monster);
  w.run(2);
  // The restart removes the monster without treating it as a kill, so no gold is paid even though
  // it was engaged.
  Core::Restart_CurrentScenes();
  w.run(2);
  EXPECT_FALSE(h);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 0);
  EXPECT_EQ(w.sceneGold(), 0);
}

TEST(KillGoldRules, CoinPictureSizes) {
  // In this table only 1 is tiny. Zero and negative amounts fall in with 3 as small, 4 and 5 are
  // medium, 6 and 9 are large, and 10 is huge.
  const std::vector<std::pair<int32_t, Visual_numCoins>> cases{
      {1, Visual_numCoins::tiny},   {0, Visual_numCoins::small},  {3, Visual_numCoins::small},
      {-2, Visual_numCoins::small}, {4, Visual_numCoins::medium}, {5, Visual_numCoins::medium},
      {6, Visual_numCoins::large},  {9, Visual_numCoins::large},  {10, Visual_numCoins::huge}};
  for (auto [gold, vis] : cases) EXPECT_EQ(visual_numCoins_forGold(gold), vis) << gold;
}

TEST(KillGoldRules, ScreenCoinsAreCappedBySize) {
  EXPECT_EQ(numScreenCoins(1, Visual_numCoins::tiny), 1);
  // The size sets an upper limit and amounts below it pass unchanged: 40 small coins become 8,
  // while 12 medium ones stay 12.
  EXPECT_EQ(numScreenCoins(40, Visual_numCoins::small), 8);
  EXPECT_EQ(numScreenCoins(12, Visual_numCoins::medium), 12);
  EXPECT_EQ(numScreenCoins(45, Visual_numCoins::large), 30);
  EXPECT_EQ(numScreenCoins(100, Visual_numCoins::huge), 60);
  // A value outside the named sizes has no limit of its own, so the 7 comes back as it is.
  EXPECT_EQ(numScreenCoins(7, static_cast<Visual_numCoins>(9)), 7);
}

}  // namespace
}  // namespace hw::test

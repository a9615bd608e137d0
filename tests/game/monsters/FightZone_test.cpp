/*
 * Checks the fight zone as the keeper of a scene's monsters: who is registered, who is engaged,
 * who has the least health, who is nearest, and what a scene restart leaves behind. Monsters come
 * from the world either bare, to be registered by hand, or already deployed and thereby
 * registered, and the world's nameplate counters show what the zone made and gave back. Health
 * changes need frames to land, and the health order is read once per game time, so tests run
 * frames between a change and the question about it.
 */
#include <gtest/gtest.h>

#include "MonsterWorld.h"
#include "engine/render/particle_system.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/StatChanges_History.h"

namespace hw::test {
namespace {

class FightZoneTest : public ::testing::Test {
 protected:
  MonsterWorld w;
};

TEST_F(FightZoneTest, RegisteringTwiceKeepsOneEntryAndOneNameplate) {
  auto m = w.monster();
  // Deploying registers the monster already, so the explicit call after it is the second
  // registration, the one that must change nothing.
  m.monster->Deploy(false, nullptr, nullptr, true);
  w.zone->RegisterMonster(m.monster);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 1);
  EXPECT_EQ(w.plates->created, 1);
  EXPECT_NE(m.monster->getNameplate(), nullptr);
  EXPECT_NE(m.monster->chargeSlot_ofNameplate(), nullptr);
}

// A crowd larger than the room a scene's fight zone makes at its load: the registration that
// passes the room makes the combat storage of the next monsters at once (not their first hits).
TEST_F(FightZoneTest, RegistrationsPastTheRoomPrepareTheNextMonstersCombatStorage) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  CombatSpares spares(w.world);
  engine::ParticleBufferSpares particles(w.world, 0);
  // Size in bytes of a history's first storage; the spares are counted by block size, so this
  // picks out the blocks meant for combat histories.
  constexpr std::size_t kBlock = CombatSpares::kFirstRecordCapacity * sizeof(StatChanges_History::historical_stat);
  // Counts are compared with this starting value, since blocks of the same size may already be
  // kept.
  const std::size_t before = spares.keptBlocks(kBlock);
  auto& trailLists = engine::spareFieldLists<engine::Handle<engine::ParticleSystem>>();
  const std::size_t trailsBefore = trailLists.size();
  std::vector<MonsterWorld::MadeOf<TestMonster>> crowd;
  for (int i = 0; i < 120; ++i) {
    crowd.push_back(w.monster());
    w.zone->RegisterMonster(crowd.back().monster);
  }
  EXPECT_EQ(spares.keptBlocks(kBlock), before) << "the room made at the load holds 120";
  // Number 121 is the first past the room of 120. It prepares a batch of 64 monsters at once: 2
  // histories each, so 128 blocks.
  crowd.push_back(w.monster());
  w.zone->RegisterMonster(crowd.back().monster);
  EXPECT_EQ(spares.keptBlocks(kBlock), before + 2 * 64) << "a taken and a dealt history for 64 more";
  EXPECT_EQ(particles.spareCount(), 64u) << "and a particle system's buffers for each";
  EXPECT_EQ(trailLists.size(), trailsBefore + 64) << "and a list of a weapon trail's systems";
  EXPECT_EQ(w.zone->crowdEffects().cap(), FightZone::kCrowdEffectsFloor) << "half the room is below the floor";
  // Brings the crowd to 184 = 120 + 64, which uses up the batch exactly; only number 185 sets off
  // the next one, for 256 blocks in all.
  for (int i = 0; i < 63; ++i) {
    crowd.push_back(w.monster());
    w.zone->RegisterMonster(crowd.back().monster);
  }
  EXPECT_EQ(spares.keptBlocks(kBlock), before + 2 * 64);
  crowd.push_back(w.monster());
  w.zone->RegisterMonster(crowd.back().monster);
  EXPECT_EQ(spares.keptBlocks(kBlock), before + 4 * 64);
  EXPECT_EQ(particles.spareCount(), 2 * 64u);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 185);
}

TEST_F(FightZoneTest, UnregisteringGivesTheNameplateBackAndAnUnknownMonsterChangesNothing) {
  auto a = w.deployed({0, 0, 0}, true);
  auto b = w.monster();
  // This monster was never registered, so neither the count nor the nameplates may change.
  w.zone->UnregisterMonster(b.monster);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 1);
  EXPECT_EQ(w.plates->removed, 0);
  w.zone->UnregisterMonster(a.monster);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 0);
  EXPECT_EQ(w.plates->removed, 1);
  EXPECT_EQ(a.monster->getNameplate(), nullptr);
  // Unregistering the same monster again must not give its nameplate back a second time.
  w.zone->UnregisterMonster(a.monster);
  EXPECT_EQ(w.plates->removed, 1);
}

TEST_F(FightZoneTest, EngagedCountLeavesOutUnengagedAndDyingMonsters) {
  auto engaged = w.deployed({0, 0, 50}, true);
  auto idle = w.deployed({0, 0, 60}, false);
  auto dying = w.deployed({0, 0, 70}, true);
  w.run(1);
  // A dying monster stays registered, so the total remains 3, but it no longer counts as engaged
  // although it was deployed so.
  dying.monster->notify_will_die(false);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 3);
  EXPECT_EQ(w.zone->numAggroedMonsters_nonDead(), 1);
  EXPECT_TRUE(engaged.monster->isEngaged());
  EXPECT_FALSE(idle.monster->isEngaged());
}

TEST_F(FightZoneTest, HealthListIsStableOnTiesLeavesOutTheDyingAndEndsWithNone) {
  auto a = w.deployed({0, 0, 50}, true);
  auto b = w.deployed({0, 0, 51}, true);
  auto c = w.deployed({0, 0, 52}, true);
  auto d = w.deployed({0, 0, 53}, true);
  w.run(2);
  // Of 100 health each, b and d are left with 0.5 and c with 0.2, while a stays full. The tie
  // between b and d shows whether the sort keeps registration order.
  w.changeHealth(b.monster, -50);
  w.changeHealth(d.monster, -50);
  w.changeHealth(c.monster, -80);
  w.run(1);
  a.monster->notify_will_die(false);
  // Asks for a new list outright, because a began to die after the last frame and no game time has
  // passed since.
  w.zone->Recompute_lowestHP_monsters(true);
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(0).first, c.monster);
  EXPECT_NEAR(w.zone->get_Nth_lowestHP_monster(0).second, 0.2f, 1e-4);
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(1).first, b.monster) << "equal fractions keep registration order";
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(2).first, d.monster);
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(3).first, nullptr) << "the dying one is left out";
  // An index below zero, like one past the end, gives a null monster instead of reading outside
  // the list.
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(-1).first, nullptr);
}

// The list is read in the frame and ordered at the first ask: a monster leaving before that
// takes only its own entry out, the others keep their order; the next game time reads again.
TEST_F(FightZoneTest, HealthListLosesOnlyTheMonsterThatLeavesBeforeTheFirstAsk) {
  auto a = w.deployed({0, 0, 50}, true);
  auto b = w.deployed({0, 0, 51}, true);
  auto c = w.deployed({0, 0, 52}, true);
  w.run(2);
  w.changeHealth(a.monster, -30);
  w.changeHealth(b.monster, -60);
  w.run(2);
  // Takes out the lowest one, at 0.4. What remains must be a at 0.7 and then c at full health,
  // with no gap where b was.
  w.zone->UnregisterMonster(b.monster);  // before anyone asked in this game time
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(0).first, a.monster);
  EXPECT_NEAR(w.zone->get_Nth_lowestHP_monster(0).second, 0.7f, 1e-4);
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(1).first, c.monster);
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(2).first, nullptr);
  // Drops c to 0.1, below a's 0.7, so the order has to turn round once frames have passed.
  w.changeHealth(c.monster, -90);
  w.run(2);
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(0).first, c.monster) << "the next game time reads the fractions again";
  EXPECT_NEAR(w.zone->get_Nth_lowestHP_monster(0).second, 0.1f, 1e-4);
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(1).first, a.monster);
}

TEST_F(FightZoneTest, MonsterWithStatsNotInitialisedSortsAsFullHealth) {
  auto a = w.monster();  // inactive: its stat block is not initialised yet
  w.zone->RegisterMonster(a.monster);
  ASSERT_FALSE(a.monster->character_stats().isInitialized());
  // No frame has run and the stat block holds no usable health yet, so the zone has to answer with
  // a full fraction of its own.
  auto pair = w.zone->get_Nth_lowestHP_monster(0);
  EXPECT_EQ(pair.first, a.monster);
  EXPECT_FLOAT_EQ(pair.second, 1.0f);
}

TEST_F(FightZoneTest, RestartEmptiesTheRegistryGivesNameplatesBackAndPaysNothing) {
  auto a = w.deployed({0, 0, 50}, true);
  auto b = w.deployed({0, 0, 60}, true);
  w.run(2);
  // The restart destroys both monsters, so only handles can still be asked about them afterwards.
  const engine::Handle<TestMonster> ha(a.monster), hb(b.monster);
  Core::Restart_CurrentScenes();
  w.run(2);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 0);
  EXPECT_EQ(w.zone->get_Nth_lowestHP_monster(0).first, nullptr);
  EXPECT_EQ(w.plates->removed, 2);
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hb);
  // Monsters removed by a restart are not kills, so no gold may appear in the scene.
  EXPECT_EQ(w.sceneGold(), 0);
}

TEST_F(FightZoneTest, VillagerPlacedWithThreeMonstersIsProtectedByEach) {
  std::vector<MonsterWorld::Made> ms{w.deployed({0, 0, 50}, true), w.deployed({0, 0, 60}, true),
                                     w.deployed({0, 0, 70}, true)};
  w.run(1);
  TestCharacter* villager = w.character("villager");
  // One call on the zone reaches every registered monster; each brain's aggro holder then keeps
  // its own entry for the villager.
  w.zone->NotifyMonsters_HoldAggro_ProtectedChar(villager);
  for (auto& m : ms) EXPECT_EQ(m.brain->aggroHolder()->numProtectedChars(), 1);
}

TEST_F(FightZoneTest, NearestMonsterRespectsTheDistanceBand) {
  auto a = w.deployed({0, 0, 5}, false);
  auto b = w.deployed({0, 0, 2}, false);
  auto c = w.deployed({0, 0, 9}, false);
  EXPECT_EQ(w.zone->get_nearestMonster({0, 0, 0}, 0, 100), b.monster);
  // The lower bound of 3 shuts out b at 2 m, so a at 5 m is the nearest left. With a lower bound
  // of 10 even c at 9 m is out and the answer is null.
  EXPECT_EQ(w.zone->get_nearestMonster({0, 0, 0}, 3, 100), a.monster);
  EXPECT_EQ(w.zone->get_nearestMonster({0, 0, 0}, 10, 100), nullptr);
  // Nearest first, not in registration order: b was deployed after a but comes before it. The
  // count of 2 leaves out c.
  EXPECT_EQ(w.zone->get_nearestMonsters(2, {0, 0, 0}, 0, 100), (std::vector<MonsterCharacter*>{b.monster, a.monster}));
  (void)c;
}

TEST_F(FightZoneTest, ASecondRegistryDestroysItself) {
  auto* second = w.world.createObject("another")->addComponent<FightZone>();
  // Taken before the frame in which the second zone destroys itself, as the raw pointer cannot be
  // used after that.
  const engine::Handle<FightZone> h(second);
  w.run(1);
  EXPECT_FALSE(h);
  EXPECT_EQ(FightZone::instance(), w.zone);
}

}  // namespace
}  // namespace hw::test

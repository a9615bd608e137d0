// The monster abilities that act at range or over time, spawned from their catalogue rows: the
// enchanter's three, the beetle's three, the archer's arrows and the stump's kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <utility>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/trigger_listener.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/monsters/abilities/ArcherArrows.h"
#include "game/monsters/abilities/BeetleAbilities.h"
#include "game/monsters/abilities/EnchanterAbilities.h"
#include "game/monsters/abilities/ThornKernelToss.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

/// Counts the trigger enters its object hears (from the colliders `counts` accepts, or all).
struct Heard : engine::Component, engine::physics::TriggerListener {
  std::function<bool(engine::physics::Collider&)> counts;
  int enters = 0;
  void onTriggerEnter(engine::physics::Collider& other) override {
    if (!counts || counts(other)) ++enters;
  }
};

class RangedAbilities : public ::testing::Test {
 protected:
  KindsWorld w;
  /// A small kinematic trigger volume on `layer` at `at` that hears what meets it; `hearsTriggers`
  /// says whether it acts on volumes (a flying arrow does; a cloud or trap does not).
  Heard* probeVolume(const char* name, const char* layer, glm::vec3 at, bool hearsTriggers) {
    engine::GameObject* g = w.world.createObject(name);
    g->setLayer(engine::Layers::project().nameToLayer(layer));
    g->transform().setPosition(at);
    g->addComponent<engine::physics::RigidBody>();
    auto* sphere = g->addComponent<engine::physics::SphereCollider>();
    sphere->radius = 0.2f;
    sphere->isTrigger = true;
    sphere->hearsTriggers = hearsTriggers;
    return g->addComponent<Heard>();
  }
  /// The game times (since `t0`) of the frames in which `c`'s health fell, over `frames` frames.
  std::vector<float> hitTimes(Character* c, int frames, double t0) {
    std::vector<float> out;
    float last = w.health(c);
    for (int i = 0; i < frames; ++i) {
      w.run(1);
      const float h = w.health(c);
      if (h < last - 1e-4f) out.push_back(static_cast<float>(w.time() - t0));
      last = h;
    }
    return out;
  }
  /// A stump at (0, 0, 6) whose toss throws one kernel right at its target's feet, and a villager
  /// at (5, 0, 0) to throw it at, after the two frames their brains need.
  std::pair<EmbiterredStump*, TestCharacter*> stumpTossingOneKernelAtAVillager() {
    auto* stump = w.monster<EmbiterredStump>({0, 0, 6});
    KindsWorld::params(stump)->extras = {
        {"_numKernels", 1 - KindsWorld::defaultOf("ThornKernelToss", "_numKernels")},
        {"_tossRadius_nearTarg", 0.01f - KindsWorld::defaultOf("ThornKernelToss", "_tossRadius_nearTarg")}};
    TestCharacter* villager = w.villager({5, 0, 0});
    w.run(2);
    return {stump, villager};
  }
};

// Enchanter: Haunt ---------------------------------------------------------------------------------------

TEST_F(RangedAbilities, AHauntGhostReachesAStandingTargetAndHitsItOnce) {
  auto* enchanter = w.monster<SurlyEnchanter>({0, 0, 6});
  w.run(2);
  auto* haunt = w.spawnAs<Haunt>(enchanter, "Haunt", w.knight);
  ASSERT_NE(haunt, nullptr);
  engine::Handle<CharacterAbility> h(haunt);
  engine::Handle<Haunt_vfx> ghost(haunt->ghost());
  ASSERT_TRUE(ghost.get());
  // 6 m at the default speed takes well under the default lifetime.
  w.runSeconds(KindsWorld::defaultOf("Haunt", "_projectileLifetime"));
  EXPECT_NEAR(100 - w.health(w.knight), KindsWorld::defaultOf("Haunt", "_dmg_ifReached"), 1e-3);
  EXPECT_FALSE(h.get());
  w.runSeconds(4.0f);
  EXPECT_FALSE(ghost.get()) << "the reached ghost fades and goes";
  EXPECT_NEAR(100 - w.health(w.knight), KindsWorld::defaultOf("Haunt", "_dmg_ifReached"), 1e-3) << "once";
}

TEST_F(RangedAbilities, AHauntGhostSlowerThanItsTargetFadesAtItsLifetimeAndTheAbilityEnds) {
  auto* enchanter = w.monster<SurlyEnchanter>({0, 0, 6});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(enchanter, "Haunt", w.knight);
  const float life = KindsWorld::defaultOf("Haunt", "_projectileLifetime");
  const float speed = KindsWorld::defaultOf("Haunt", "_fly_speed");
  for (int i = 0; i < static_cast<int>((life + 0.5f) * 60); ++i) {  // the knight runs off faster
    w.knight->transform().translate({0, 0, -(speed + 2) / 60.0f});
    w.run(1);
  }
  EXPECT_FALSE(h.get());
  EXPECT_NEAR(w.health(w.knight), 100, 1e-3);
}

TEST_F(RangedAbilities, AHauntWhoseTargetDiesInFlightFadesWithinAFifthOfASecondAndDealsNothing) {
  auto* enchanter = w.monster<SurlyEnchanter>({0, 0, 8});
  TestCharacter* villager = w.villager({0, 0, 0.5f});
  w.run(2);
  auto* haunt = w.spawnAs<Haunt>(enchanter, "Haunt", villager);
  ASSERT_NE(haunt, nullptr);
  engine::Handle<CharacterAbility> h(haunt);
  engine::Handle<Haunt_vfx> ghost(haunt->ghost());
  w.run(10);
  villager->notify_will_die(false);
  w.runSeconds(0.4f);
  EXPECT_FALSE(ghost.get());
  w.run(3);
  EXPECT_FALSE(h.get()) << "the ability ends with its ghost";
  EXPECT_TRUE(villager->hits.empty());
}

// Enchanter: Spectral Bond and Soul Steal -------------------------------------------------------------

TEST_F(RangedAbilities, SpectralBondDamagesOnTheTickGridAtItsPeriodOutsideTheSafetyRange) {
  auto* enchanter = w.monster<SurlyEnchanter>({0, 0, 8});
  // Period 0.5 s (not on the 0.15 s grid) and a 2.9 s bond: hits at the 4th, 8th, 12th and 16th tick.
  KindsWorld::params(enchanter)->extras = {{"_dmgPeriodicity", 0.5f - KindsWorld::defaultOf("SpectralBond", "_dmgPeriodicity")},
                                           {"_duration", 2.9f - KindsWorld::defaultOf("SpectralBond", "_duration")}};
  w.run(2);
  const double t0 = w.time();
  auto* bond = w.spawnAs<SpectralBond>(enchanter, "SpectralBond", w.knight);
  ASSERT_NE(bond, nullptr);
  const std::vector<float> times = hitTimes(w.knight, 240, t0);
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 0; i < times.size(); ++i)
    EXPECT_NEAR(times[i], 0.15f * 4 * static_cast<float>(i + 1), 0.05f) << i;
  EXPECT_NEAR(100 - w.health(w.knight), 4 * KindsWorld::defaultOf("SpectralBond", "_dmg_eachTick"), 1e-3);
}

TEST_F(RangedAbilities, APeriodBelowTheTickIntervalStillDamagesAtMostOnceATick) {
  auto* enchanter = w.monster<SurlyEnchanter>({0, 0, 8});
  KindsWorld::params(enchanter)->extras = {{"_dmgPeriodicity", 0.05f - KindsWorld::defaultOf("SpectralBond", "_dmgPeriodicity")},
                                           {"_duration", 2.9f - KindsWorld::defaultOf("SpectralBond", "_duration")}};
  w.run(2);
  const double t0 = w.time();
  w.spawn(enchanter, "SpectralBond", w.knight);
  const std::vector<float> times = hitTimes(w.knight, 240, t0);
  EXPECT_EQ(times.size(), 19u);  // ticks 1 .. 19 of 0.15 s fall within 2.9 s
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i] - times[i - 1], 0.13f) << i;
}

TEST_F(RangedAbilities, ATargetWithinTheSafetyRangeIsSafeAndADyingEnchanterEndsTheBond) {
  {
    KindsWorld k;
    auto* enchanter = k.monster<SurlyEnchanter>({0, 0, 2});  // well inside the safety range
    k.run(2);
    auto* bond = k.spawnAs<SpectralBond>(enchanter, "SpectralBond", k.knight);
    ASSERT_NE(bond, nullptr);
    k.runSeconds(2.0f);
    EXPECT_FALSE(bond->isHarm());
    ASSERT_NE(bond->beam(), nullptr);
    EXPECT_FALSE(bond->beam()->isShowingHarm());
    k.runSeconds(2.0f);
    EXPECT_NEAR(k.health(k.knight), 100, 1e-3);
  }
  auto* enchanter = w.monster<SurlyEnchanter>({0, 0, 8});
  w.run(2);
  auto* bond = w.spawnAs<SpectralBond>(enchanter, "SpectralBond", w.knight);
  ASSERT_NE(bond, nullptr);
  engine::Handle<SpectralBond_VFX> beam(bond->beam());
  w.runSeconds(0.3f);
  EXPECT_TRUE(beam->isShowingHarm());
  enchanter->notify_will_die(false);
  w.run(2);
  EXPECT_TRUE(bond->bondEnded());
  const float after = w.health(w.knight);
  w.runSeconds(2.5f);
  EXPECT_NEAR(w.health(w.knight), after, 1e-3) << "no damage once the bond ended";
  EXPECT_FALSE(beam.get()) << "the beam fades and goes";
}

TEST_F(RangedAbilities, SoulStealSwallowsHealingUpToItsAmount) {
  auto* enchanter = w.monster<SurlyEnchanter>({0, 0, 30});  // whatever the distance
  w.changeHealth(w.knight, -60);
  w.run(3);
  const float absorb = KindsWorld::defaultOf("SoulSteal", "_healAbsorb");
  w.spawn(enchanter, "SoulSteal", w.knight);
  w.changeHealth(w.knight, absorb / 3);
  w.run(3);
  EXPECT_NEAR(w.health(w.knight), 40, 1e-3) << "swallowed whole";
  w.changeHealth(w.knight, absorb);  // the shield keeps two thirds
  w.run(3);
  EXPECT_NEAR(w.health(w.knight), 40 + absorb / 3, 1e-3);
}

// Beetle ----------------------------------------------------------------------------------------------

TEST(PeskyNipHistory, CountsEarlierBitesWithinTheWindowUpToTheLimitAndKeepsEight) {
  PeskyNip::RecentBites times;
  // Window 4 s, at most 2 earlier bites.
  EXPECT_EQ(PeskyNip::countAndRecord(times, 10.0f, 4.0f, 2), 0);
  EXPECT_EQ(PeskyNip::countAndRecord(times, 11.0f, 4.0f, 2), 1);
  EXPECT_EQ(PeskyNip::countAndRecord(times, 12.0f, 4.0f, 2), 2);
  EXPECT_EQ(PeskyNip::countAndRecord(times, 13.0f, 4.0f, 2), 2);
  EXPECT_EQ(PeskyNip::countAndRecord(times, 30.0f, 4.0f, 2), 0) << "older bites do not count";
  for (int i = 0; i < 20; ++i) PeskyNip::countAndRecord(times, 40.0f + static_cast<float>(i), 100.0f, 50);
  EXPECT_LE(times.size, PeskyNip::kMaxKeptBites + 1);
  EXPECT_EQ(PeskyNip::countAndRecord(times, 60.0f, 100.0f, 50), 8) << "eight kept";
}

// The victims' bite histories: more victims than fit in place are all kept apart, and dropping the
// gone ones keeps every other victim's own bites, wherever it was kept.
TEST_F(RangedAbilities, BiteHistoriesOfManyVictimsStayApartAndOnlyGoneVictimsAreDropped) {
  PeskyNip::BiteTimes all;
  std::vector<TestCharacter*> victims;
  const size_t count = PeskyNip::BiteTimes::kInPlace + 6;
  for (size_t i = 0; i < count; ++i) victims.push_back(w.villager({static_cast<float>(i), 0, 3}));
  for (size_t i = 0; i < count; ++i) {
    const engine::Handle<Character> h(victims[i]);
    ASSERT_EQ(all.find(h), nullptr) << i;
    PeskyNip::RecentBites& b = all.add(h);
    for (size_t k = 0; k <= i % 3; ++k) PeskyNip::countAndRecord(b, static_cast<float>(i * 10 + k), 100.0f, 50);
  }
  EXPECT_EQ(all.size(), count);
  auto expectOwnBites = [&](size_t i, const char* when) {
    const PeskyNip::RecentBites* b = all.find(engine::Handle<Character>(victims[i]));
    ASSERT_NE(b, nullptr) << when << " " << i;
    ASSERT_EQ(b->size, i % 3 + 1) << when << " " << i;
    for (size_t k = 0; k < b->size; ++k) EXPECT_EQ(b->times[k], static_cast<float>(i * 10 + k)) << when << " " << i;
  };
  for (size_t i = 0; i < count; ++i) expectOwnBites(i, "kept");
  // Gone: one kept in place, one beside.
  const size_t gone[] = {3, PeskyNip::BiteTimes::kInPlace + 2};
  for (size_t i : gone) w.world.destroyImmediate(&victims[i]->gameObject());
  all.dropGone();
  EXPECT_EQ(all.size(), count - 2);
  for (size_t i = 0; i < count; ++i)
    if (i != gone[0] && i != gone[1]) expectOwnBites(i, "after the drop");
  all.clear();
  EXPECT_EQ(all.size(), 0u);
  EXPECT_EQ(all.find(engine::Handle<Character>(victims[0])), nullptr);
}

TEST_F(RangedAbilities, NipsOnOneVictimGrowWithItsRecentBitesWhicheverBeetleBites) {
  auto* beetle = w.monster<FungalBeetle>({0, 0, 1});
  auto* other = w.monster<FungalBeetle>({1, 0, 1});
  for (Character* b : {static_cast<Character*>(beetle), static_cast<Character*>(other)})
    KindsWorld::params(b)->extras = {
        {"_numBites_fromPast", 2 - KindsWorld::defaultOf("PeskyNip", "_numBites_fromPast")},
        {"_dmgPcnt_perBite", 100 - KindsWorld::defaultOf("PeskyNip", "_dmgPcnt_perBite")}};
  TestCharacter* villager = w.villager({0, 0, 2});
  w.run(2);
  const float base = KindsWorld::defaultOf("PeskyNip", "_baseDmg");
  Character* biters[] = {beetle, other, beetle, other};
  for (Character* b : biters) {
    w.spawn(b, "PeskyNip", villager);
    w.run(2);
  }
  ASSERT_EQ(villager->hits.size(), 4u);
  const float factors[] = {1, 2, 3, 3};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(villager->hits[i], -base * factors[i], 1e-3) << i;

  TestCharacter* far = w.villager({0, 0, 5});
  w.spawn(beetle, "PeskyNip", far);
  w.run(3);
  EXPECT_TRUE(far->hits.empty()) << "beyond reach of the chest";
}

TEST_F(RangedAbilities, DozingPollenSlowsOnceWithTheNewerFactorAndLeavingAnyCloudEndsIt) {
  auto* beetle = w.monster<FungalBeetle>({0, 0, 40});  // the clouds lie far from the villager
  TestCharacter* villager = w.villager({0, 0, 0});
  auto* collider = villager->gameObject().getComponent<engine::physics::Collider>();
  w.run(2);
  const float speed = villager->character_stats().getCurrent_stat(StatName::movement_speed);
  auto* first = w.spawnAs<DozingPollen>(beetle, "DozingPollen", villager);
  w.run(1);
  KindsWorld::params(beetle)->extras["_speedReduce_pcnt"] = 20;
  auto* second = w.spawnAs<DozingPollen>(beetle, "DozingPollen", villager);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->TriggerEnterOccured(nullptr, collider);
  second->TriggerEnterOccured(nullptr, collider);
  w.run(1);
  EXPECT_NEAR(villager->character_stats().getCurrent_stat(StatName::movement_speed), speed * second->speedFactor(),
              1e-4);
  first->TriggerExitOccured(nullptr, collider);
  w.run(1);
  EXPECT_NEAR(villager->character_stats().getCurrent_stat(StatName::movement_speed), speed, 1e-4);
}

TEST_F(RangedAbilities, APollenCloudSlowsWhoeverStandsInItUntilItsDurationEnds) {
  auto* beetle = w.monster<FungalBeetle>({0, 0, 2});
  TestCharacter* villager = w.villager({1, 0, 2});
  w.run(2);
  const float speed = villager->character_stats().getCurrent_stat(StatName::movement_speed);
  auto* cloud = w.spawnAs<DozingPollen>(beetle, "DozingPollen", w.knight);
  ASSERT_NE(cloud, nullptr);
  engine::Handle<CharacterAbility> h(cloud);
  w.runSeconds(0.5f);  // the physics steps report the entries
  EXPECT_NEAR(villager->character_stats().getCurrent_stat(StatName::movement_speed), speed * cloud->speedFactor(), 1e-4);
  EXPECT_LT(w.knight->character_stats().getCurrent_stat(StatName::movement_speed), 1.0f);
  EXPECT_NEAR(beetle->character_stats().getCurrent_stat(StatName::movement_speed), 1.0f, 1e-5) << "monsters are not slowed";
  w.runSeconds(KindsWorld::defaultOf("DozingPollen", "_abil_MaxDuration"));
  EXPECT_NEAR(villager->character_stats().getCurrent_stat(StatName::movement_speed), speed, 1e-4);
  w.runSeconds(5.5f);
  EXPECT_FALSE(h.get());
}

// What a pollen cloud's volume meets: the knight and villagers it slows, and the volumes and
// projectiles that end on it (an arrow flying into a cloud is spent there), but none of the
// monsters crowding inside it, which it does not act on and which hear no volumes.
// A cloud does not act on volumes either: one that acts on none (another cloud, a kernel, a spent
// arrow) does not meet it at all.
TEST_F(RangedAbilities, APollenCloudsVolumeMeetsEveryoneButTheMonstersInIt) {
  auto* beetle = w.monster<FungalBeetle>({0, 0, 2});
  auto* other = w.monster<FungalBeetle>({1, 0, 3});
  TestCharacter* villager = w.villager({1, 0, 2});
  // A projectile-like volume and a zone-like one inside the cloud (kinematic triggers that act
  // on volumes), and one that acts on none.
  Heard* arrow = probeVolume("Arrow", "Projectile", {-1, 0.5f, 2}, true);
  Heard* zone = probeVolume("Volume", "Trigger Zones", {-1, 0.5f, 2}, true);
  Heard* trap = probeVolume("Trap", "Trigger Zones", {-1, 0.5f, 2}, false);
  Heard* onVillager = villager->gameObject().addComponent<Heard>();
  Heard* onMonster = other->gameObject().addComponent<Heard>();
  for (Heard* h : {arrow, zone, trap, onVillager, onMonster})
    h->counts = [](engine::physics::Collider& c) { return c.gameObject().getComponent<DozingPollen>() != nullptr; };
  w.run(2);
  ASSERT_NE(w.spawnAs<DozingPollen>(beetle, "DozingPollen", w.knight), nullptr);
  w.runSeconds(0.5f);
  EXPECT_EQ(onVillager->enters, 1);
  EXPECT_EQ(arrow->enters, 1);
  EXPECT_EQ(zone->enters, 1);
  EXPECT_EQ(trap->enters, 0);
  EXPECT_EQ(onMonster->enters, 0);
  EXPECT_LT(villager->character_stats().getCurrent_stat(StatName::movement_speed), 1.0f);
}

TEST(CarapaceProtection, FallsWithTheMetresWalked) {
  struct Row {
    float walked, deplete, pcnt, protection;
  };
  const Row rows[] = {{0, 6, 40, 0.4f}, {3, 6, 40, 0.2f}, {6, 6, 40, 0}, {9, 6, 40, 0}, {5, 0, 40, 0.4f}};
  for (const Row& r : rows)
    EXPECT_NEAR(HardenedCarapace::protectionFor(r.walked, r.deplete, r.pcnt), r.protection, 1e-6) << r.walked;
}

TEST_F(RangedAbilities, AStandingBeetleKeepsItsFullShellAndAWalkingOneWearsItOff) {
  auto* beetle = w.monster<FungalBeetle>({0, 0, 5});
  w.run(2);
  const float p = KindsWorld::defaultOf("HardenedCarapace", "_protection_pcnt") / 100;
  const float deplete = KindsWorld::defaultOf("HardenedCarapace", "_dist_full_deplete");
  engine::Handle<CharacterAbility> shell = w.spawn(beetle, "HardenedCarapace", beetle);
  w.run(10);
  w.changeHealth(beetle, -50);
  w.run(2);
  EXPECT_NEAR(200 - w.health(beetle), 50 * (1 - p), 1e-3);
  for (int i = 0; i < 30; ++i) {  // walk the whole depletion distance in half a second
    beetle->transform().translate({deplete / 30, 0, 0});
    w.run(1);
  }
  w.run(12);
  const float before = w.health(beetle);
  w.changeHealth(beetle, -50);
  w.run(2);
  EXPECT_NEAR(before - w.health(beetle), 50, 1e-3);
  w.runSeconds(KindsWorld::defaultOf("HardenedCarapace", "_maxDuration"));
  EXPECT_FALSE(shell.get());
  EXPECT_TRUE(beetle->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Taken, AbilityGist::Physical,
                                                          StatName::health)
                  .empty());
}

// Archer ----------------------------------------------------------------------------------------------

TEST_F(RangedAbilities, AnAimedShotHitsTheFirstCharacterOnceAndEndsHalfASecondLater) {
  auto* archer = w.monster<ArcherOrcIntruder>({0, 0, 8});
  w.run(2);
  engine::Handle<CharacterAbility> shot = w.spawn(archer, "AimedShot", w.knight);
  w.runSeconds(8.0f / KindsWorld::defaultOf("AimedShot", "_flySpeed") + 0.3f);
  EXPECT_NEAR(100 - w.health(w.knight), KindsWorld::defaultOf("AimedShot", "_dmg"), 1e-3);
  w.runSeconds(0.8f);
  EXPECT_FALSE(shot.get());
  EXPECT_NEAR(w.health(archer), 200, 1e-3) << "the arrow flies through monsters";
}

TEST_F(RangedAbilities, AnAimedShotThatMeetsNobodyEndsOneAndAHalfSecondsAfterTwelveUnits) {
  auto* archer = w.monster<ArcherOrcIntruder>({10, 0, 0});
  KindsWorld::params(archer)->extras["_flySpeed"] = 20 - KindsWorld::defaultOf("AimedShot", "_flySpeed");
  TestCharacter* farAway = w.villager({10, 0, 70});  // beyond the 42 m the arrow flies before it goes
  w.run(2);
  engine::Handle<CharacterAbility> shot = w.spawn(archer, "AimedShot", farAway);
  w.runSeconds(1.8f);  // 12 / 20 s of flight + 1.5 s = 2.1 s
  EXPECT_TRUE(shot.get());
  w.runSeconds(0.6f);
  EXPECT_FALSE(shot.get());
  EXPECT_TRUE(farAway->hits.empty());
}

TEST_F(RangedAbilities, ABarrageFansThreeArrowsAndAKnightHitByAllThreeLosesItsDamageOnce) {
  auto* archer = w.monster<ArcherOrcIntruder>({0, 0, 1.3f});
  w.run(2);
  w.spawn(archer, "RecklessBarrage", w.knight);
  w.runSeconds(0.45f);
  std::vector<RecklessBarrage_projectile*> arrows = w.world.findAll<RecklessBarrage_projectile>();
  ASSERT_EQ(arrows.size(), 3u);
  const glm::vec3 base = glm::normalize(glm::vec3(0, 0, -1.3f));
  std::vector<float> angles;
  for (auto* a : arrows) {
    EXPECT_NEAR(glm::distance(a->originalPos(), glm::vec3(0, 1.2f, 1.3f)), 0, 1e-4) << "one start point";
    angles.push_back(glm::degrees(std::atan2(glm::cross(base, a->flyDir()).y, glm::dot(base, a->flyDir()))));
  }
  std::sort(angles.begin(), angles.end());
  EXPECT_NEAR(angles[0], -15, 0.1);
  EXPECT_NEAR(angles[1], 0, 0.1);
  EXPECT_NEAR(angles[2], 15, 0.1);
  w.runSeconds(1.0f);
  for (auto* a : w.world.findAll<RecklessBarrage_projectile>()) EXPECT_TRUE(a->collided());
  EXPECT_NEAR(100 - w.health(w.knight), KindsWorld::defaultOf("RecklessBarrage", "_dmg"), 1e-3);
  EXPECT_NEAR(w.health(archer), 200, 1e-3) << "never hit by its own arrows";
}

TEST_F(RangedAbilities, ABarrageArrowHurtsAMonsterInItsWayByTheDampenedShare) {
  auto* archer = w.monster<ArcherOrcIntruder>({0, 0, 6});
  auto* inTheWay = w.monster<DeliriousSkeleton>({0, 0, 3});
  w.run(2);
  w.spawn(archer, "RecklessBarrage", w.knight);
  w.runSeconds(1.5f);
  const float dmg = KindsWorld::defaultOf("RecklessBarrage", "_dmg");
  const float keep = 1 - KindsWorld::defaultOf("RecklessBarrage", "_dmgDampen_if_monster") / 100;
  EXPECT_NEAR(200 - w.health(inTheWay), dmg * keep, 1e-3);
}

// A spent arrow flies on but acts on nothing: the monsters and volumes that act on no volume
// along the rest of its way do not meet it; a volume that acts on volumes still does.
TEST_F(RangedAbilities, ASpentBarrageArrowFliesOnWithoutMeetingTheCrowdBehindItsTarget) {
  auto* archer = w.monster<ArcherOrcIntruder>({0, 0, 6});
  auto* behind = w.monster<DeliriousSkeleton>({0, 0, -3});
  Heard* onBehind = behind->gameObject().addComponent<Heard>();
  Heard* trap = probeVolume("Trap", "Trigger Zones", {0, 1.2f, -5}, false);
  Heard* zone = probeVolume("Volume", "Trigger Zones", {0, 1.2f, -6}, true);
  auto fromArrows = [](engine::physics::Collider& c) {
    return c.gameObject().getComponent<RecklessBarrage_projectile>() != nullptr;
  };
  for (Heard* h : {onBehind, trap, zone}) h->counts = fromArrows;
  w.run(2);
  w.spawn(archer, "RecklessBarrage", w.knight);
  w.runSeconds(2.0f);
  EXPECT_NEAR(100 - w.health(w.knight), KindsWorld::defaultOf("RecklessBarrage", "_dmg"), 1e-3);
  EXPECT_EQ(onBehind->enters, 0);
  EXPECT_EQ(trap->enters, 0);
  EXPECT_EQ(zone->enters, 1) << "the middle arrow, spent on the knight, still meets it";
  EXPECT_NEAR(w.health(behind), 200, 1e-3);
}

// Stump: kernels -------------------------------------------------------------------------------------

TEST_F(RangedAbilities, AThrowMakesOneKernelPerPointAndEndsAtOnce) {
  for (int n : {3, 0}) {
    KindsWorld k;
    auto* stump = k.monster<EmbiterredStump>({0, 0, 6});
    KindsWorld::params(stump)->extras["_numKernels"] = static_cast<float>(n) - KindsWorld::defaultOf("ThornKernelToss", "_numKernels");
    k.run(2);
    engine::Handle<CharacterAbility> toss = k.spawn(stump, "ThornKernelToss", k.knight);
    EXPECT_EQ(k.world.findAll<ThornKernelToss_Kernel>().size(), static_cast<size_t>(n));
    k.run(3);
    EXPECT_FALSE(toss.get());
  }
}

TEST_F(RangedAbilities, ALyingKernelHurtsTheFirstWalkerOnceAndAStumpDisarmsItUnhurt) {
  auto [stump, villager] = stumpTossingOneKernelAtAVillager();
  w.spawn(stump, "ThornKernelToss", villager);
  std::vector<ThornKernelToss_Kernel*> kernels = w.world.findAll<ThornKernelToss_Kernel>();
  ASSERT_EQ(kernels.size(), 1u);
  engine::Handle<CharacterAbility> kernel(kernels[0]);
  w.runSeconds(2.0f);  // landed at the villager's feet while it stood there: no hit yet
  EXPECT_TRUE(kernels[0]->landed());
  EXPECT_TRUE(villager->hits.empty()) << "contacts begun in flight do not count";
  villager->transform().setPosition({9, 0, 0});
  w.runSeconds(0.3f);
  villager->transform().setPosition({5, 0, 0});
  w.runSeconds(0.3f);
  ASSERT_EQ(villager->hits.size(), 1u);
  EXPECT_NEAR(villager->hits[0], -KindsWorld::defaultOf("ThornKernelToss", "_kernelDamage"), 1e-3);
  EXPECT_FALSE(kernel.get());

  // A second kernel: a stump walks in first; it is spent and the villager is not hurt after.
  w.spawn(stump, "ThornKernelToss", villager);
  kernels = w.world.findAll<ThornKernelToss_Kernel>();
  ASSERT_EQ(kernels.size(), 1u);
  villager->transform().setPosition({9, 0, 0});
  w.runSeconds(2.0f);
  auto* walker = w.monster<EmbiterredStump>({5, 0, 0});
  w.runSeconds(0.3f);
  EXPECT_TRUE(kernels[0]->wasConsumed());
  EXPECT_NEAR(w.health(walker), 200, 1e-3);
  villager->transform().setPosition({5, 0, 0});
  w.runSeconds(0.3f);
  EXPECT_EQ(villager->hits.size(), 1u);
}

// What a kernel's volume meets: the characters that set it off and the volumes that act on
// volumes (a flying arrow ends on it), never a volume that acts on none (a cloud); once spent it
// lies among the monsters without meeting them.
TEST_F(RangedAbilities, AKernelMeetsCharactersAndArrowsAndASpentOneNoMonsters) {
  auto [stump, villager] = stumpTossingOneKernelAtAVillager();
  w.spawn(stump, "ThornKernelToss", villager);
  std::vector<ThornKernelToss_Kernel*> kernels = w.world.findAll<ThornKernelToss_Kernel>();
  ASSERT_EQ(kernels.size(), 1u);
  villager->transform().setPosition({20, 0, 0});
  w.runSeconds(2.0f);
  ASSERT_TRUE(kernels[0]->landed());
  auto fromKernels = [](engine::physics::Collider& c) {
    return c.gameObject().getComponent<ThornKernelToss_Kernel>() != nullptr;
  };
  const glm::vec3 at = kernels[0]->transform().position();
  Heard* arrow = probeVolume("Arrow", "Trigger Zones", at, true);
  Heard* cloud = probeVolume("Cloud", "Trigger Zones", at, false);
  for (Heard* h : {arrow, cloud}) h->counts = fromKernels;
  w.runSeconds(0.3f);
  EXPECT_EQ(arrow->enters, 1);
  EXPECT_EQ(cloud->enters, 0);
  EXPECT_FALSE(kernels[0]->wasConsumed()) << "a volume sets no kernel off";

  auto* disarming = w.monster<EmbiterredStump>({at.x, 0, at.z});  // spends it unhurt
  w.runSeconds(0.3f);
  ASSERT_TRUE(kernels[0]->wasConsumed());
  auto* later = w.monster<DeliriousSkeleton>({at.x, 0, at.z});
  Heard* onLater = later->gameObject().addComponent<Heard>();
  onLater->counts = fromKernels;
  w.runSeconds(0.3f);
  EXPECT_EQ(onLater->enters, 0);
  EXPECT_NEAR(w.health(later), 200, 1e-3);
  EXPECT_NEAR(w.health(disarming), 200, 1e-3);
}

TEST_F(RangedAbilities, AMonsterSettingOffAKernelTakesItsShareAndAnUntouchedKernelExpires) {
  auto [stump, villager] = stumpTossingOneKernelAtAVillager();
  w.spawn(stump, "ThornKernelToss", villager);
  villager->transform().setPosition({20, 0, 0});
  w.runSeconds(2.0f);
  auto* skeleton = w.monster<DeliriousSkeleton>({5, 0, 0});
  w.runSeconds(0.3f);
  const float dmg = KindsWorld::defaultOf("ThornKernelToss", "_kernelDamage");
  const float share = KindsWorld::defaultOf("ThornKernelToss", "_dmgCoeff_ifMonster") / 100;
  EXPECT_NEAR(200 - w.health(skeleton), dmg * share, 1e-3);

  w.spawn(stump, "ThornKernelToss", villager);
  engine::Handle<CharacterAbility> untouched(w.world.findAll<ThornKernelToss_Kernel>().at(0));
  w.runSeconds(KindsWorld::defaultOf("ThornKernelToss", "_kernelLifeDuration") - 0.5f);
  EXPECT_TRUE(untouched.get());
  w.runSeconds(1.0f);
  EXPECT_FALSE(untouched.get()) << "gone when its lifetime, counted from the throw, ends";
}

}  // namespace
}  // namespace hw::test

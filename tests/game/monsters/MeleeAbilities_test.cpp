// The close-range monster abilities spawned from their catalogue rows: the skeleton's Gash and
// Reckless Cut, the spear orc's three, the toad's two and the stump's Branch Scratch.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/particle_system.h"
#include "game/monsters/abilities/SkeletonAbilities.h"
#include "game/monsters/abilities/SpearOrcAbilities.h"
#include "game/monsters/abilities/ToadAbilities.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

// The fixture's own world serves the single-scene tests. Tests that loop over cases build a fresh
// KindsWorld per case, so health, stats and live abilities from one case can't leak into the next.
class MeleeAbilities : public ::testing::Test {
 protected:
  KindsWorld w;
  // Reads the current stat, not the base one, so a slow or a boost shows up as a ratio to a value
  // read earlier in the same test.
  float haste(Character* c) { return c->character_stats().getCurrent_stat(StatName::haste); }
};

// Skeleton --------------------------------------------------------------------------------------------

TEST_F(MeleeAbilities, GashHitsEachPlayerSideCharacterOnceAndItsDebuffScalesOnlyLaterPhysicalHits) {
  auto* skeleton = w.monster<DeliriousSkeleton>({0, 0, 3});
  TestCharacter* left = w.villager({2, 0, 3});
  TestCharacter* right = w.villager({-2, 0, 3});
  TestCharacter* far = w.villager({0, 0, 10});
  w.run(2);
  auto* gash = w.spawnAs<Gash>(skeleton, "Gash", w.knight);
  ASSERT_NE(gash, nullptr);
  const float d = KindsWorld::defaultOf("Gash", "_dmgDealt_pcnt");
  // The catalogue holds the extra as a percentage on top of 100: a value of 25 would give a factor
  // of 1.25.
  const float scale = (KindsWorld::defaultOf("Gash", "_scaleDmgTaken_pcnt") + 100) / 100;
  w.run(10);
  EXPECT_NEAR(w.health(w.knight), 100 - d, 1e-3);  // not scaled by its own record
  // ASSERT rather than EXPECT, because the lines below index hits[0] and must not run on an empty
  // list. A size of exactly 1 also proves that ten frames of Gash don't hit twice.
  ASSERT_EQ(left->hits.size(), 1u);
  ASSERT_EQ(right->hits.size(), 1u);
  EXPECT_NEAR(left->hits[0], -d, 1e-3);
  EXPECT_NEAR(right->hits[0], -d, 1e-3);
  EXPECT_TRUE(far->hits.empty());
  EXPECT_NEAR(w.health(skeleton), 200, 1e-3);  // monsters are not on its mask

  w.changeHealth(left, -10);  // a later physical hit within the duration
  w.run(2);
  EXPECT_NEAR(left->hits.back(), -10 * scale, 1e-3);
  // The half second is a margin past the debuff's duration. The same -10 must then arrive
  // unscaled, which shows the record has run out and isn't merely used up by one hit.
  w.runSeconds(KindsWorld::defaultOf("Gash", "_scaleDmgTaken_dur") + 0.5f);
  w.changeHealth(left, -10);
  w.run(2);
  EXPECT_NEAR(left->hits.back(), -10, 1e-3);
}

TEST_F(MeleeAbilities, AGashThatCatchesNobodyEndsAtOnce) {
  auto* skeleton = w.monster<DeliriousSkeleton>({0, 0, 20});
  w.run(2);
  // Held by handle because the ability is expected to destroy itself. The handle then yields null,
  // where a raw pointer would dangle.
  engine::Handle<CharacterAbility> gash = w.spawn(skeleton, "Gash", w.knight);
  ASSERT_TRUE(gash.get());
  w.run(4);
  EXPECT_FALSE(gash.get());
  EXPECT_NEAR(w.health(w.knight), 100, 1e-3);
}

// Both cases measure the knight's health twice, at about 2.5 s and 5.5 s. The second reading shows
// that the cut doesn't strike again during the rest of its life.
TEST_F(MeleeAbilities, RecklessCutHitsATargetInReachOnceAndMissesOneOutOfReach) {
  struct Case {
    float skeletonZ;
    bool hits;
  };
  for (const Case c : {Case{1.5f, true}, Case{4.5f, false}}) {
    KindsWorld k;
    auto* skeleton = k.monster<DeliriousSkeleton>({0, 0, c.skeletonZ});
    k.run(2);
    engine::Handle<CharacterAbility> cut = k.spawn(skeleton, "RecklessCut", k.knight);
    const float dmg = KindsWorld::defaultOf("RecklessCut", "_dmg");
    k.runSeconds(2.5f);
    EXPECT_NEAR(k.health(k.knight), c.hits ? 100 - dmg : 100, 1e-3) << c.skeletonZ;
    EXPECT_TRUE(cut.get()) << "lives 3 s at least";
    // 2.5 s plus 3.0 s makes 5.5 s, half a second past the longest life the cut may have.
    k.runSeconds(3.0f);
    EXPECT_FALSE(cut.get()) << "gone by 5 s";
    EXPECT_NEAR(k.health(k.knight), c.hits ? 100 - dmg : 100, 1e-3);
  }
}

TEST_F(MeleeAbilities, TheSwooshTrailKeepsTheCutAliveUntilAnEventDestroysIt) {
  // Without a receiver no event arrives: the cut ends on its 5 s rule whatever the trail does.
  auto* skeleton = w.monster<DeliriousSkeleton>({0, 0, 1.5f});
  w.run(2);
  auto* cut = w.spawnAs<RecklessCut>(skeleton, "RecklessCut", w.knight);
  ASSERT_NE(cut, nullptr);
  // Taken while the cut is alive, since only the handle may be asked once the run below has
  // destroyed it.
  engine::Handle<CharacterAbility> h(cut);
  Guaranteed_AnimEvent other;
  other._stringParam = "fade in trail";
  cut->OnAnimCallback(other, "Gash");  // another class's event: ignored
  EXPECT_FALSE(cut->swoosh().hasTrail());
  // Runs a little past the 5 s limit, so the end doesn't hang on the exact frame.
  w.runSeconds(5.3f);
  EXPECT_FALSE(h.get());
}

// Spear orc -----------------------------------------------------------------------------------------

TEST_F(MeleeAbilities, LuckyJabDealsItsIntendedShareOnALuckyDrawAndNothingOutOfReach) {
  // Damage and chance are kept as the catalogue gives them, while the lucky share is turned into a
  // fraction. With a damage of 10 and a share of 150, a lucky jab would cost 15 and a plain one
  // 10.
  const float dmg = KindsWorld::defaultOf("LuckyJab", "_damagePcnt");
  const float lucky = KindsWorld::defaultOf("LuckyJab", "_pcntIntendedDmg") / 100;
  const float chance = KindsWorld::defaultOf("LuckyJab", "_pcntChance");
  struct Case {
    float orcZ;
    float chanceExtra;
    float expectedLoss;
  };
  // chanceExtra is added to the catalogue's chance, which takes the randomness out of the test.
  // With a chance of 30, an extra of 70 gives 100% and an extra of -30 gives 0%. The third row
  // keeps the certain luck and changes only the distance, so its zero loss can come from reach
  // alone.
  const Case cases[] = {
      {2.0f, 100 - chance, dmg * lucky},  // 100%: always lucky
      {2.0f, -chance, dmg},               // 0%: only a draw of exactly 0 would be
      {5.0f, 100 - chance, 0},            // out of reach: nothing
  };
  for (const Case& c : cases) {
    KindsWorld k;
    auto* orc = k.monster<SpearmanOrcIntruder>({0, 0, c.orcZ});
    // Has to be in place before the jab is spawned, because the expected loss depends on the
    // adjusted chance.
    KindsWorld::params(orc)->extras["_pcntChance"] = c.chanceExtra;
    k.run(2);
    engine::Handle<CharacterAbility> jab = k.spawn(orc, "LuckyJab", k.knight);
    k.run(5);
    EXPECT_NEAR(100 - k.health(k.knight), c.expectedLoss, 1e-3) << c.orcZ << " " << c.chanceExtra;
    k.runSeconds(2.5f);
    EXPECT_FALSE(jab.get());
  }
}

TEST_F(MeleeAbilities, DetainingPokeSlowsTheKnightWithinFiveMetresAndWoundsAVillagerTarget) {
  const float reduce = KindsWorld::defaultOf("DetainingPoke", "_hastePcntReduce");
  struct Case {
    float orcZ;
    bool knightSlowed;
  };
  for (const Case c : {Case{4.0f, true}, Case{6.0f, false}}) {
    KindsWorld k;
    auto* orc = k.monster<SpearmanOrcIntruder>({0, 0, c.orcZ});
    TestCharacter* villager = k.villager({0, 0, c.orcZ + 1.5f});
    k.run(2);
    // The reference is read after two frames and before the poke, so the check compares against
    // the knight's unslowed haste.
    const float before = haste(k.knight);
    k.spawn(orc, "DetainingPoke", villager);
    k.run(3);
    ASSERT_EQ(villager->hits.size(), 1u) << c.orcZ;
    EXPECT_NEAR(villager->hits[0], -20, 1e-3);
    // The slow is one factor on the earlier haste: a reduction of 40 would leave 0.6 of it. The
    // knight's health is checked as well, since being slowed must not cost him any.
    EXPECT_NEAR(haste(k.knight), c.knightSlowed ? before * (1 - reduce / 100) : before, 1e-4) << c.orcZ;
    EXPECT_NEAR(k.health(k.knight), 100, 1e-3);
  }
}

// With a penalty of 4 s the first poke would end at 4 s. The second comes at 3 s and lasts until 7
// s. The check at 5 s therefore sees only the second slow, and the one at 8 s sees none.
TEST_F(MeleeAbilities, ASecondPokeReplacesTheFirstSlowAndRestartsItsDuration) {
  const float reduce = KindsWorld::defaultOf("DetainingPoke", "_hastePcntReduce");
  const float penalty = KindsWorld::defaultOf("DetainingPoke", "_penaltySec");
  auto* orc = w.monster<SpearmanOrcIntruder>({0, 0, 2});
  w.run(2);
  const float before = haste(w.knight);
  w.spawn(orc, "DetainingPoke", w.knight);
  w.runSeconds(penalty * 0.75f);
  w.spawn(orc, "DetainingPoke", w.knight);
  w.runSeconds(penalty * 0.5f);  // past the first poke's end, within the second's
  // With a reduction of 40 a single slow leaves 0.6 of the haste, while two stacked ones would
  // leave 0.36, so the value tells replacing from stacking.
  EXPECT_NEAR(haste(w.knight), before * (1 - reduce / 100), 1e-4) << "one factor, not two";
  EXPECT_NEAR(w.health(w.knight), 100, 1e-3) << "the knight is never wounded by it";
  w.runSeconds(penalty * 0.75f);
  EXPECT_NEAR(haste(w.knight), before, 1e-4);
}

TEST_F(MeleeAbilities, AReductionOfAHundredOrMoreStopsTheKnightsHasteAtZero) {
  auto* orc = w.monster<SpearmanOrcIntruder>({0, 0, 2});
  // The extra goes on top of the catalogue's reduction. At a total of 150 the plain formula would
  // give 1 - 1.5 = -0.5, so the factor has to be held at zero to keep haste from turning negative.
  KindsWorld::params(orc)->extras["_hastePcntReduce"] = 150;
  w.run(2);
  auto* poke = w.spawnAs<DetainingPoke>(orc, "DetainingPoke", w.knight);
  ASSERT_NE(poke, nullptr);
  EXPECT_FLOAT_EQ(poke->hastePcntChange(), 0.0f);
  w.run(3);
  EXPECT_NEAR(haste(w.knight), 0, 1e-5);
}

// With a duration of 5 s the boosts start at 0 s and 3 s. The check at 6 s lies past the first
// one's end and inside the second's, and the check at 9 s lies past both.
TEST_F(MeleeAbilities, AutosuggestionBoostsTheOrcsHasteAndASecondOneRestartsTheBoost) {
  const float boost = KindsWorld::defaultOf("Autosuggestion", "_hasteBoost");
  const float dur = KindsWorld::defaultOf("Autosuggestion", "_hasteBoostDuration");
  auto* orc = w.monster<SpearmanOrcIntruder>({0, 0, 5});
  w.run(2);
  const float before = haste(orc);
  engine::Handle<CharacterAbility> first = w.spawn(orc, "Autosuggestion", w.knight);
  w.run(2);
  // The boost is a percentage of the haste before it: 50 would give a factor of 1.5. The same
  // value must hold after the second use, so a repeat renews the time and not the strength.
  EXPECT_NEAR(haste(orc), before * (1 + boost / 100), 1e-4);
  w.runSeconds(dur * 0.6f);
  w.spawn(orc, "Autosuggestion", w.knight);
  w.runSeconds(dur * 0.6f);  // past the first one's end
  EXPECT_FALSE(first.get());
  EXPECT_NEAR(haste(orc), before * (1 + boost / 100), 1e-4) << "one boost, restarted";
  w.runSeconds(dur * 0.6f);
  EXPECT_NEAR(haste(orc), before, 1e-4);
}

// Toad ------------------------------------------------------------------------------------------------

TEST_F(MeleeAbilities, LashOutHitsAChestWithinReachOfTheMouthAndNothingJustBeyond) {
  const float dmg = KindsWorld::defaultOf("LashOut", "_dmg");
  const float range = KindsWorld::defaultOf("LashOut", "_range");
  // The toad's mouth (its pivot) is 1.2 m up, level with the knight's chest: the reach is along z.
  struct Case {
    float gap;
    float loss;
  };
  // The two gaps straddle the catalogue's range by 0.3 below and 0.2 above, so the test follows
  // the row if its range is retuned.
  for (const Case c : {Case{range - 0.3f, dmg}, Case{range + 0.2f, 0}}) {
    KindsWorld k;
    auto* toad = k.monster<ToadMonster_Char>({0, 0, c.gap});
    k.run(2);
    engine::Handle<CharacterAbility> lash = k.spawn(toad, "LashOut", k.knight);
    k.run(4);
    EXPECT_NEAR(100 - k.health(k.knight), c.loss, 1e-3) << c.gap;
    // Only the miss is checked for ending within these four frames. The test makes no claim on how
    // long a lash that hits stays alive.
    if (c.loss == 0) {
      EXPECT_FALSE(lash.get());
    }
  }
}

TEST_F(MeleeAbilities, DeterringGrowlStingsPlayerSideCharactersAndStrengthensOtherToadsOnly) {
  const float sting = KindsWorld::defaultOf("DeterringGrowl", "_dealtDmg");
  const float more = KindsWorld::defaultOf("DeterringGrowl", "_dmgIncrease_pcnt");
  auto* toad = w.monster<ToadMonster_Char>({0, 0, 2});
  auto* partner = w.monster<ToadMonster_Char>({1.5f, 0, 2});
  auto* otherKind = w.monster<DeliriousSkeleton>({-1.5f, 0, 2});
  auto* farToad = w.monster<ToadMonster_Char>({0, 0, 12});
  TestCharacter* villager = w.villager({1, 0, 1});
  w.run(2);
  // The growl is spawned with the toad as its own target. Its effect goes by range and kind, so
  // the target doesn't limit who is reached.
  w.spawn(toad, "DeterringGrowl", toad);
  w.run(3);
  EXPECT_NEAR(100 - w.health(w.knight), sting, 1e-3);
  ASSERT_EQ(villager->hits.size(), 1u);
  EXPECT_NEAR(villager->hits[0], -sting, 1e-3);
  // Collects the records that change the physical health changes a character deals, not those it
  // takes, so an empty list means the character's own attacks are not strengthened.
  auto records = [](Character* c) {
    return c->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Dealt, AbilityGist::Physical,
                                                  StatName::health);
  };
  ASSERT_EQ(records(partner).size(), 1u);
  // Damage is a negative health change, so the strengthening sits in the coefficient for negative
  // changes: an increase of 20 gives 1.2.
  EXPECT_NEAR(records(partner)[0]->coeff_forNegativeChanges, 1 + more / 100, 1e-5);
  EXPECT_TRUE(records(toad).empty()) << "a toad never strengthens itself";
  EXPECT_TRUE(records(otherKind).empty());
  EXPECT_TRUE(records(farToad).empty());

  // A second toad's growl stacks on the partner as a record of its own.
  auto* third = w.monster<ToadMonster_Char>({2.5f, 0, 2});
  // Lets the new toad settle for two frames before it growls. It wasn't there for the first growl,
  // so the partner's count can only rise through its own.
  w.run(2);
  w.spawn(third, "DeterringGrowl", third);
  w.run(2);
  EXPECT_EQ(records(partner).size(), 2u);
  // Counted from after the second growl. The first record is older, so one wait outlasts both.
  w.runSeconds(KindsWorld::defaultOf("DeterringGrowl", "_dmgIncrease_dur") + 0.5f);
  EXPECT_TRUE(records(partner).empty()) << "the records expire by their own time";
}

// A growl shows a glow above every character in its range, held to the fight zone's budget: past
// its cap the oldest glows go first. They are looks only: the strengthening is the same.
TEST_F(MeleeAbilities, AGrowlsGlowsAreHeldToTheFightZonesBudget) {
  EXPECT_GE(w.zone->crowdEffects().cap(), FightZone::kCrowdEffectsFloor) << "the zone's room sets the cap";
  // Finds the glows by object name among all particle systems of the given world, so other effects
  // in the scene don't count.
  auto glows = [](KindsWorld& k) {
    std::vector<engine::GameObject*> out;
    for (engine::ParticleSystem* ps : k.world.findAll<engine::ParticleSystem>())
      if (ps->gameObject().name() == "Empower Glow") out.push_back(&ps->gameObject());
    return out;
  };
  // A cap of 0 sets no limit, so all six glows show, as they do at the floor. A cap of 4 drops the
  // two oldest, and a cap of 1 leaves only the newest.
  struct Case {
    size_t cap;
    size_t glowsSeen;
  };
  // The growl reaches the knight, the villager and four monsters (itself among them): six glows.
  for (const Case c : {Case{0, 6}, Case{FightZone::kCrowdEffectsFloor, 6}, Case{4, 4}, Case{1, 1}}) {
    KindsWorld k;
    // Set before the growl, because the budget is applied as its glows are shown.
    k.zone->crowdEffects().setCap(c.cap);
    auto* toad = k.monster<ToadMonster_Char>({0, 0, 2});
    auto* partner = k.monster<ToadMonster_Char>({1.5f, 0, 2});
    k.monster<DeliriousSkeleton>({-1.5f, 0, 2});
    k.monster<DeliriousSkeleton>({0, 0, 3.5f});
    k.villager({1, 0, 1});
    k.run(2);
    k.spawn(toad, "DeterringGrowl", toad);
    k.run(3);
    const std::vector<engine::GameObject*> seen = glows(k);
    EXPECT_EQ(seen.size(), c.glowsSeen) << "cap " << c.cap;
    for (engine::GameObject* glow : seen) {
      // The ones kept are the last shown: the monsters' (shown after the knight's and the villager's).
      engine::Transform* helm = glow->transform().parent();
      ASSERT_TRUE(helm && helm->parent());
      // With the larger caps the knight's and the villager's glows are still there, so only these
      // two caps leave nothing but monsters.
      if (c.cap == 4 || c.cap == 1) {
        EXPECT_EQ(helm->parent()->gameObject().name(), "monster") << "cap " << c.cap;
      }
    }
    // The partner gets its single record under every cap, even when the glow above it was dropped.
    EXPECT_EQ(partner
                  ->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Dealt, AbilityGist::Physical,
                                                        StatName::health)
                  .size(),
              1u)
        << "cap " << c.cap;
    k.runSeconds(4.0f);
    EXPECT_TRUE(glows(k).empty()) << "each glow goes by its own time";
  }
}

// Stump -----------------------------------------------------------------------------------------------

TEST_F(MeleeAbilities, BranchScratchChecksReachWhenItLandsAndLivesItsRulesTime) {
  const float dmg = KindsWorld::defaultOf("BranchScratch", "_dealtDmg");
  struct Case {
    bool stepsAway;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    KindsWorld k;
    auto* stump = k.monster<EmbiterredStump>({0, 0, 2});
    k.run(2);
    engine::Handle<CharacterAbility> scratch = k.spawn(stump, "BranchScratch", k.knight);
    // The step back comes after the spawn but before any frame runs. The knight is in reach when
    // the scratch starts and 8 away when it lands, so a loss of zero proves that reach is judged
    // at the landing.
    if (c.stepsAway) k.knight->transform().setPosition({0, 0, -6});
    k.run(3);
    EXPECT_NEAR(100 - k.health(k.knight), c.stepsAway ? 0 : dmg, 1e-3);
    // Together with the three frames this is just over 4.5 s, short of the 5 s life. The 0.8 s
    // below then carries it past.
    k.runSeconds(4.5f);
    EXPECT_TRUE(scratch.get()) << "lives until 5 s after birth";
    k.runSeconds(0.8f);
    EXPECT_FALSE(scratch.get());
  }
}

TEST_F(MeleeAbilities, ABranchScratchWhoseTargetDiesEndsNoEarlierThanTwoAndAHalfSeconds) {
  auto* stump = w.monster<EmbiterredStump>({0, 0, 2});
  TestCharacter* villager = w.villager({0, 0, 3});
  w.run(2);
  engine::Handle<CharacterAbility> scratch = w.spawn(stump, "BranchScratch", villager);
  w.run(2);
  // Tells the listeners that the villager is dying while the scratch is still running. From here
  // it may end before its usual 5 s, though not before 2.5 s.
  villager->notify_will_die(false);
  // Just over 2 s after the spawn the scratch must still be there. One more second brings it to
  // about 3 s, past the 2.5 s minimum and well short of the usual 5 s.
  w.runSeconds(2.0f);
  EXPECT_TRUE(scratch.get());
  w.runSeconds(1.0f);
  EXPECT_FALSE(scratch.get());
}

}  // namespace
}  // namespace hw::test

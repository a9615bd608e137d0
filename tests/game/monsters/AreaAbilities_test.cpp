// The monster abilities that no kind names, spawned from their catalogue rows with their templates'
// numbers: the despair zone and aura, the magic bog and the incineration.
#include <gtest/gtest.h>

#include <cmath>

#include "game/combat/StatsExtras.h"
#include "game/foundation/Core.h"
#include "engine/content/object_tree.h"
#include "game/monsters/abilities/DespairAbilities.h"
#include "game/monsters/abilities/InertAbilities.h"
#include "game/monsters/abilities/OilAndFire.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

// Shared ground for the tests: a world whose knight stands at the origin with 100 health, and a
// caster six metres away along z. The helpers read speeds, health and the change and coefficient
// lists, so that a test can check both what an ability does and that nothing of it is left on a
// character after its end.
class AreaAbilities : public ::testing::Test {
 protected:
  KindsWorld w;
  Character* caster = nullptr;

  AreaAbilities() {
    caster = w.monster<SurlyEnchanter>({0, 0, 6});
    w.run(2);
  }
  // The speed as it stands now, with temporary changes counted in, which is why tests read it
  // before an ability acts and compare again afterwards.
  static float speed(Character* c) { return c->character_stats().getCurrent_stat(StatName::movement_speed); }
  // Adds up the temporary changes on current and on maximum stats. A character with no extras
  // record counts as 0, so a zero check holds whether the record was emptied or never made.
  static size_t tempChanges(Character* c) {
    const StatsExtras* x = c->character_stats().statsExtras();
    return x ? x->curr_tempChanges().size() + x->max_tempChanges().size() : 0;
  }
  // Places the character directly and hands the new position to physics at once, so that the next
  // frame's range checks do not work from the old spot.
  void moveTo(Character* c, glm::vec3 p) {
    c->transform().setPosition(p);
    w.physics.syncTransforms();
  }
  /// The health `target` loses to one hit of `dmg` of that kind from the caster, through the usual
  /// adjustment (or handed on unchanged).
  float hitLoss(Character* target, float dmg, AbilityGist gist, bool usualAdjust = true) {
    auto* strike = w.ability<TestStrike>(caster, dmg);
    // Kind and adjustment are set before the strike's first frame and before it is glued, so the
    // hit is reckoned with them.
    strike->cdata()._gist = gist;
    strike->adjust = usualAdjust;
    w.run(1);
    // Read just before the hit. Whatever else changes the target's health in the next five frames
    // is counted too, so callers choose moments when nothing else hits.
    const float before = w.health(target);
    target->GlueAbility(*strike, 1e8f, 1);
    w.run(2);
    // The strike is removed before returning, so repeated calls do not pile up. One call takes six
    // frames in all.
    strike->KillAbility(0);
    w.run(3);
    // Positive for damage and negative for healing: a dmg of -5 gives 5, a dmg of 5 gives -5.
    return before - w.health(target);
  }
  // Sums the three lists of damage coefficients. One bog puts one entry in each list, so a
  // character caught by a single bog counts 3.
  static size_t coefficients(Character* c) {
    const auto& t = c->taken_statChange_Enhancements();
    return t.physicalAbils_coeffs().size() + t.magicAbils_coeffs().size() + t.grimAbils_coeffs().size();
  }
  /// An oil mark glued onto `c` as the bog glues it.
  OilSoak* soak(Character* c) {
    const engine::content::Template* t = engine::content::Template::find("Oil Soak");
    EXPECT_NE(t, nullptr);
    OilSoak* s = t ? t->instantiate(w.world)->getComponentInChildren<OilSoak>(true) : nullptr;
    if (s) c->GlueAbility(*s, 0.0f, 999999);
    return s;
  }
};

// Despair Zone -------------------------------------------------------------------------------------------

TEST_F(AreaAbilities, ADespairZoneLiesUnderItsTargetAndHitsAndHealsWhoWalksInAndOut) {
  TestCharacter* v = w.villager({9, 0, 0});
  w.run(2);
  // The villager at x = 9 is outside the zone while the knight at the origin is its target, so the
  // two show the difference between starting inside and walking in.
  auto* zone = w.spawnAs<DespairZone>(caster, "DespairZone", w.knight);
  ASSERT_NE(zone, nullptr);
  EXPECT_NEAR(glm::distance(zone->zoneCenter(), w.knight->transform().position()), 0.0f, 1e-4f)
      << "on the ground below the target, not at the aimed spot";
  w.run(3);
  EXPECT_NEAR(w.health(w.knight), 100 - 35, 1e-3) << "the knight stands in it from the start";
  EXPECT_NEAR(w.health(v), 100, 1e-3);
  const float before = speed(v);
  moveTo(v, {2, 0, 0});
  w.run(3);
  EXPECT_NEAR(w.health(v), 100 - 35, 1e-3);
  // slowDownPercent is added to the speed as a plain amount, not applied as a share of it. The
  // tests below find the speed higher inside the zone, so the amount is positive here.
  EXPECT_NEAR(speed(v), before + zone->slowDownPercent, 1e-4);
  w.run(30);
  EXPECT_NEAR(w.health(v), 100 - 35, 1e-3) << "one blow for one entry";
  moveTo(v, {9, 0, 0});
  w.run(3);
  // 65 + 35 = 100: leaving gives back exactly what entering took.
  EXPECT_NEAR(w.health(v), 100, 1e-3) << "the blow comes back as a heal";
  EXPECT_FLOAT_EQ(speed(v), before);
  moveTo(v, {2, 0, 0});
  w.run(3);
  EXPECT_NEAR(w.health(v), 100 - 35, 1e-3) << "re-entry hits again";
}

TEST_F(AreaAbilities, AtTheZonesEndWhoIsInsideKeepsTheBlowButLosesTheSpeedChangeAndNothingStaysAfterIt) {
  const float before = speed(w.knight);
  // Held by handle because the ability destroys itself during the test; the handle then gives null
  // where a raw pointer would dangle.
  engine::Handle<CharacterAbility> zone = w.spawn(caster, "DespairZone", w.knight);
  w.run(3);
  ASSERT_GT(speed(w.knight), before);
  // Long enough for the zone's time to run out, but short of the effect's end, so the state
  // between the two can be checked. The further 2.2 s below cover the rest.
  w.runSeconds(10.2f);
  EXPECT_FLOAT_EQ(speed(w.knight), before) << "the speed change leaves at the end of the zone's time";
  EXPECT_NEAR(w.health(w.knight), 100 - 35, 1e-3);
  EXPECT_TRUE(zone.get()) << "the ability waits for its effect";
  w.runSeconds(2.2f);
  EXPECT_FALSE(zone.get());
  EXPECT_EQ(tempChanges(w.knight), 0u);
  EXPECT_EQ(w.knight->gluedAbilities().gluedCount(), 0);
}

TEST_F(AreaAbilities, AZoneDestroyedEarlyTakesItsSpeedChangeAwayFromEverybody) {
  TestCharacter* v = w.villager({1, 0, 0});
  w.run(2);
  const float knightBefore = speed(w.knight), villagerBefore = speed(v);
  auto* zone = w.spawnAs<DespairZone>(caster, "DespairZone", w.knight);
  ASSERT_NE(zone, nullptr);
  engine::Handle<CharacterAbility> h(zone);
  // Both handles are taken while the zone is alive, since the zone pointer must not be used once
  // the kill has run its course.
  engine::Handle<engine::GameObject> fx(zone->zoneInstance());
  w.run(3);
  ASSERT_GT(speed(v), villagerBefore);
  zone->KillAbility(0);
  w.run(3);
  EXPECT_FALSE(h.get());
  EXPECT_FALSE(fx.get()) << "the zone effect goes with it";
  EXPECT_FLOAT_EQ(speed(w.knight), knightBefore);
  EXPECT_FLOAT_EQ(speed(v), villagerBefore);
  EXPECT_EQ(tempChanges(v), 0u);
}

TEST_F(AreaAbilities, ARestartDuringAZoneRestoresTheKnightsSpeedExactly) {
  const float before = speed(w.knight);
  engine::Handle<CharacterAbility> zone = w.spawn(caster, "DespairZone", w.knight);
  w.run(3);
  ASSERT_GT(speed(w.knight), before);
  // The knight's restore runs before the zone's end: the end must not take the change away twice.
  Core::Restart_CurrentScenes();
  w.run(3);
  EXPECT_FALSE(zone.get());
  EXPECT_FLOAT_EQ(speed(w.knight), before);
  EXPECT_EQ(tempChanges(w.knight), 0u);
}

// Despair Aura -------------------------------------------------------------------------------------------

TEST_F(AreaAbilities, TheAuraGrowsUnderItsTargetAndHitsEachCharacterOnceForItsLife) {
  TestCharacter* near = w.villager({1.2f, 0, 0});
  TestCharacter* edge = w.villager({5.0f, 0, 0});  // reached at about 4.6 m: radius 1 + 2 m/s x 1.8 s
  TestCharacter* far = w.villager({9.0f, 0, 0});   // beyond 1 + 2 x 3 + 0.4
  w.run(2);
  auto* aura = w.spawnAs<DespairAura>(caster, "DespairAura", w.knight);
  ASSERT_NE(aura, nullptr);
  engine::Handle<CharacterAbility> h(aura);
  EXPECT_NEAR(glm::distance(aura->center(), glm::vec3(0)), 0.0f, 1e-4f);
  w.run(3);
  EXPECT_NEAR(w.health(w.knight), 90, 1e-3);
  // After three frames the radius is about 1 + 2 x 0.05 = 1.1 m. With the 0.4 m of the character's
  // own width that reaches 1.2 m but not 5 m.
  EXPECT_NEAR(w.health(near), 90, 1e-3);
  EXPECT_NEAR(w.health(edge), 100, 1e-3);
  w.runSeconds(3.2f);
  EXPECT_FALSE(h.get());
  EXPECT_NEAR(w.health(w.knight), 90, 1e-3) << "once, however long it stands inside";
  EXPECT_NEAR(w.health(near), 90, 1e-3);
  EXPECT_NEAR(w.health(edge), 90, 1e-3);
  EXPECT_NEAR(w.health(far), 100, 1e-3);
}

TEST_F(AreaAbilities, AnAuraWithoutATargetEndsAtOnceAndHitsNobody) {
  engine::Handle<CharacterAbility> aura = w.spawn(caster, "DespairAura", nullptr);
  ASSERT_TRUE(aura.get());
  // The ability still exists right after the spawn but is already inactive; the frames that follow
  // remove it.
  EXPECT_FALSE(aura->isActive());
  w.run(3);
  EXPECT_FALSE(aura.get());
  EXPECT_NEAR(w.health(w.knight), 100, 1e-3);
}

// Magic Bog ---------------------------------------------------------------------------------------------

/// A bog spawned at `at` (its aimed spot).
MagicBog* bogAt(KindsWorld& w, Character* caster, glm::vec3 at) {
  const AbilityInfo* info = AbilityManager::instance()->getAbilInfo_from_className("MagicBog");
  EXPECT_NE(info, nullptr);
  if (!info) return nullptr;
  w.physics.syncTransforms();
  // The arguments are built by hand because a bog lies at its aimed spot, which must be set before
  // the instantiation.
  Abil_std_InstantiationArgs args(caster, info, &caster->gameObject(), nullptr);
  args._ability_aimedSpot = at;
  return dynamic_cast<MagicBog*>(caster->gameObject().getComponent<AbilityInstantiator>()->InstantiateAbil(args));
}

TEST_F(AreaAbilities, ABogCatchesWhoStandsOnItWhenItOpensAndDoublesTheDamageItTakesThroughTheUsualAdjustment) {
  TestCharacter* v = w.villager({2, 0, 0});
  w.run(2);
  const float speedBefore = speed(v);
  auto* bog = bogAt(w, caster, {0, 0, 0});
  ASSERT_NE(bog, nullptr);
  engine::Handle<CharacterAbility> h(bog);
  w.run(3);
  EXPECT_NEAR(w.health(v), 60, 1e-3) << "one blow of 40 as it opens";
  EXPECT_NEAR(w.health(w.knight), 60, 1e-3);
  EXPECT_FLOAT_EQ(speed(v), 0.0f) << "-50 on a speed of 1 stops at 0: it stands still";
  EXPECT_EQ(bog->liveOilSoaks(), 2u);
  // Every kind of ability, through the usual adjustment: twice over; healing and unadjusted
  // changes are not touched.
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Physical), 10, 1e-3);
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Magical), 10, 1e-3);
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Grim), 10, 1e-3);
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Physical, false), 5, 1e-3);
  EXPECT_NEAR(hitLoss(v, 5, AbilityGist::Magical), -5, 1e-3);
  // The five hits above took 30 frames, about half a second, so this wait ends some 8.7 s after
  // the opening: past the soaks, but with the bog still there.
  w.runSeconds(8.2f);
  EXPECT_EQ(bog->liveOilSoaks(), 0u) << "the soaks end 8 s after the opening";
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Magical), 10, 1e-3) << "the coefficients stay with the bog";
  w.runSeconds(4.5f);
  EXPECT_FALSE(h.get());
  EXPECT_FLOAT_EQ(speed(v), speedBefore) << "restored exactly";
  EXPECT_EQ(coefficients(v), 0u);
  EXPECT_EQ(tempChanges(v), 0u);
  EXPECT_EQ(w.world.findAll<OilSoak>(true).size(), 0u);
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Magical), 5, 1e-3);
}

TEST_F(AreaAbilities, WhoStepsOnTheBogLaterIsOnlySlowedAndGetsItsSpeedBackOnSteppingOff) {
  TestCharacter* v = w.villager({9, 0, 0});
  w.run(2);
  const float before = speed(v);
  engine::Handle<CharacterAbility> h(bogAt(w, caster, {0, 0, 0}));
  w.run(3);
  // Three metres from the centre is on the bog and nine is off it. The move comes after the
  // opening blow, so only the slow can apply.
  moveTo(v, {3, 0, 0});
  w.run(2);
  EXPECT_FLOAT_EQ(speed(v), 0.0f);
  EXPECT_NEAR(w.health(v), 100, 1e-3) << "no blow after the opening";
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Physical), 5, 1e-3) << "no coefficient either";
  moveTo(v, {9, 0, 0});
  w.run(2);
  EXPECT_FLOAT_EQ(speed(v), before);
  EXPECT_EQ(tempChanges(v), 0u);
}

TEST_F(AreaAbilities, AKnightAlreadyStandingStillStaysSoAndGetsExactlyWhatHeHadBack) {
  // An empty local type serves as the identity of another source of changes, so its change can be
  // added and removed apart from the bog's.
  struct Other {};
  const StatRequestor other = StatRequestor::ofType<Other>();
  // Brings the speed from 1 to 0 before the bog opens, leaving the bog nothing to take away.
  w.knight->character_stats().Add_a_tempChange(other, StatName::movement_speed, -1.0f, -1.0f);
  ASSERT_FLOAT_EQ(speed(w.knight), 0.0f);
  auto* bog = bogAt(w, caster, {0, 0, 0});
  engine::Handle<CharacterAbility> h(bog);
  w.run(3);
  EXPECT_FLOAT_EQ(speed(w.knight), 0.0f);
  bog->KillAbility(0);
  w.run(3);
  EXPECT_FLOAT_EQ(speed(w.knight), 0.0f) << "the bog removes only what it applied (nothing)";
  w.knight->character_stats().Rmv_a_tempChange(other, StatName::movement_speed);
  EXPECT_FLOAT_EQ(speed(w.knight), 1.0f);
}

TEST_F(AreaAbilities, TwoBogsOnOneCharacterTripleTheDamageWhileBothExist) {
  // The extra health matters: two opening blows of 40 and hits of 15 and 10 make 105, more than
  // the usual 100. At x = 1 the villager lies on both bogs.
  TestCharacter* v = w.villager({1, 0, 0}, 1000);
  w.run(2);
  engine::Handle<CharacterAbility> a(bogAt(w, caster, {0, 0, 0}));
  engine::Handle<CharacterAbility> b(bogAt(w, caster, {2, 0, 0}));
  w.run(3);
  // Coefficients add up and do not multiply: 5 x (1 + 1 + 1) = 15, not 5 x 2 x 2 = 20.
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Magical), 15, 1e-3);
  dynamic_cast<MagicBog*>(b.get())->KillAbility(0);
  w.run(3);
  EXPECT_TRUE(a.get());
  EXPECT_EQ(coefficients(v), 3u);
  EXPECT_NEAR(hitLoss(v, -5, AbilityGist::Magical), 10, 1e-3) << "each bog removes its own coefficients";
}

TEST_F(AreaAbilities, ARestartDuringABogLeavesNoSlowCoefficientOrSoakOnTheKnight) {
  const float before = speed(w.knight);
  engine::Handle<CharacterAbility> h(bogAt(w, caster, {0, 0, 0}));
  w.run(3);
  ASSERT_EQ(coefficients(w.knight), 3u);
  Core::Restart_CurrentScenes();
  w.run(4);
  EXPECT_FALSE(h.get());
  EXPECT_FLOAT_EQ(speed(w.knight), before);
  EXPECT_EQ(coefficients(w.knight), 0u);
  EXPECT_EQ(tempChanges(w.knight), 0u);
  EXPECT_EQ(w.world.findAll<OilSoak>(true).size(), 0u);
}

// Incinerate -------------------------------------------------------------------------------------------

TEST_F(AreaAbilities, IncinerationBurnsOnlyTheOilSoakedUntilItIsFourSecondsOld) {
  TestCharacter* soaked = w.villager({1, 0, 6}, 1000);
  // Dry and soaked stand equally far from the caster, so only the oil can explain a difference.
  TestCharacter* dry = w.villager({-1, 0, 6});
  w.run(2);
  soak(soaked);
  w.run(2);
  auto* fire = w.spawnAs<Incinerate>(caster, "Incinerate", nullptr);
  ASSERT_NE(fire, nullptr);
  engine::Handle<CharacterAbility> h(fire);
  w.run(2);
  EXPECT_TRUE(fire->isBurning(soaked));
  EXPECT_FALSE(fire->isBurning(dry));
  w.runSeconds(4.5f);
  EXPECT_FALSE(h.get());
  const float lost = 1000 - w.health(soaked);
  // The remainder is 0 only for whole multiples of 10, the size of one burn hit: 130 passes, 125
  // does not.
  EXPECT_NEAR(std::remainder(lost, 10.0f), 0.0f, 1e-3) << lost;
  // Four seconds at one hit per 0.3 s give about 13 hits; the bounds allow 11 to 14, leaving room
  // for where the frames fall.
  EXPECT_GE(lost, 110.0f - 1e-3f) << "about a dozen burn hits";
  EXPECT_LE(lost, 140.0f + 1e-3f);
  EXPECT_NEAR(w.health(dry), 100, 1e-3) << "no oil, no fire";
}

TEST_F(AreaAbilities, WithEveryoneCountedAsSoakedTheDryBurnToo) {
  TestCharacter* dry = w.villager({1, 0, 6}, 1000);
  w.run(2);
  auto* fire = w.spawnAs<Incinerate>(caster, "Incinerate", nullptr);
  ASSERT_NE(fire, nullptr);
  // Set before the next frame runs, so that it already holds when the burning starts.
  fire->considerEveryoneHasOilSoak = true;
  w.runSeconds(4.5f);
  const float lost = 1000 - w.health(dry);
  EXPECT_GE(lost, 110.0f - 1e-3f);
  EXPECT_LE(lost, 140.0f + 1e-3f) << "one hit per 0.3 s for 4 s at most";
}

TEST_F(AreaAbilities, ABurningCharactersTrailHurtsWhoStandsInItButNeverItself) {
  TestCharacter* runner = w.villager({1, 0, 6}, 1000);
  TestCharacter* bystander = w.villager({4, 0, 6}, 1000);  // out of the catch range of 3
  w.run(2);
  soak(runner);
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "Incinerate", nullptr);
  w.run(2);
  // The runner crosses the bystander's spot at 3 m/s and goes on.
  for (int i = 0; i < 150; ++i) {
    // The runner starts at x = 1, passes the bystander at x = 4 after 60 frames and ends near x =
    // 8.5. Being moved every frame, it lays its trail along the whole way.
    moveTo(runner, {1 + 3.0f * static_cast<float>(i) / 60.0f, 0, 6});
    w.run(1);
  }
  w.runSeconds(2.0f);
  EXPECT_FALSE(h.get());
  const float runnerLost = 1000 - w.health(runner);
  // A single trail hit of 5 among the burn hits would leave a remainder of 5.
  EXPECT_NEAR(std::remainder(runnerLost, 10.0f), 0.0f, 1e-3) << "only burn hits: its own trail never hurts it";
  const float bystanderLost = 1000 - w.health(bystander);
  EXPECT_GT(bystanderLost, 0.0f);
  EXPECT_NEAR(std::remainder(bystanderLost, 5.0f), 0.0f, 1e-3) << "trail hits of 5";
}

TEST_F(AreaAbilities, ACaughtCharacterRemovedBeforeItsFirstTickDoesNotKeepTheIncinerationAlive) {
  TestCharacter* v = w.villager({1, 0, 6});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "Incinerate", nullptr);
  // Destroyed between the spawn and the next frame, while the ability may still refer to it.
  w.world.destroyImmediate(&v->gameObject());
  w.run(5);
  // Five frames are far less than the four seconds of a full burning, so the ability has ended
  // because nobody is left to burn.
  EXPECT_FALSE(h.get());
}

}  // namespace
}  // namespace hw::test

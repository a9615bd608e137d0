// Self-buffs, support of other monsters and drains, spawned from their catalogue rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/combat/Abil_StatChangeEnhancements.h"
#include "game/monsters/abilities/SelfBuffs.h"
#include "game/monsters/abilities/SupportAndDrains.h"
#include "tests/game/monsters/LibraryWorld.h"

namespace hw::test {
namespace {

float haste(Character* c) { return c->character_stats().getCurrent_stat(StatName::haste); }
float shield(Character* c) { return c->character_stats().get_statAbsorb_forDisplay_in_UI(StatName::health, true, true); }
// Adds up the records of all three gists, so that a test sees a record made or left behind under
// any of them without knowing which one the ability uses.
size_t dealtRecords(Character* c) {
  size_t n = 0;
  for (AbilityGist g : {AbilityGist::Physical, AbilityGist::Magical, AbilityGist::Grim})
    n += c->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Dealt, g, StatName::health).size();
  return n;
}

class BuffsAndDrains : public ::testing::Test {
 protected:
  LibraryWorld w;
};

// Every stat change, shield or enhancement record these abilities make is gone, exactly, once the
// ability is destroyed: at its own end and at a scene restart in the middle.
TEST_F(BuffsAndDrains, EveryChangeAnAbilityMakesIsRemovedExactlyWhenItIsDestroyed) {
  struct Case {
    const char* ability;
    float midSeconds;  // when the change is there
    float endSeconds;  // by when the ability ended by itself
    bool onTarget;     // the change is on the villager (else on the caster)
  };
  const Case cases[] = {
      {"Fress", 3.0f, 21.5f, false},
      {"Histeria", 2.0f, 4.5f, false},
      {"HorrorWardship", 2.0f, 8.5f, false},
      {"DryingTorpor", 2.0f, 11.0f, true},
  };
  for (const Case& c : cases) {
    for (const bool restart : {false, true}) {
      LibraryWorld k;
      // Caster and villager must outlive the scene restart, because their stats are read again
      // after it.
      auto* caster = k.monster<StaysOnRestart<DeliriousSkeleton>>({0, 0, 10});
      TestCharacter* v = k.stayingVillager({0, 0, 5});
      k.run(2);
      k.changeHealth(caster, -50);  // wounded, so the ward picks it
      k.run(2);
      Character* changed = c.onTarget ? static_cast<Character*>(v) : caster;
      // Taken after the wounding has settled and before the spawn, so every later difference comes
      // from the ability.
      const float hasteBefore = haste(changed), shieldBefore = shield(changed);
      const size_t recordsBefore = dealtRecords(changed);
      engine::Handle<CharacterAbility> h = k.spawnAimed(caster, c.ability, {0, 0, 0}, v);
      ASSERT_TRUE(h.get()) << c.ability;
      // Twenty frames of 0.3 m carry the villager from z = 5 to z = -0.7. Without the walk the
      // torpor would have no steps to count and nothing would change; the other abilities simply
      // go through the same motion.
      for (int i = 0; i < 20; ++i) {  // the torpor's target walks
        v->transform().setPosition({0, 0, 5.0f - 0.3f * static_cast<float>(i)});
        k.run(1);
      }
      k.runSeconds(c.midSeconds);
      // One differing measure is enough here, as each ability changes its own kind of thing. The
      // checks after the end compare all three.
      const bool changedMid = haste(changed) != hasteBefore || shield(changed) != shieldBefore ||
                              dealtRecords(changed) != recordsBefore;
      EXPECT_TRUE(changedMid) << c.ability;
      // The restart cuts the ability off while its change is still in place; the other branch
      // waits out the rest of its own time. Both must lead back to the same values.
      if (restart)
        Core::Restart_CurrentScenes();
      else
        k.runSeconds(c.endSeconds - c.midSeconds);
      k.run(3);
      EXPECT_FALSE(h.get()) << c.ability << (restart ? " after a restart" : " at its end");
      // (A change added and taken off again leaves the sum of floats a few units of the last place off.)
      EXPECT_NEAR(haste(changed), hasteBefore, 1e-5) << c.ability << (restart ? " restart" : " end");
      EXPECT_NEAR(shield(changed), shieldBefore, 1e-5) << c.ability << (restart ? " restart" : " end");
      EXPECT_EQ(dealtRecords(changed), recordsBefore) << c.ability << (restart ? " restart" : " end");
      EXPECT_EQ(k.active(), 0) << c.ability;
    }
  }
}

TEST_F(BuffsAndDrains, FressRecomputesItsShrinkingHasteAndTwoCastsKeepTwoChanges) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  w.run(2);
  const float base = haste(caster);
  auto* a = dynamic_cast<Fress*>(w.spawn(caster, "Fress", nullptr));
  ASSERT_NE(a, nullptr);
  w.run(2);
  EXPECT_NEAR(haste(caster) - base, 1.15f, 1e-4);
  w.runSeconds(10.05f);
  // The gain is 1 plus an extra 0.15 that shrinks evenly over 20 s: after 10 s half is left, so
  // 1.075. The tolerance is just over one second's loss, which allows for a value recomputed as
  // seldom as once a second.
  EXPECT_NEAR(haste(caster) - base, 1.0f + 0.15f * 10.0f / 20.0f, 0.0076f) << "0.0075 less a second";
  w.spawn(caster, "Fress", nullptr);
  w.run(2);
  // The second cast brings its own full 1.15 on top of the 1.075 left of the first, so about 2.225
  // in all. Had they shared one change, the gain would have gone back to 1.15.
  EXPECT_NEAR(haste(caster) - base, 1.075f + 1.15f, 0.0076f);
}

TEST_F(BuffsAndDrains, HisteriaScalesOnlyTheLossesTheCasterDealsThroughTheUsualAdjustment) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* v = w.villager({0, 0, 5}, 1000);
  w.run(2);
  // Makes a fresh strike of -10 by the caster, glues it to the villager, lets two frames pass for
  // it to land and returns the latest recorded hit. The adjust flag decides whether the caster's
  // enhancements act on the number.
  auto strike = [&](bool adjust) {
    TestStrike* s = w.ability(caster, -10.0f);
    s->adjust = adjust;
    v->GlueAbility(*s, 0.0f, 1);
    w.run(2);
    return v->hits.back();
  };
  EXPECT_NEAR(strike(true), -10.0f, 1e-3);
  w.spawn(caster, "Histeria", nullptr);
  w.run(1);
  EXPECT_NEAR(strike(true), -8.0f, 1e-3);
  EXPECT_NEAR(strike(false), -10.0f, 1e-3) << "a raw change is not scaled";
  // Longer than the buff lasts, so the last strike shows that the full -10 is back.
  w.runSeconds(4.5f);
  EXPECT_NEAR(strike(true), -10.0f, 1e-3);
}

TEST_F(BuffsAndDrains, AutoImmuneGivesUpItsShareAtOnceThenHealsRoundTimesAndEnds) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  w.run(2);
  w.changeHealth(caster, -100);
  w.run(2);
  ASSERT_NEAR(w.health(caster), 100, 1e-3);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "AutoImmune", nullptr);
  w.run(2);
  EXPECT_NEAR(w.health(caster), 85, 1e-3) << "15% of its usable 100";
  w.runSeconds(2.5f);
  // Two heals of 10 on top of the 85.
  EXPECT_NEAR(w.health(caster), 105, 1e-3);
  w.runSeconds(3.0f);
  EXPECT_NEAR(w.health(caster), 135, 1e-3) << "five heals";
  EXPECT_FALSE(h.get()) << "ended at 5.2 s";

  struct Count {
    float maxHeal, delay;
    int32_t heals;
  };
  // Heals are maxHeal / delay rounded to the nearest whole number, with halves going to the even
  // one: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0, and 5 / 2 gives 2. A delay of 0 gives no heals.
  for (const Count c : {Count{5, 1, 5}, Count{2.5f, 1, 2}, Count{3.5f, 1, 4}, Count{0.5f, 1, 0}, Count{5, 0, 0},
                        Count{5, 2, 2}})
    EXPECT_EQ(AutoImmune::healCount(c.maxHeal, c.delay), c.heals) << c.maxHeal << " / " << c.delay;
}

TEST_F(BuffsAndDrains, CorruptFeedingHealsTheMostWoundedMonsterAroundTheFirstOnATie) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  auto* low = w.monster<DeliriousSkeleton>({2, 0, 10});
  auto* high = w.monster<DeliriousSkeleton>({-2, 0, 10});
  w.run(2);
  w.changeHealth(caster, -100);  // 50%
  w.changeHealth(low, -140);     // 30%
  w.changeHealth(high, -40);     // 80%
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "CorruptFeeding", nullptr);
  w.run(4);
  // From 60 to 75. The other two keep their health, so a single monster gets the whole heal.
  EXPECT_NEAR(w.health(low), 75, 1e-3);
  EXPECT_NEAR(w.health(caster), 100, 1e-3);
  EXPECT_NEAR(w.health(high), 160, 1e-3);
  EXPECT_FALSE(h.get());

  // The list puts high first. Once both stand at 75 of 200, returning high shows that a later
  // equal fraction does not replace an earlier one.
  std::vector<Character*> tie{high, low};
  w.changeHealth(high, -85);  // 75 / 200 like low
  w.run(2);
  EXPECT_EQ(support_mostWounded(tie), high);
  EXPECT_EQ(support_mostWounded({}), nullptr);
}

TEST_F(BuffsAndDrains, LeechTakesFromEachVictimOnceGivesTheCasterOnceAndEndsAtTheSafetyAge) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* a = w.villager({2, 0, 10});
  TestCharacter* b = w.villager({-2, 0, 10});
  TestCharacter* c = w.villager({0, 0, 12});
  w.run(2);
  w.changeHealth(caster, -50);
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "Leech", nullptr);
  w.runSeconds(1.0f);
  for (TestCharacter* v : {a, b, c}) {
    ASSERT_EQ(v->hits.size(), 1u);
    EXPECT_NEAR(v->hits[0], -5.0f, 1e-3);
  }
  // 150 + 5: one gain of 5, although three victims lost 5 each.
  EXPECT_NEAR(w.health(caster), 155, 1e-3);
  EXPECT_NEAR(w.health(w.knight), 100, 1e-3) << "the knight stands 10 m away";
  w.runSeconds(inert::kSafetyAge);
  EXPECT_FALSE(h.get());
}

TEST_F(BuffsAndDrains, TheTorporCountsWholeStepsAndCarriesTheRest) {
  struct Case {
    glm::vec3 to;
    int32_t steps;
    glm::vec3 prevAfter;
  };
  // Kept outside the loop because countSteps moves it forward by whole steps only, and each row
  // starts from where the previous one left it. From 0 to 3.4 counts 3 and leaves it at 3; 3.9 is
  // only 0.9 further and counts none; 4.1 is 1.1 further and counts 1. The order of the rows
  // therefore matters.
  glm::vec3 prev{0, 0, 0};
  for (const Case c : {Case{{3.4f, 0, 0}, 3, {3, 0, 0}}, Case{{3.9f, 0, 0}, 0, {3, 0, 0}},
                       Case{{4.1f, 0, 0}, 1, {4, 0, 0}}, Case{{4, 0, 5.5f}, 5, {4, 0, 5}}}) {
    EXPECT_EQ(DryingTorpor::countSteps(prev, c.to, 1.0f), c.steps) << c.to.x << " " << c.to.z;
    EXPECT_NEAR(glm::distance(prev, c.prevAfter), 0.0f, 1e-4) << c.to.x << " " << c.to.z;
  }
  glm::vec3 p{0, 0, 0};
  EXPECT_EQ(DryingTorpor::countSteps(p, {5, 0, 0}, 0.0f), 0) << "no step length: nothing";
}

TEST_F(BuffsAndDrains, ATorporTargetThatWalksLosesHealingAndOneThatStandsStillDoesNot) {
  for (const bool walks : {true, false}) {
    LibraryWorld k;
    auto* caster = k.monster<DeliriousSkeleton>({0, 0, 10});
    TestCharacter* v = k.villager({0, 0, 5});
    k.run(2);
    k.changeHealth(v, -50);
    k.run(2);
    engine::Handle<CharacterAbility> h = k.spawn(caster, "DryingTorpor", v);
    if (walks)
      for (int i = 1; i <= 34; ++i) {  // 3.4 m in 34 frames
        v->transform().setPosition({0.1f * static_cast<float>(i), 0, 5});
        k.run(1);
      }
    k.runSeconds(1.0f);
    // Read from the template, so the expected values follow a change of its number.
    const float gain = KindsWorld::defaultOf("DryingTorpor", "_healAbsorb_eachTime");
    // 3.4 m walked in steps of 0.1 m makes three whole steps, each adding one gain; the remaining
    // 0.4 m adds nothing.
    EXPECT_NEAR(shield(v), walks ? 3 * gain : 0.0f, 1e-3) << walks;
    k.changeHealth(v, 20);
    k.run(2);
    // A heal of 20 on 50 health gives 70 for the one who stood still. For the walker the three
    // gains are added in, and being negative they take their part out of the heal.
    EXPECT_NEAR(k.health(v), walks ? 50 + 20 + 3 * gain : 70, 1e-3) << walks;
    k.runSeconds(KindsWorld::defaultOf("DryingTorpor", "_removeAfterDur"));
    EXPECT_FALSE(h.get() && h->isActive()) << walks;
  }
  // Without a target it would have waited for a restart.
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "DryingTorpor", nullptr);
  // One frame is enough: with no target the torpor stops at once instead of waiting out its
  // duration.
  w.run(1);
  EXPECT_FALSE(h.get() && h->isActive());
}

}  // namespace
}  // namespace hw::test

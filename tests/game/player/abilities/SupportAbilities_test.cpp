// The knight's support abilities fired through the knight's brain among test villagers: Calming
// Star, Future Hopes, Good Manners (its passive bonus across equip, unequip, use, countdown and a
// lost host) and Shield Block (protection and release at the radius, the absorb shield, the
// channel's end, a restart, a duration of 0).
#include <gtest/gtest.h>

#include "AbilityField.h"
#include "game/player/abilities/CalmingStar.h"
#include "game/player/abilities/GoodManners.h"
#include "game/player/abilities/ShieldBlock.h"

namespace hw::test {
namespace {

std::vector<CatalogueRow> supportRows() {
  return {
      {"CalmingStar", "Calming Star", {{"_healAmount", 25}, {"_speedSlow", 25}, {"_speedSlowSec", 3}, {"_ownerHeal_pcnt", 40}},
       R"(, "abilityIntent": "Supportive")"},
      {"FutureHopes", "Future Hopes",
       {{"_healTime", 5}, {"_healAmount", 50}, {"_ownerHeal_pcnt", 100}, {"_xtraDmgTakenPcnt", 40}, {"_dmgTakenTime", 6}},
       R"(, "abilityIntent": "Supportive")"},
      {"GoodManners", "Good Manners",
       {{"_speedIncrease", 15}, {"_secBeforeEffectRestore", 4}, {"_numAffectedMonsters", 2}, {"_healthDmgToTarget", 12},
        {"_maxRange", 8}},
       ""},
      {"ShieldBlock", "Shield Block", {{"_shieldDuration", 2.5f}, {"_shieldRange", 3}},
       R"(, "abilityIntent": "Supportive", "_isChanneled": true)"},
  };
}

class SupportTest : public ::testing::Test {
 protected:
  SupportTest() : f(supportRows()) {}
  /// Hurts the character by `dmg` through a hand-made hit of the given kinds.
  void hurt(Character& c, float dmg, AbilityGist gist = AbilityGist::Physical) {
    TestStrike* s = f.ability(f.knight, -dmg);
    s->cdata()._gist = gist;
    c.GlueAbility(*s, 0, 1);
    f.run(2);
  }
  static float speed(const Character& c) { return c.character_stats().getCurrent_stat(StatName::movement_speed); }
  AbilityField f;
};

// Calming Star ---------------------------------------------------------------------------------------------

TEST_F(SupportTest, CalmingStarHealsAndSlowsTheVillagersAndHealsTheKnightLess) {
  TestVillager* a = f.villager("a", {2, 0, 0});
  TestVillager* b = f.villager("b", {-2, 0, 3});
  TestCharacter* m = f.monster("m", {1, 0, 0});
  f.run(2);
  hurt(*a, 40);
  hurt(*b, 40);
  hurt(*f.knight, 100);
  hurt(*m, 100);
  engine::Handle<CalmingStar> star(f.fire<CalmingStar>("Calming Star"));
  ASSERT_TRUE(star.get());
  f.run(3);
  EXPECT_NEAR(AbilityField::health(*a), 45.0f, 1e-3f);  // 20 + 25
  EXPECT_NEAR(AbilityField::health(*b), 45.0f, 1e-3f);
  EXPECT_NEAR(AbilityField::health(*f.knight), 160.0f, 1e-3f);  // 150 + 40% of 25
  EXPECT_NEAR(AbilityField::health(*m), 900.0f, 1e-3f);         // monsters are never healed
  EXPECT_NEAR(speed(*a), 0.75f, 1e-4f);
  EXPECT_NEAR(speed(*f.knight), 1.0f, 1e-4f);
  f.runSeconds(1.5);
  EXPECT_EQ(a->heals.size(), 1u);  // one heal each
  f.runSeconds(1.7);               // the slow lasted 3 s; the effects (2.5 s) are gone, 3 s passed
  EXPECT_NEAR(speed(*a), 1.0f, 1e-4f);
  f.run(3);
  EXPECT_TRUE(!star.get() || star->isAlmostDisabled());
}

TEST_F(SupportTest, CalmingStarWithoutVillagersHealsOnlyTheKnight) {
  hurt(*f.knight, 100);
  ASSERT_NE(f.fire<CalmingStar>("Calming Star"), nullptr);
  f.run(3);
  EXPECT_NEAR(AbilityField::health(*f.knight), 160.0f, 1e-3f);
}

TEST_F(SupportTest, CalmingStarEndsAlthoughAVillagerDiedBeforeItsTick) {
  TestVillager* a = f.villager("a", {2, 0, 0});
  f.villager("b", {-2, 0, 0});
  f.run(2);
  engine::Handle<CalmingStar> star(f.fire<CalmingStar>("Calming Star"));
  ASSERT_TRUE(star.get());
  f.world.destroy(&a->gameObject());
  f.runSeconds(3.3);
  EXPECT_TRUE(!star.get() || star->isAlmostDisabled());
}

// Future Hopes ----------------------------------------------------------------------------------------------

TEST(FutureHopesTable, OnlyTheTicksWithinItsLifeHeal) {
  struct Row {
    float healTime;
    size_t heals;
  };
  // The first tick comes at once, then one every healTime / 5: with 5 s all five land within
  // the 7.3 s life; with 10 s only those at 0, 2, 4 and 6 s do.
  for (Row r : {Row{5, 5}, Row{10, 4}}) {
    SCOPED_TRACE(r.healTime);
    AbilityField w(supportRows());
    const_cast<AbilityInfo&>(w.info("Future Hopes")).setParam_defaultValue("_healTime", r.healTime);
    TestVillager* v = w.villager("v", {2, 0, 0}, 1000);
    w.run(2);
    TestStrike* wound = w.ability(w.knight, -500);
    v->GlueAbility(*wound, 0, 1);
    w.run(2);
    engine::Handle<CharacterAbility> hopes(w.fire("Future Hopes"));
    ASSERT_TRUE(hopes.get());
    w.runSeconds(7.0);
    EXPECT_TRUE(hopes.get() && !hopes->isAlmostDisabled());
    w.runSeconds(1.5);
    EXPECT_TRUE(!hopes.get() || hopes->isAlmostDisabled());
    w.runSeconds(3);
    EXPECT_EQ(v->heals.size(), r.heals);
    for (float h : v->heals) EXPECT_NEAR(h, 10.0f, 1e-3f);  // 50 over five ticks
  }
}

TEST_F(SupportTest, FutureHopesLeavesTheVillagersMoreVulnerableToMagicOnly) {
  TestVillager* v = f.villager("v", {2, 0, 0}, 1000);
  f.run(2);
  ASSERT_NE(f.fire("Future Hopes"), nullptr);
  f.run(2);
  v->hits.clear();
  hurt(*v, 10, AbilityGist::Magical);
  hurt(*v, 10, AbilityGist::Physical);
  hurt(*v, 10, AbilityGist::Grim);
  ASSERT_EQ(v->hits.size(), 3u);
  EXPECT_NEAR(std::abs(v->hits[0]), 14.0f, 1e-3f);
  EXPECT_NEAR(std::abs(v->hits[1]), 10.0f, 1e-3f);
  EXPECT_NEAR(std::abs(v->hits[2]), 14.0f, 1e-3f);
  f.runSeconds(6.2);  // the penalty lasted 6 s
  hurt(*v, 10, AbilityGist::Magical);
  EXPECT_NEAR(std::abs(v->hits.back()), 10.0f, 1e-3f);
}

// Good Manners -------------------------------------------------------------------------------------------

class GoodMannersTest : public SupportTest {
 protected:
  AbilityClass cls() { return engine::TypeRegistry::instance().find<GoodManners>(); }
  void equip() { CharacterAbility::OnAbility_EquippedByPlayer(f.knight, cls()); }
  void unequip() { CharacterAbility::OnAbility_UnequippedByPlayer(f.knight, cls()); }
};

TEST_F(GoodMannersTest, ThePassiveBonusFollowsEquipAndUnequipAndNeverStacks) {
  TestVillager* v = f.villager("v", {2, 0, 0});
  f.run(2);
  EXPECT_NEAR(speed(*v), 1.0f, 1e-4f);
  equip();
  EXPECT_NEAR(speed(*v), 1.15f, 1e-4f);
  equip();  // again: no second coefficient
  GoodManners::tryGiveExtraSpeed(v);
  EXPECT_NEAR(speed(*v), 1.15f, 1e-4f);
  TestVillager* late = f.villager("late", {3, 0, 0});  // gets it at its first update
  EXPECT_NEAR(speed(*late), 1.0f, 1e-4f);
  f.run(2);
  EXPECT_NEAR(speed(*late), 1.15f, 1e-4f);
  unequip();
  EXPECT_NEAR(speed(*v), 1.0f, 1e-4f);
  EXPECT_NEAR(speed(*late), 1.0f, 1e-4f);
  TestVillager* after = f.villager("after", {4, 0, 0});
  f.run(2);
  EXPECT_NEAR(speed(*after), 1.0f, 1e-4f);
}

TEST_F(GoodMannersTest, AUseWithdrawsTheBonusUntilItsCountdownEndsAndANewUseRestartsIt) {
  TestVillager* v = f.villager("v", {2, 0, 0});
  f.run(2);
  equip();
  engine::Handle<GoodManners> first(f.fire<GoodManners>("Good Manners"));
  ASSERT_TRUE(first.get());
  EXPECT_NEAR(speed(*v), 1.0f, 1e-4f);
  EXPECT_TRUE(GoodManners::isCountdownRunning());
  f.runSeconds(2);
  TestVillager* between = f.villager("between", {3, 0, 0});  // created during the countdown
  f.run(2);
  EXPECT_NEAR(speed(*between), 1.0f, 1e-4f);
  ASSERT_NE(f.fire<GoodManners>("Good Manners"), nullptr);  // 2 s later: the countdown restarts
  f.runSeconds(3);  // 5 s after the first use, 3 s after the second
  EXPECT_NEAR(speed(*v), 1.0f, 1e-4f);
  EXPECT_TRUE(!first.get() || first->isAlmostDisabled());  // the first instance lived its 5 s at most
  f.runSeconds(1.5);  // 4.5 s after the second use
  EXPECT_FALSE(GoodManners::isCountdownRunning());
  EXPECT_NEAR(speed(*v), 1.15f, 1e-4f);
  EXPECT_NEAR(speed(*between), 1.15f, 1e-4f);
}

TEST_F(GoodMannersTest, AUseWhileNotEquippedGrantsNothingWhenItsCountdownEnds) {
  TestVillager* v = f.villager("v", {2, 0, 0});
  f.run(2);
  ASSERT_NE(f.fire<GoodManners>("Good Manners"), nullptr);
  f.runSeconds(4.5);
  EXPECT_FALSE(GoodManners::isCountdownRunning());
  EXPECT_NEAR(speed(*v), 1.0f, 1e-4f);
}

TEST_F(GoodMannersTest, ACountdownWhoseHostIsGoneNoLongerHoldsTheBonusBack) {
  TestVillager* v = f.villager("v", {2, 0, 0});
  f.run(2);
  equip();
  ASSERT_NE(f.fire<GoodManners>("Good Manners"), nullptr);
  EXPECT_TRUE(GoodManners::isCountdownRunning());
  f.world.destroy(f.coreObject);  // the scene's frame driver goes with its scene
  f.run(2);
  EXPECT_FALSE(GoodManners::isCountdownRunning());
  GoodManners::tryGiveExtraSpeed(v);  // what the next scene's villagers get at their first update
  EXPECT_NEAR(speed(*v), 1.15f, 1e-4f);
}

TEST_F(GoodMannersTest, AUseStrikesTheNearestMonstersAroundTheKnight) {
  TestCharacter* near = f.monster("near", {1, 0, 0});
  TestCharacter* mid = f.monster("mid", {0, 0, 3});
  TestCharacter* far = f.monster("far", {-5, 0, 0});
  TestCharacter* outside = f.monster("outside", {0, 0, 12});
  ASSERT_NE(f.fire<GoodManners>("Good Manners"), nullptr);
  f.run(3);
  EXPECT_NEAR(AbilityField::health(*near), 988.0f, 1e-3f);
  EXPECT_NEAR(AbilityField::health(*mid), 988.0f, 1e-3f);
  EXPECT_EQ(AbilityField::health(*far), 1000.0f);
  EXPECT_EQ(AbilityField::health(*outside), 1000.0f);
}

// Shield Block ---------------------------------------------------------------------------------------------

class ShieldBlockTest : public SupportTest {
 protected:
  float absorb(const Character& c) {
    return c.character_stats().get_statAbsorb_forDisplay_in_UI(StatName::health, true, true);
  }
};

TEST_F(ShieldBlockTest, ProtectsInsideTheRadiusAndReleasesJustOutside) {
  TestVillager* inside = f.villager("inside", {2.9f, 0, 0}, 1000);
  TestVillager* outside = f.villager("outside", {3.1f, 0, 0}, 1000);
  f.run(2);
  auto* shield = f.fire<ShieldBlock>("Shield Block");
  ASSERT_NE(shield, nullptr);
  EXPECT_TRUE(shield->isProtected(inside));
  EXPECT_FALSE(shield->isProtected(outside));
  EXPECT_TRUE(shield->isProtected(f.knight));
  hurt(*inside, 50, AbilityGist::Magical);
  hurt(*outside, 50);
  hurt(*f.knight, 50, AbilityGist::Grim);
  EXPECT_EQ(AbilityField::health(*inside), 1000.0f);
  EXPECT_NEAR(AbilityField::health(*outside), 950.0f, 1e-3f);
  EXPECT_EQ(AbilityField::health(*f.knight), 250.0f);
  // Walking out: released at the next scan; without "_healthAbsorb" no shield.
  inside->transform().setPosition({3.1f, 0, 0});
  f.knight->transform().setPosition({6, 0, 0});  // the knight stays protected wherever he walks
  f.run(2);
  EXPECT_FALSE(shield->isProtected(inside));
  EXPECT_TRUE(shield->isProtected(f.knight));
  EXPECT_EQ(absorb(*inside), 0.0f);
  hurt(*inside, 50);
  EXPECT_NEAR(AbilityField::health(*inside), 950.0f, 1e-3f);
  // Back inside: protected again.
  inside->transform().setPosition({2.9f, 0, 0});
  f.run(2);
  EXPECT_TRUE(shield->isProtected(inside));
}

TEST_F(ShieldBlockTest, TheChannelEndsWhenFullReleasingEveryoneAndClosingTheDome) {
  TestVillager* v = f.villager("v", {1, 0, 0}, 1000);
  f.run(2);
  engine::Handle<ShieldBlock> shield(f.fire<ShieldBlock>("Shield Block"));
  ASSERT_TRUE(shield.get());
  engine::Handle<ShieldBlock_VFX> dome = shield->_triggerZoneAndVFX_instance;
  ASSERT_TRUE(dome.get());
  EXPECT_NEAR(dome->transform().localScale().x, 6.0f, 1e-4f);  // twice the radius
  f.runSeconds(2.3);
  EXPECT_FALSE(shield->channelEnded());
  EXPECT_LT(shield->Get_AbilityChanneled_Progress01(), 1.0f);
  f.runSeconds(0.4);  // progress 1: the brain ends the channel
  EXPECT_TRUE(shield->channelEnded());
  EXPECT_TRUE(f.brain->chanelledAbil_askedToStop());
  hurt(*v, 50);
  hurt(*f.knight, 50);
  EXPECT_NEAR(AbilityField::health(*v), 950.0f, 1e-3f);
  EXPECT_NEAR(AbilityField::health(*f.knight), 200.0f, 1e-3f);
  f.runSeconds(1.0);
  EXPECT_FALSE(dome.get());  // its closing clip (0.4 s) played
  f.runSeconds(1.0);
  EXPECT_TRUE(!shield.get() || shield->isAlmostDisabled());
}

TEST_F(ShieldBlockTest, StageTwoGivesOneAbsorbShieldOnRelease) {
  f.bought["Shield Block"] = 2;
  f.setDifficulty(2);
  TestVillager* v = f.villager("v", {1, 0, 0}, 1000);
  f.run(2);
  auto* shield = f.fire<ShieldBlock>("Shield Block");
  ASSERT_NE(shield, nullptr);
  EXPECT_NEAR(shield->_shieldRange, 3.5f, 1e-4f);  // stages 1 and 2: +0.25 each
  EXPECT_NEAR(shield->_healthAbsorb, 20.0f, 1e-4f);
  v->transform().setPosition({3.6f, 0, 0});
  f.run(2);
  EXPECT_FALSE(shield->isProtected(v));
  EXPECT_NEAR(absorb(*v), 20.0f, 1e-3f);
  // Back in: protected again, the first shield stays; out again: the newer shield replaces it.
  v->transform().setPosition({1, 0, 0});
  f.run(2);
  EXPECT_TRUE(shield->isProtected(v));
  EXPECT_NEAR(absorb(*v), 20.0f, 1e-3f);
  v->transform().setPosition({3.6f, 0, 0});
  f.run(2);
  EXPECT_NEAR(absorb(*v), 20.0f, 1e-3f);  // one shield, never two
  f.runSeconds(3);                        // the channel (2.75 s) ended: the knight is released with one too
  EXPECT_TRUE(shield->channelEnded());
  EXPECT_NEAR(absorb(*f.knight), 20.0f, 1e-3f);
  f.runSeconds(2);  // the villager's shield lasted 4 s
  EXPECT_EQ(absorb(*v), 0.0f);
}

TEST_F(ShieldBlockTest, ARestartReleasesTheKnightAndADurationOfZeroEndsAtOnce) {
  auto* shield = f.fire<ShieldBlock>("Shield Block");
  ASSERT_NE(shield, nullptr);
  EXPECT_TRUE(shield->isProtected(f.knight));
  f.run(1);  // the restart group takes the new ability in at the end of its first frame
  Core::Restart_CurrentScenes();
  f.run(2);
  hurt(*f.knight, 50);
  EXPECT_LT(AbilityField::health(*f.knight), 250.0f);

  const_cast<AbilityInfo&>(f.info("Shield Block")).setParam_defaultValue("_shieldDuration", 0);
  f.runSeconds(1);
  engine::Handle<ShieldBlock> zero(f.fire<ShieldBlock>("Shield Block"));
  ASSERT_TRUE(zero.get());
  EXPECT_EQ(zero->Get_AbilityChanneled_Progress01(), 1.0f);
  f.run(2);
  EXPECT_TRUE(zero->channelEnded());
}

}  // namespace
}  // namespace hw::test

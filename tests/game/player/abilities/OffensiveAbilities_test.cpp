// The knight's offensive abilities fired through the knight's brain at test monsters: Rapid Punch,
// Denial Stomp, Peer Pressure, Group Strike, Apathy, Annihilate All Evil and Power Leap, with their
// numbers, edge cases and the upgrade stages bought at a higher difficulty.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

#include "AbilityField.h"
#include "engine/core/camera.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/player/abilities/AnnihilateAllEvil.h"
#include "game/player/abilities/Apathy.h"
#include "game/player/abilities/DenialStomp.h"
#include "game/player/abilities/GroupStrike.h"
#include "game/player/abilities/PeerPressure.h"
#include "game/player/abilities/RapidPunch.h"

namespace hw::test {
namespace {

// Checks each offensive ability by firing it from a knight near the origin, stepping frames and
// reading health, pushes, stats or the instance itself. The rows below hold the default numbers
// the expectations are worked out from; a test that changes defaults, bought stages or difficulty
// does so before firing, since the instance takes its numbers from them. Catalogue damage is
// positive, while the abilities keep it as a negative health change. Table tests build a new field
// per row, so that wounds, cooldowns and purchases do not carry over. Abilities end by themselves,
// so tests that step past that point hold an engine::Handle and accept either a vanished or an
// almost disabled instance.
std::vector<CatalogueRow> offensiveRows() {
  return {
      {"RapidPunch", "Rapid Punch",
       {{"_maxRange", 2.5f}, {"_numTargets", 2}, {"_sharedDealtDamage", 60}, {"_maxDmg", 40}, {"_cdwn_reduce_sec", 1}},
       R"(, "cooldown": 6)"},
      {"DenialStomp", "Denial Stomp", {{"_dmg", 18}, {"_radius", 3}, {"_pushAmountPcnt", 0.5f}, {"_numTargs", 2}}, ""},
      {"PeerPressure", "Peer Pressure",
       {{"_baseDmg", 20}, {"_numTargets", 3}, {"_maxRange", 5}, {"_dmgPcnt_extraTargs", 10}},
       ""},
      {"GroupStrike", "Group Strike", {{"_maxRange", 4}, {"_numAffectedTargets", 2}, {"_damageDealt", 26}}, ""},
      {"Apathy", "Apathy", {{"_numAffectedTargets", 2}, {"_maxRange", 4}, {"_healReduce", 30}, {"_healReduceTime", 4}},
       R"(, "gist": "Grim", "_interruptTimePenalty": 1.5)"},
      {"AnnihilateAllEvil", "Annihilate All Evil", {}, ""},
      {"PowerLeap", "Power Leap", {}, R"(, "abilityIntent": "Supportive")"},
  };
}

// GoogleTest makes a new fixture for each TEST_F, so every such test starts with its own field and
// an unhurt world.
class OffensiveTest : public ::testing::Test {
 protected:
  OffensiveTest() : f(offensiveRows()) {}
  /// The damage a monster took so far (its start health minus its health).
  static float taken(const TestCharacter& m, float start = 1000) { return start - AbilityField::health(m); }
  AbilityField f;
};

// Rapid Punch -------------------------------------------------------------------------------------------

TEST(RapidPunchTable, ItSharesItsDamageAmongTheTargetsUpToTheCap) {
  // Each hit is the shared damage divided by the targets found, then capped: 60 / 1 = 60 becomes
  // 40, 60 / 3 = 20 stays, and 150 / 3 = 50 becomes 40. The divisor is the number found, not the
  // number allowed, so one monster with two allowed still takes the whole share.
  struct Row {
    const char* name;
    int monsters;
    float numTargets, shared, cap;
    float each;  // damage each of the nearest `numTargets` takes
  };
  const Row rows[] = {
      {"one target takes the whole share, capped", 1, 2, 60, 40, 40},
      {"one target under the cap takes the whole share", 1, 2, 30, 40, 30},
      {"three targets take a third each", 3, 3, 60, 40, 20},
      {"three targets, each share capped", 3, 3, 150, 40, 40},
      {"no target: nobody is hit", 2, 0, 60, 40, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AbilityField w(offensiveRows());
    // Alters the catalogue entry of this row's own field, so the change must come before fire()
    // and is gone with the field.
    AbilityInfo& info = const_cast<AbilityInfo&>(w.info("Rapid Punch"));
    info.setParam_defaultValue("_numTargets", r.numTargets);
    info.setParam_defaultValue("_sharedDealtDamage", r.shared);
    info.setParam_defaultValue("_maxDmg", r.cap);
    std::vector<TestCharacter*> ms;
    // At x = 0.5, 1.0 and 1.5 with z = 1, the farthest is about 1.8 m away, inside the 2.5 m
    // range. The one at 6 m below is outside it.
    for (int i = 0; i < r.monsters; ++i) ms.push_back(w.monster("m", {0.5f + 0.5f * float(i), 0, 1}));
    TestCharacter* far = w.monster("far", {0, 0, 6});
    auto* punch = w.fire<RapidPunch>("Rapid Punch");
    ASSERT_NE(punch, nullptr);
    w.run(3);
    // One expected value serves all monsters, because in each row either all of them are within
    // the target count or the count is 0.
    for (TestCharacter* m : ms) EXPECT_NEAR(1000 - AbilityField::health(*m), r.each, 1e-3f);
    EXPECT_EQ(AbilityField::health(*far), 1000.0f);
    EXPECT_EQ(punch->_encounteredTargets, std::min<int>(r.monsters, static_cast<int>(r.numTargets)));
  }
}

// The share is fixed when the targets are chosen. Were it worked out again after the loss of one,
// the survivor would take 60 capped to 40 instead of 30.
TEST_F(OffensiveTest, RapidPunchTargetDyingBeforeItsTickKeepsTheOthersShare) {
  TestCharacter* a = f.monster("a", {0.5f, 0, 1});
  TestCharacter* b = f.monster("b", {1.0f, 0, 1});
  auto* punch = f.fire<RapidPunch>("Rapid Punch");
  ASSERT_NE(punch, nullptr);
  EXPECT_EQ(punch->_encounteredTargets, 2);
  // Removed before a frame has run, so the punch has chosen this monster but not yet hit it.
  f.world.destroy(&a->gameObject());
  f.run(3);
  EXPECT_NEAR(taken(*b), 30.0f, 1e-3f);  // 60 shared by the two chosen, whoever is left
}

// Looks at 2.8 s and 3.2 s, either side of the 3 s life, so that a frame of rounding cannot decide
// the result.
TEST_F(OffensiveTest, RapidPunchEndsThreeSecondsAfterItsBirthAndItsEffectShowsAtThePivot) {
  f.monster("m", {0.5f, 0, 1});
  engine::Handle<RapidPunch> punch(f.fire<RapidPunch>("Rapid Punch"));
  ASSERT_TRUE(punch.get());
  f.runSeconds(2.8);
  EXPECT_TRUE(punch.get() && !punch->isAlmostDisabled());
  f.runSeconds(0.4);
  EXPECT_TRUE(!punch.get() || punch->isAlmostDisabled());
}

// The row's 6 s cooldown loses `_cdwn_reduce_sec` (1 s) only when the ability used before was
// offensive: 6 - 1 = 5. Power Leap is marked Supportive in its row and so earns nothing.
TEST(RapidPunchTable, ItsCooldownBonusFollowsAnOffensiveUseOnly) {
  struct Row {
    const char* name;
    const char* before;  // ability used before, or none
    float remaining;
  };
  const Row rows[] = {{"first use: no bonus", nullptr, 6},
                      {"after an offensive use: 1 s off", "Group Strike", 5},
                      {"after a supportive use: no bonus", "Power Leap", 6}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AbilityField w(offensiveRows());
    if (r.before) {
      ASSERT_NE(w.fire(r.before), nullptr);
    }
    // fire() first waits out the global cooldown left by the earlier ability; otherwise this use
    // could be refused.
    ASSERT_NE(w.fire("Rapid Punch"), nullptr);
    // Read with no frame in between, so the cooldown has not begun to run down and can be compared
    // exactly.
    EXPECT_NEAR(w.brain->abilCooldowns().getAbilCooldown(w.info("Rapid Punch")), r.remaining, 1e-3f);
  }
}

TEST(RapidPunchTable, ItsUpgradeStagesApplyUpToTheSceneDifficulty) {
  // Stages 0..4: range +0.5, cooldown bonus +0.8, shared +10, targets +1 and shared +15, bonus +0.8.
  struct Row {
    int bought, difficulty;
    float range, shared, reduce;
    int targets;
  };
  // Stages add up from 0 to the lower of bought and difficulty. Bought 4 at difficulty 2 applies
  // stages 0 to 2: range 2.5 + 0.5, shared 60 + 10, bonus 1 + 0.8. At difficulty 4 the last two
  // add 15 shared, one target and 0.8 more. With nothing bought, a high difficulty changes
  // nothing.
  const Row rows[] = {{-1, 4, 2.5f, 60, 1, 2}, {4, 0, 3.0f, 60, 1, 2}, {4, 2, 3.0f, 70, 1.8f, 2}, {4, 4, 3.0f, 85, 2.6f, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "bought " << r.bought << " at difficulty " << r.difficulty);
    AbilityField w(offensiveRows());
    // -1 stands for no purchase and must leave the map without an entry, since an entry of 0 would
    // grant the first stage.
    if (r.bought >= 0) w.bought["Rapid Punch"] = r.bought;
    w.setDifficulty(r.difficulty);
    auto* punch = w.fire<RapidPunch>("Rapid Punch");
    ASSERT_NE(punch, nullptr);
    EXPECT_NEAR(punch->_maxRange, r.range, 1e-4f);
    EXPECT_NEAR(punch->_sharedDealtDmg, -r.shared, 1e-4f);
    EXPECT_NEAR(punch->_cdwn_reduce_sec, r.reduce, 1e-4f);
    EXPECT_EQ(punch->_numTargets, r.targets);
  }
}

TEST_F(OffensiveTest, TheFistShowsTheRowFacingTheCamera) {
  // A fist pointing along +z with its up axis +y: seen from +x it shows row 0, from -x row 1.
  EXPECT_EQ(RapidPunch_fistOrientRelCamera::rowFor({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {5, 0, 0}), 0);
  EXPECT_EQ(RapidPunch_fistOrientRelCamera::rowFor({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-5, 0, 0}), 1);
  EXPECT_EQ(RapidPunch_fistOrientRelCamera::rowFor({0, 0, 0}, {0, 0, 1}, {0, -1, 0}, {5, 0, 0}), 1);

  // The packaged punch effect sets the row of its fist sheet from the camera each frame.
  const engine::content::Template* t = engine::content::Template::find("Rapid Punch Fists");
  ASSERT_NE(t, nullptr);
  // Placed at the origin without rotation, so the camera's x alone settles which side it sees.
  engine::GameObject* fx = t->instantiate(f.world, glm::vec3(0), glm::quat(1, 0, 0, 0));
  auto* orient = fx->getComponent<RapidPunch_fistOrientRelCamera>();
  ASSERT_NE(orient, nullptr);
  engine::ParticleSystem* ps = orient->_fist_System.get();
  ASSERT_NE(ps, nullptr);
  EXPECT_TRUE(ps->textureSheetAnimation.enabled);
  f.camera->gameObject().tag = "MainCamera";
  engine::Camera* cam = f.world.mainCamera();
  ASSERT_NE(cam, nullptr);
  // Begins on the side that gives row 1, so an index that simply stayed at 0 would fail; moving
  // across then proves that the row is updated again.
  cam->transform().setPosition({-6, 1, 0});
  f.run(2);
  EXPECT_EQ(ps->textureSheetAnimation.rowIndex, 1);
  cam->transform().setPosition({6, 1, 0});
  f.run(2);
  EXPECT_EQ(ps->textureSheetAnimation.rowIndex, 0);
}

// Denial Stomp --------------------------------------------------------------------------------------------

TEST_F(OffensiveTest, DenialStompHitsAndPushesTheNearestToTheKnightAfterAQuarterSecond) {
  // The distances are 1, 1.8 and 2.5 m, all inside the 3 m radius, so the limit of two targets and
  // not the reach spares the last one. Near and mid lie on different axes so that each push
  // direction can be told apart.
  TestCharacter* near = f.monster("near", {1, 0, 0});
  TestCharacter* mid = f.monster("mid", {0, 0, -1.8f});
  TestCharacter* far = f.monster("far", {2.5f, 0, 0});
  auto* stomp = f.fire<DenialStomp>("Denial Stomp");
  ASSERT_NE(stomp, nullptr);
  // 0.2 s and then 0.35 s in total bracket the quarter-second delay before the stomp lands.
  f.runSeconds(0.2);
  EXPECT_EQ(taken(*near), 0.0f);  // not yet
  f.runSeconds(0.15);
  EXPECT_NEAR(taken(*near), 18.0f, 1e-3f);
  EXPECT_NEAR(taken(*mid), 18.0f, 1e-3f);
  EXPECT_EQ(taken(*far), 0.0f);  // in the sphere, but third by distance with two targets
  // Pushes away from the knight, horizontally, at 0.5 x 13 m/s.
  ASSERT_FALSE(near->incap()->pushVecs().empty());
  EXPECT_NEAR(near->incap()->pushVecs().back().push_perSec.x, 6.5f, 1e-3f);
  EXPECT_NEAR(near->incap()->pushVecs().back().push_perSec.z, 0.0f, 1e-3f);
  ASSERT_FALSE(mid->incap()->pushVecs().empty());
  EXPECT_NEAR(mid->incap()->pushVecs().back().push_perSec.z, -6.5f, 1e-3f);
  EXPECT_TRUE(far->incap()->pushVecs().empty());
  // No slow without the slow parameters.
  EXPECT_NEAR(near->character_stats().getCurrent_stat(StatName::movement_speed), 1.0f, 1e-4f);
  // It waits for the third monster of the sphere (never hit) to be gone.
  f.runSeconds(4);
  EXPECT_FALSE(stomp->isAlmostDisabled());
  // Taken before the frames in which the instance may be destroyed, after which the raw pointer
  // could no longer be used.
  engine::Handle<DenialStomp> h(stomp);
  f.world.destroy(&far->gameObject());
  f.run(3);
  f.run(3);
  EXPECT_TRUE(!h.get() || h->isAlmostDisabled());
}

TEST_F(OffensiveTest, DenialStompFindsTheGroundBelowTheKnightOrFallsBackToHisFeet) {
  // Half a metre up, so that a stomp centred on his feet (y = 0.5) and one centred on the ground
  // (y = 0) give different results.
  f.knight->transform().setPosition({0, 0.5f, 0});
  f.monster("m", {1, 0, 0});
  auto* airborne = f.fire<DenialStomp>("Denial Stomp");
  ASSERT_NE(airborne, nullptr);
  f.runSeconds(0.35);
  ASSERT_TRUE(airborne->stomped);
  EXPECT_NEAR(glm::length(airborne->stompCentre - glm::vec3(0, 0.5f, 0)), 0.0f, 1e-4f);  // no ground: his feet

  engine::GameObject* ground = f.world.createObject("ground");
  // The mask's lowest set bit is the layer index that setLayer() wants.
  ground->setLayer(std::countr_zero(QuickLayerMask::get().terrain));
  // Centre at -0.01 with a thickness of 0.02 puts the top face exactly at y = 0, the height
  // expected of the second stomp.
  ground->transform().setPosition({0, -0.01f, 0});
  ground->addComponent<engine::physics::BoxCollider>()->size = {40, 0.02f, 40};
  f.runSeconds(9);  // its cooldown
  auto* grounded = f.fire<DenialStomp>("Denial Stomp");
  ASSERT_NE(grounded, nullptr);
  f.runSeconds(0.35);
  ASSERT_TRUE(grounded->stomped);
  EXPECT_NEAR(grounded->stompCentre.y, 0.0f, 1e-3f);
  EXPECT_NEAR(grounded->stompCentre.x, 0.0f, 1e-3f);
}

// With all five stages the defaults grow from radius 3 to 4.5, targets 2 to 5, damage 18 to 42 and
// push 0.5 to 1.25. The slow is absent from the row and comes from the upgrades alone.
TEST_F(OffensiveTest, DenialStompStagesAddUpAndStageTwoSlows) {
  f.bought["Denial Stomp"] = 4;
  f.setDifficulty(4);
  TestCharacter* m = f.monster("m", {1, 0, 0});
  auto* stomp = f.fire<DenialStomp>("Denial Stomp");
  ASSERT_NE(stomp, nullptr);
  EXPECT_NEAR(stomp->_radius, 4.5f, 1e-4f);
  EXPECT_EQ(stomp->_numTargs, 5);
  EXPECT_NEAR(stomp->_dmg, -42.0f, 1e-4f);
  EXPECT_NEAR(stomp->_pushAmountPcnt, 1.25f, 1e-4f);
  EXPECT_NEAR(stomp->_slowPcnt, 0.5f, 1e-4f);
  EXPECT_NEAR(stomp->_slowDur, 0.75f, 1e-4f);
  // The stomp lands at about 0.25 s and its slow ends near 1 s, so the looks at 0.35 s and 1.35 s
  // fall inside and after it.
  f.runSeconds(0.35);
  EXPECT_NEAR(m->character_stats().getCurrent_stat(StatName::movement_speed), 0.5f, 1e-4f);
  f.runSeconds(1.0);  // the slow lasted 0.75 s
  EXPECT_NEAR(m->character_stats().getCurrent_stat(StatName::movement_speed), 1.0f, 1e-4f);
}

// Peer Pressure ------------------------------------------------------------------------------------------

TEST(PeerPressureRule, SharedChangeGrowsWithTheTargetsUpToTheCap) {
  // The expected change is b x (1 + c x (n - 1)), held at -80: -20 x 1.2 = -24 for three, -20 x 2
  // = -40 for five, and -70 x 1.5 = -105 becomes -80. The last row shows that the cap holds for a
  // single target too.
  struct Row {
    float b, c;
    int n;
    float expected;
  };
  const Row rows[] = {{-20, 0.1f, 1, -20}, {-20, 0.1f, 3, -24}, {-20, 0.25f, 5, -40}, {-70, 0.25f, 3, -80},
                      {-90, 0, 1, -80}};
  for (const Row& r : rows)
    EXPECT_NEAR(PeerPressure::sharedChange(r.b, r.c, r.n, 80), r.expected, 1e-4f) << r.b << " " << r.c << " " << r.n;
}

TEST_F(OffensiveTest, PeerPressureStrikesTheNearestAtOnceAndTheOthersLater) {
  TestCharacter* a = f.monster("a", {0.6f, 0, 1});
  TestCharacter* b = f.monster("b", {2.0f, 0, 1});
  TestCharacter* c = f.monster("c", {-2.5f, 0, 1});
  AbilityInfo& info = const_cast<AbilityInfo&>(f.info("Peer Pressure"));
  // The fraction is dropped before the bonus is applied. Kept, it would give 20.7 x 1.2 = 24.84
  // and fail the checks for 24 below.
  info.setParam_defaultValue("_baseDmg", 20.7f);  // used as 20
  auto* pp = f.fire<PeerPressure>("Peer Pressure");
  ASSERT_NE(pp, nullptr);
  ASSERT_EQ(pp->_affectedChars.size(), 3u);
  // The list starts with the nearest target, about 1.2 m away against 2.2 and 2.7 m for the
  // others, and that one is struck first.
  EXPECT_EQ(pp->_affectedChars[0].get(), a);
  f.run(3);
  EXPECT_NEAR(taken(*a), 24.0f, 1e-3f);  // 20 + 2 x 10% of 20
  EXPECT_EQ(taken(*b), 0.0f);
  f.runSeconds(0.35);
  EXPECT_NEAR(taken(*b), 24.0f, 1e-3f);
  EXPECT_NEAR(taken(*c), 24.0f, 1e-3f);
  // A further second shows that no target is struck again after its one hit.
  f.runSeconds(1);
  EXPECT_NEAR(taken(*a), 24.0f, 1e-3f);  // one hit each
}

TEST_F(OffensiveTest, PeerPressureWithoutTargetsEndsAtOnceAndATargetDyingEarlyIsSpared) {
  engine::Handle<PeerPressure> none(f.fire<PeerPressure>("Peer Pressure"));
  f.run(3);
  EXPECT_TRUE(!none.get() || none->isAlmostDisabled());

  f.runSeconds(1);
  TestCharacter* a = f.monster("a", {0.6f, 0, 1});
  TestCharacter* b = f.monster("b", {2.0f, 0, 1});
  auto* pp = f.fire<PeerPressure>("Peer Pressure");
  ASSERT_NE(pp, nullptr);
  // Marked as dying after the targets were chosen but before its own delayed hit. It still counts
  // towards the bonus, so the other takes 22 and not the 20 of a lone target.
  b->notify_will_die(false);
  f.runSeconds(0.5);
  EXPECT_NEAR(taken(*a), 22.0f, 1e-3f);  // n counts the dying target too: 20 + 10% of 20
  EXPECT_EQ(taken(*b), 0.0f);
}

// Group Strike and Apathy -----------------------------------------------------------------------------------

TEST_F(OffensiveTest, GroupStrikeHitsTheHealthiestWhateverTheirDistance) {
  // The healthiest stands farthest away and the weakest closest, so choosing by distance would hit
  // the wrong two.
  TestCharacter* full = f.monster("full", {3, 0, 0});
  TestCharacter* sixty = f.monster("sixty", {1, 0, 0});
  TestCharacter* thirty = f.monster("thirty", {0.5f, 0, 0});
  // Wounds the two nearer monsters beforehand, leaving 600 and 300 health against the full 1000.
  // With two targets allowed, the one at 300 is left out and its loss stays at 700.
  for (auto [m, dmg] : {std::pair{sixty, -400.0f}, std::pair{thirty, -700.0f}}) {
    TestStrike* s = f.ability(f.knight, dmg);
    m->GlueAbility(*s, 0, 1);
  }
  f.run(3);
  ASSERT_NEAR(AbilityField::health(*thirty), 300.0f, 1e-3f);
  auto* gs = f.fire<GroupStrike>("Group Strike");
  ASSERT_NE(gs, nullptr);
  f.run(3);
  EXPECT_NEAR(taken(*full), 26.0f, 1e-3f);
  EXPECT_NEAR(taken(*sixty), 426.0f, 1e-3f);
  EXPECT_NEAR(taken(*thirty), 700.0f, 1e-3f);
}

// Without a target the ability still lives its 3 s; 2.8 s and 3.2 s look at either side of that
// end.
TEST_F(OffensiveTest, GroupStrikeWithNoMonsterEndsAfterThreeSeconds) {
  engine::Handle<GroupStrike> gs(f.fire<GroupStrike>("Group Strike"));
  ASSERT_TRUE(gs.get());
  f.runSeconds(2.8);
  EXPECT_TRUE(gs.get() && !gs->isAlmostDisabled());
  f.runSeconds(0.4);
  EXPECT_TRUE(!gs.get() || gs->isAlmostDisabled());
}

TEST_F(OffensiveTest, ApathyCutsTheHealingItsTargetReceivesAndANewerOneReplacesIt) {
  TestCharacter* m = f.monster("m", {1, 0, 0}, 1000);
  // A wound of 200 first, so that there is lost health for the later heals to restore.
  TestStrike* wound = f.ability(f.knight, -200);
  m->GlueAbility(*wound, 0, 1);
  f.run(2);
  ASSERT_NE(f.fire<Apathy>("Apathy"), nullptr);
  f.run(3);
  EXPECT_NEAR(taken(*m), 210.0f, 1e-3f);  // the wound and Apathy's 10
  TestStrike* heal = f.ability(f.knight, 50);
  m->GlueAbility(*heal, 0, 1);
  f.run(2);
  ASSERT_FALSE(m->heals.empty());
  EXPECT_NEAR(m->heals.back(), 35.0f, 1e-3f);  // 50 cut by 30%
  // Counts the entries that change what the monster receives. One entry after the first hit is the
  // baseline for the same count after the second.
  EXPECT_EQ(m->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Taken, AbilityGist::Physical,
                                                   StatName::health)
                .size(),
            1u);
  // The first reduction lasts 4 s and is still running when the second arrives, so this is a true
  // replacement and not a new start after expiry.
  f.runSeconds(2);
  ASSERT_NE(f.fire<Apathy>("Apathy"), nullptr);
  f.run(3);
  EXPECT_EQ(m->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Taken, AbilityGist::Physical,
                                                   StatName::health)
                .size(),
            1u);  // replaced, not stacked
  // Applies a new heal of 50 and returns what the monster received, after two frames for it to
  // take effect. Those frames move the clock, though too little to matter to the half-second
  // margins below.
  auto healNow = [&] {
    TestStrike* h = f.ability(f.knight, 50);
    m->GlueAbility(*h, 0, 1);
    f.run(2);
    return m->heals.back();
  };
  f.runSeconds(2.5);  // 4.5 s after the first hit, 2.5 s after the second: still cut
  EXPECT_NEAR(healNow(), 35.0f, 1e-3f);
  f.runSeconds(2);  // 4.5 s after the second hit: over
  EXPECT_NEAR(healNow(), 50.0f, 1e-3f);
}

// Annihilate All Evil and Power Leap ------------------------------------------------------------------------

TEST_F(OffensiveTest, AnnihilateAllEvilKillsWithinTwentyMetresAndEndsItself) {
  // Lifted 0.3 m so that chest heights match and the distances are purely horizontal: 19 m lies
  // inside the 20 m reach and 21 m outside.
  engine::Handle<TestCharacter> in(f.monster("in", {0, 0.3f, 19}));  // chest 1.3 m up, as the knight's
  TestCharacter* out = f.monster("out", {0, 0.3f, 21});
  TestCharacter* dying = f.monster("dying", {0, 0.3f, 5});
  // Well within reach but already dying, so it must be passed over and lose no health.
  dying->notify_will_die(false);
  engine::Handle<AnnihilateAllEvil> aae(f.fire<AnnihilateAllEvil>("Annihilate All Evil"));
  ASSERT_TRUE(aae.get());
  f.run(3);
  // A killed monster may already have been removed, so an empty handle counts as dead as well.
  EXPECT_TRUE(!in.get() || in->dying);
  EXPECT_FALSE(out->dying);
  EXPECT_EQ(taken(*out), 0.0f);
  EXPECT_EQ(taken(*dying), 0.0f);
  f.runSeconds(1);
  EXPECT_TRUE(!aae.get() || aae->isAlmostDisabled());
}

TEST_F(OffensiveTest, PowerLeapDoesNothingAndEndsItself) {
  // Half a metre away, so a leap that did any harm around the knight would show in this monster's
  // health.
  TestCharacter* m = f.monster("m", {0.5f, 0, 0});
  engine::Handle<CharacterAbility> leap(f.fire("Power Leap"));
  ASSERT_TRUE(leap.get());
  f.runSeconds(1.2);
  EXPECT_TRUE(!leap.get() || leap->isAlmostDisabled());
  EXPECT_EQ(taken(*m), 0.0f);
}

TEST_F(OffensiveTest, ARestartEndsEveryAbilityAtOnceAndAPendingStompNeverHappens) {
  engine::Handle<TestCharacter> m(f.monster("m", {1, 0, 0}));
  engine::Handle<DenialStomp> stomp(f.fire<DenialStomp>("Denial Stomp"));
  ASSERT_TRUE(stomp.get());
  f.run(1);  // the restart group takes the new ability in at the end of its first frame
  Core::Restart_CurrentScenes();
  // Checked with no frame in between: the restart itself has to end the ability, not a later
  // update.
  EXPECT_TRUE(!stomp.get() || stomp->isAlmostDisabled());
  // Twice the stomp's quarter-second delay, so a hit that was still pending would have landed by
  // now.
  f.runSeconds(0.5);
  // The restart may take the monster away too; one that stays took no hit.
  if (m.get()) {
    EXPECT_EQ(taken(*m), 0.0f);
  }
}

// Regression: a count parameter far beyond int (an authored 1e30, or an upgrade sum) was cast to
// int, which is undefined; the counts are now held to int's range (NaN counts none).
TEST(TargetCountParameters, BeyondIntAreHeldToItsRangeAndTheAbilitiesRunOn) {
  struct Row {
    const char* ability;
    const char* parameter;
    // Fires the ability as its own class and returns its count, because each class keeps that
    // count in a member of its own.
    std::function<int32_t(AbilityField&)> fireAndCount;
  };
  const Row rows[] = {
      {"Rapid Punch", "_numTargets", [](AbilityField& w) { return w.fire<RapidPunch>("Rapid Punch")->_numTargets; }},
      {"Denial Stomp", "_numTargs", [](AbilityField& w) { return w.fire<DenialStomp>("Denial Stomp")->_numTargs; }},
      {"Group Strike", "_numAffectedTargets",
       [](AbilityField& w) { return w.fire<GroupStrike>("Group Strike")->_numAffectedTargets; }},
      {"Peer Pressure", "_numTargets", [](AbilityField& w) { return w.fire<PeerPressure>("Peer Pressure")->_numTargets; }},
  };
  // Values beyond the range stop at its ends, NaN becomes 0, and an ordinary fraction is cut
  // towards zero, so 2.9 gives 2.
  const std::pair<float, int32_t> values[] = {{1e30f, std::numeric_limits<int32_t>::max()},
                                              {-1e30f, std::numeric_limits<int32_t>::min()},
                                              {std::numeric_limits<float>::quiet_NaN(), 0},
                                              {2.9f, 2}};
  for (const Row& r : rows)
    for (const auto& [value, count] : values) {
      SCOPED_TRACE(::testing::Message() << r.ability << " " << r.parameter << " " << value);
      AbilityField w(offensiveRows());
      const_cast<AbilityInfo&>(w.info(r.ability)).setParam_defaultValue(r.parameter, value);
      // Gives the target search something to find, so that the extreme count is really used and
      // not just stored.
      w.monster("m", {0.5f, 0, 1});
      EXPECT_EQ(r.fireAndCount(w), count);
      // Lets the ability go on to its delayed hits with that count; reaching the end of the second
      // is the check.
      w.runSeconds(1);
    }
}

}  // namespace
}  // namespace hw::test

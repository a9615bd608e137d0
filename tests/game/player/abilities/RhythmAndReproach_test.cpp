// Rhythm of Fury (its window, the scene begin, the haste bonus, the weapon trail driven by the
// knight's animation events) and Cold Reproach (its nearest targets, the haste penalty that a newer
// use replaces, the lasting chill), fired through the knight's brain at test monsters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AbilityField.h"
#include "game/player/abilities/ColdReproach.h"
#include "game/player/abilities/RhythmOfFury.h"
#include "game/scenes/SceneBegin_Manager.h"

namespace hw::test {
namespace {

std::vector<CatalogueRow> rows() {
  return {
      {"RhythmOfFury", "Rhythm of Fury",
       {{"_timePeriod", 3.5f}, {"_dealtDmg", 14}, {"_extraDmg_toAdd", 10}, {"_maxRange", 3}, {"_numTargets", 2}}, ""},
      {"ColdReproach", "Cold Reproach",
       {{"_dmgDealt", 16}, {"_numAffectedTargets", 2}, {"_castTimeReduce", 25}, {"_castTimeDur", 2.5f}},
       R"(, "gist": "Magical", "_interruptTimePenalty": 1.0)"},
  };
}

class RhythmTest : public ::testing::Test {
 protected:
  RhythmTest() : f(rows()) {}
  static float taken(const TestCharacter& m) { return 1000 - AbilityField::health(m); }
  Guaranteed_AnimEvent event(const char* text, float fade) {
    Guaranteed_AnimEvent e;
    e._stringParam = text;
    e._floatParam = fade;
    return e;
  }
  AbilityField f;
};

TEST(RhythmOfFuryWindow, TheWindowIsInclusiveAtItsEnd) {
  struct Row {
    double now, last;
    float period;
    bool within;
  };
  const Row rows[] = {{10, 8, 2.5f, true}, {10.5, 8, 2.5f, true}, {10.5001, 8, 2.5f, false},
                      {10, RhythmOfFury::kNoUseYet, 3.5f, false}};
  for (const Row& r : rows) EXPECT_EQ(RhythmOfFury::isWithinWindow(r.now, r.last, r.period), r.within) << r.now;
}

TEST_F(RhythmTest, AUseWithinTheWindowOfThePreviousOneDealsExtraDamage) {
  TestCharacter* m = f.monster("m", {1, 0, 0});
  auto* first = f.fire<RhythmOfFury>("Rhythm of Fury");  // first use: the map does not know the knight
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->_isExtraDmg);
  f.run(3);
  EXPECT_NEAR(taken(*m), 14.0f, 1e-3f);
  f.runSeconds(1);
  auto* second = f.fire<RhythmOfFury>("Rhythm of Fury");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->_isExtraDmg);
  f.run(3);
  EXPECT_NEAR(taken(*m), 14.0f + 24.0f, 1e-3f);
  f.runSeconds(3);  // within 3.5 s of the second use: the window restarted with it
  auto* third = f.fire<RhythmOfFury>("Rhythm of Fury");
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->_isExtraDmg);
  f.runSeconds(4);  // past the window
  auto* late = f.fire<RhythmOfFury>("Rhythm of Fury");
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(late->_isExtraDmg);
}

TEST_F(RhythmTest, TheFirstUseAfterASceneBeginGetsNoExtraDamage) {
  ASSERT_NE(f.fire<RhythmOfFury>("Rhythm of Fury"), nullptr);
  f.runSeconds(0.5);
  SceneBegin_Manager::onSceneWithPlayer_Start()(true);
  EXPECT_EQ(RhythmOfFury::recentTime(f.knight), RhythmOfFury::kNoUseYet);
  auto* after = f.fire<RhythmOfFury>("Rhythm of Fury");
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(after->_isExtraDmg);
}

// The class-wide map by character: each its own time (a second use replaces it), past the few it
// holds in place too; a character made after another was destroyed is unknown to it (the map
// holds checked references); a scene begin forgets everyone.
TEST_F(RhythmTest, TheMapKeepsEachCharactersTimeAndKnowsNoCharacterMadeAfterOneWasDestroyed) {
  auto& map = RhythmOfFury::charToAbil_recentTime();
  map.clear();
  std::vector<AbilTarget*> chars;
  for (int i = 0; i < 7; ++i) chars.push_back(f.monster("m" + std::to_string(i), {20.0f + 3.0f * static_cast<float>(i), 0, 0}));
  for (size_t i = 0; i < chars.size(); ++i) map[engine::Handle<Character>(chars[i])] = 100.0 + static_cast<double>(i);
  map[engine::Handle<Character>(chars[2])] = 7;
  EXPECT_EQ(map.size(), chars.size());
  for (size_t i = 0; i < chars.size(); ++i)
    EXPECT_EQ(RhythmOfFury::recentTime(chars[i]), i == 2 ? 7.0 : 100.0 + static_cast<double>(i)) << i;
  EXPECT_EQ(RhythmOfFury::recentTime(f.knight), RhythmOfFury::kNoUseYet);
  f.world.destroy(&chars[6]->gameObject());
  f.run(1);
  AbilTarget* newcomer = f.monster("newcomer", {50, 0, 0});
  EXPECT_EQ(RhythmOfFury::recentTime(newcomer), RhythmOfFury::kNoUseYet);
  SceneBegin_Manager::onSceneWithPlayer_Start()(false);
  EXPECT_EQ(map.size(), 1u);  // the knight, at no use yet
  EXPECT_EQ(RhythmOfFury::recentTime(chars[0]), RhythmOfFury::kNoUseYet);
  EXPECT_EQ(RhythmOfFury::recentTime(f.knight), RhythmOfFury::kNoUseYet);
}

TEST_F(RhythmTest, StageTwoHasteBonusReplacesTheEarlierOne) {
  const float base = f.knight->character_stats().getCurrent_stat(StatName::haste);
  ASSERT_NE(f.fire<RhythmOfFury>("Rhythm of Fury"), nullptr);  // no stage: no bonus
  EXPECT_NEAR(f.knight->character_stats().getCurrent_stat(StatName::haste), base, 1e-4f);
  f.bought["Rhythm of Fury"] = 2;
  f.setDifficulty(2);
  f.runSeconds(0.5);
  auto* a = f.fire<RhythmOfFury>("Rhythm of Fury");
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->_hasteBonus_Pcnt, 0.25f, 1e-4f);
  EXPECT_NEAR(f.knight->character_stats().getCurrent_stat(StatName::haste), base * 1.25f, 1e-4f);
  f.runSeconds(2);
  ASSERT_NE(f.fire<RhythmOfFury>("Rhythm of Fury"), nullptr);
  EXPECT_NEAR(f.knight->character_stats().getCurrent_stat(StatName::haste), base * 1.25f, 1e-4f);  // not 1.5625
  f.runSeconds(2);  // 2 s after the second: still on (it lasts 3 s from the newest use)
  EXPECT_NEAR(f.knight->character_stats().getCurrent_stat(StatName::haste), base * 1.25f, 1e-4f);
  f.runSeconds(1.5);
  EXPECT_NEAR(f.knight->character_stats().getCurrent_stat(StatName::haste), base, 1e-4f);
}

TEST_F(RhythmTest, TheWeaponTrailFollowsTheKnightsEventsAndHoldsTheAbility) {
  engine::Handle<RhythmOfFury> r(f.fire<RhythmOfFury>("Rhythm of Fury"));
  ASSERT_TRUE(r.get());
  f.receiver->On_Abil_VFX(event("fade in trail", 0.1f), "ColdReproach");  // another sender: ignored
  EXPECT_FALSE(r->_vfxTrail_instance.get());
  f.receiver->On_Abil_VFX(event("fade in trail", 0.1f), "RhythmOfFury");
  ASSERT_TRUE(r->_vfxTrail_instance.get());  // on the bare right palm grip: the knight holds no weapon
  f.runSeconds(3.5);
  EXPECT_TRUE(r.get() && !r->isAlmostDisabled());  // the trail keeps it alive
  f.receiver->On_Abil_VFX(event("fade out trail THEN DESTROY IT", 0.2f), "RhythmOfFury");
  f.runSeconds(0.6);
  EXPECT_TRUE(!r.get() || r->isAlmostDisabled());
}

TEST_F(RhythmTest, WithoutEventsTheAbilityEndsThreeSecondsAfterItsBirth) {
  engine::Handle<RhythmOfFury> r(f.fire<RhythmOfFury>("Rhythm of Fury"));
  ASSERT_TRUE(r.get());
  f.runSeconds(2.8);
  EXPECT_TRUE(r.get() && !r->isAlmostDisabled());
  f.runSeconds(0.4);
  EXPECT_TRUE(!r.get() || r->isAlmostDisabled());
}

TEST_F(RhythmTest, ColdReproachStrikesTheNearestAndANewerHastePenaltyReplacesTheOlder) {
  TestCharacter* a = f.monster("a", {1, 0, 0});
  TestCharacter* b = f.monster("b", {0, 0, 1.5f});
  TestCharacter* c = f.monster("c", {-2.0f, 0, 0});
  const float haste = a->character_stats().getCurrent_stat(StatName::haste);
  auto* cr = f.fire<ColdReproach>("Cold Reproach");
  ASSERT_NE(cr, nullptr);
  f.run(3);
  EXPECT_NEAR(taken(*a), 16.0f, 1e-3f);
  EXPECT_NEAR(taken(*b), 16.0f, 1e-3f);
  EXPECT_EQ(taken(*c), 0.0f);  // third nearest
  EXPECT_NEAR(a->character_stats().getCurrent_stat(StatName::haste), haste * 0.75f, 1e-4f);
  EXPECT_EQ(CharacterAbility_withLastableVFX::_victim_lastingVFX_instances().count(engine::Handle<Character>(a)), 1u);
  f.runSeconds(2);
  ASSERT_NE(f.fire<ColdReproach>("Cold Reproach"), nullptr);
  f.run(3);
  EXPECT_NEAR(a->character_stats().getCurrent_stat(StatName::haste), haste * 0.75f, 1e-4f);  // replaced, not 0.5625
  f.runSeconds(2);  // 2 s after the second use: still on
  EXPECT_NEAR(a->character_stats().getCurrent_stat(StatName::haste), haste * 0.75f, 1e-4f);
  f.runSeconds(1);
  EXPECT_NEAR(a->character_stats().getCurrent_stat(StatName::haste), haste, 1e-4f);
}

}  // namespace
}  // namespace hw::test

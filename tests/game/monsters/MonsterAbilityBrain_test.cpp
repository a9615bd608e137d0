/*
 * Checks how a monster decides whom to turn on and how the marker shows it. AggroHolder keeps
 * points between 0 and 10 for tracked characters, and points given to one are taken from the
 * others. While the knight has none, a protected villager is drawn at random as the victim, and
 * the knight's next points clear that draw. The lead of the top entry gives a potency, which with
 * engagement picks the marker's colour. AggroTest sets up one engaged monster that already tracks
 * the knight, and the potency and marker fixtures build on it.
 */
#include <gtest/gtest.h>

#include <set>
#include "MonsterWorld.h"

#include "engine/core/random.h"
#include "game/combat/hud/CharacterSelectionMarker.h"
#include "tests/game/player/TestVillagerGroup.h"

namespace hw::test {
namespace {

class AggroTest : public ::testing::Test {
 protected:
  // The monster is deployed engaged and given one frame, after which the knight is in its list
  // with 0 points. The tests below count on that first entry.
  AggroTest() {
    m = w.deployed({0, 0, 0}, true);
    w.run(1);
  }
  AggroHolder& holder() { return *m.brain->aggroHolder(); }
  // Returns -1 for a character that isn't tracked. Points never fall below 0, so this can't be
  // mistaken for a tracked character without points.
  float aggroOf(const Character* c) {
    for (const auto& e : holder().aggroChars())
      if (e._character.get() == c) return e._aggro;
    return -1;
  }
  MonsterWorld w;
  MonsterWorld::Made m{};
};

TEST_F(AggroTest, TheKnightIsTrackedAtZeroAndIsTheTargetWithoutVillagers) {
  ASSERT_EQ(holder().aggroChars().size(), 1u);
  EXPECT_EQ(aggroOf(w.knight), 0.0f);
  EXPECT_EQ(holder().mostAggroedChar(), w.knight) << "the only tracked entry stays the target";
  w.run(30);
  EXPECT_EQ(m.brain->currentTarget(), w.knight);
  // With no villager to turn to, the knight holds the monster's full attention even at 0 points,
  // so the potency is 1 and not 0.
  EXPECT_FLOAT_EQ(holder().topAggro_potency(3), 1.0f);
}

TEST_F(AggroTest, ZeroSumAddClampsToZeroAndTen) {
  TestCharacter* other = w.character("second knight");
  w.run(1);
  holder().Add_points_to_aggroChar(other, 7);
  EXPECT_FLOAT_EQ(aggroOf(other), 7);
  EXPECT_FLOAT_EQ(aggroOf(w.knight), 0) << "lowered by 7, not below 0";
  holder().Add_points_to_aggroChar(other, 7);
  EXPECT_FLOAT_EQ(aggroOf(other), 10) << "two hits give 10, not 14";
  // The second character's points were cut to 10 and the surplus was lost, so taking 4 leaves 6.
  // Had 14 been kept, 10 would remain here.
  holder().Add_points_to_aggroChar(w.knight, 4);
  EXPECT_FLOAT_EQ(aggroOf(w.knight), 4);
  EXPECT_FLOAT_EQ(aggroOf(other), 6);
  EXPECT_EQ(holder().mostAggroed_aggroChar(), other);
  EXPECT_EQ(holder().leastAggroed_aggroChar(), w.knight);
  EXPECT_FLOAT_EQ(holder().most_aggroChar_aggro(), 6);
  EXPECT_FLOAT_EQ(holder().least_aggroChar_aggro(), 4);
}

// The knight alone in the list: each add sets its points (clamped, one after another) and makes
// it both the most and the least aggroed at those points; points above 0 clear a drawn victim.
TEST_F(AggroTest, AlonePointsMakeTheKnightMostAndLeastAndClearTheVictimAboveZero) {
  TestCharacter* villager = w.character("villager");
  w.run(1);
  holder().addProtectedCharacter(villager);
  // The victim column depends on the points before the add as well as after it. At -20 the knight
  // still had 10 when asked, so no villager was drawn, and reaching 0 doesn't draw one. The next
  // step asks at 0, draws the villager, and adding -1 keeps both the zero and the draw. The step
  // of 9 goes from 2 to 11 and is cut to 10.
  struct Step {
    float add, aggro;
    bool victim;  // the villager is the drawn victim after the add
  } steps[] = {{0, 0, true},     {3, 3, false},  {-1, 2, false}, {9, 10, false},
               {-20, 0, false}, {-1, 0, true}, {0.25f, 0.25f, false}};
  for (const Step& k : steps) {
    // The return value isn't needed. The call is made for its side effect, since asking for the
    // target is what draws a victim.
    holder().mostAggroedChar();  // draws the villager while the knight has no points
    holder().Add_points_to_aggroChar(w.knight, k.add);
    EXPECT_FLOAT_EQ(aggroOf(w.knight), k.aggro) << k.add;
    EXPECT_EQ(holder().mostAggroed_aggroChar(), w.knight) << k.add;
    EXPECT_EQ(holder().leastAggroed_aggroChar(), w.knight) << k.add;
    EXPECT_FLOAT_EQ(holder().most_aggroChar_aggro(), k.aggro) << k.add;
    EXPECT_FLOAT_EQ(holder().least_aggroChar_aggro(), k.aggro) << k.add;
    EXPECT_EQ(holder().protectedVictim() == villager, k.victim) << k.add;
  }
}

TEST_F(AggroTest, PointsForNoneOrForADyingCharacterAreIgnored) {
  TestCharacter* dying = w.character("dying");
  w.run(1);
  // From this notice on the character can't gain points, although its object still exists. The
  // list must keep the knight as its only entry.
  dying->notify_will_die(false);
  holder().Add_points_to_aggroChar(dying, 5);
  holder().Add_points_to_aggroChar(nullptr, 5);
  EXPECT_EQ(holder().aggroChars().size(), 1u);
}

TEST_F(AggroTest, TiesGoToTheFirstInList) {
  TestCharacter* b = w.character("b");
  TestCharacter* c = w.character("c");
  w.run(1);
  // Adding 0 points puts a character in the list without lowering anyone. This fixes the order as
  // knight, b, c before the points that lead to the tie.
  holder().Add_points_to_aggroChar(b, 0);
  holder().Add_points_to_aggroChar(c, 0);
  holder().Add_points_to_aggroChar(w.knight, 5);
  holder().Add_points_to_aggroChar(b, 5);     // knight 0, b 5
  holder().Add_points_to_aggroChar(c, 5);     // knight 0, b 0, c 5
  // Lifts b from 0 to 2.5 and lowers c from 5 to 2.5. The two now tie for the top, and b wins by
  // standing earlier in the list, not by having gained last.
  holder().Add_points_to_aggroChar(b, 2.5f);  // b 2.5, c 2.5
  EXPECT_EQ(holder().mostAggroed_aggroChar(), b);
  EXPECT_EQ(holder().leastAggroed_aggroChar(), w.knight);
}

TEST_F(AggroTest, AHitFadesOverSevenSecondsAndThenAVillagerIsDrawn) {
  TestCharacter* villager = w.character("villager");
  w.run(1);
  holder().addProtectedCharacter(villager);
  EXPECT_EQ(holder().mostAggroedChar(), villager);
  // Points fade by one a second, so a single 60th of a second takes 7 down to 7 - 1/60, as checked
  // two lines below.
  m.brain->GrowAggro_by_nUnits(w.knight, 7);
  w.run(1);
  EXPECT_EQ(m.brain->currentTarget(), w.knight);
  EXPECT_NEAR(aggroOf(w.knight), 7.0f - 1.0f / 60, 1e-3);
  // After about 6.5 s the knight has roughly half a point left, which is still enough to stay the
  // target. The next second uses it up, the value stops at 0, and the villager takes over.
  const double until = w.time() + 6.5;
  while (w.time() < until) w.run(1);
  EXPECT_EQ(m.brain->currentTarget(), w.knight);
  const double later = w.time() + 1.0;
  while (w.time() < later) w.run(1);
  EXPECT_FLOAT_EQ(aggroOf(w.knight), 0);
  EXPECT_EQ(m.brain->currentTarget(), villager);
}

TEST_F(AggroTest, TheVictimIsDrawnAmongAllProtectedAndKeptUntilTheKnightTakesOver) {
  std::vector<TestCharacter*> villagers{w.character("v1"), w.character("v2"), w.character("v3")};
  w.run(1);
  for (auto* v : villagers) holder().addProtectedCharacter(v);
  std::set<Character*> drawn;
  // Each seed gives an independent draw, so over 39 of them every one of the three villagers
  // should turn up. The seeds are fixed, which makes the outcome the same on every run.
  for (uint64_t seed = 1; seed < 40; ++seed) {
    engine::Random::shared().seed(seed);
    // Adding a point and taking it back leaves the knight at 0 but without a drawn victim. Without
    // this pair the first villager would be kept through every seed.
    holder().Add_points_to_aggroChar(w.knight, 1);  // clears the victim
    holder().Add_points_to_aggroChar(w.knight, -1);
    Character* v = holder().mostAggroedChar();
    EXPECT_EQ(holder().mostAggroedChar(), v) << "kept while the knight has none";
    drawn.insert(v);
  }
  EXPECT_EQ(drawn.size(), 3u);
}

// The villagers already in the scene's group when a monster wakes are protected from the start (a
// dying one is not); a monster with no group in its world protects nobody.
TEST(MonsterAggroAtWake, AMonsterWakingAmongVillagersProtectsTheLivingOnes) {
  MonsterWorld w;
  auto& r = engine::TypeRegistry::instance();
  // The type registry is shared by the whole test process, so the type is added only when no
  // earlier test has done so.
  if (!r.find<TestVillagerGroup>()) r.add<TestVillagerGroup, engine::Component>("TestVillagerGroup");
  // This monster has to wake before the group object is created, as it stands for a world without
  // villagers.
  MonsterWorld::Made alone = w.deployed({0, 0, 0}, true);
  auto* group = w.world.createObject("villager group")->addComponent<TestVillagerGroup>();
  TestCharacter* v1 = w.character("v1");
  TestCharacter* v2 = w.character("v2");
  TestCharacter* dying = w.character("dying");
  // The dying one sits between the other two, so skipping it must not cut the list short.
  group->villagers = {v1, dying, v2};
  w.run(1);
  dying->notify_will_die(false);
  MonsterWorld::Made m = w.deployed({0, 0, 0}, true);
  w.run(1);
  AggroHolder& holder = *m.brain->aggroHolder();
  EXPECT_EQ(holder.numProtectedChars(), 2);
  Character* target = m.brain->currentTarget();
  EXPECT_TRUE(target == v1 || target == v2) << "the knight has no points, so a villager is the target";
  EXPECT_EQ(alone.brain->aggroHolder()->numProtectedChars(), 0) << "woke before the group existed";
}

TEST_F(AggroTest, ADyingKnightIsForgottenAndTheMonsterTurnsOnAVillager) {
  TestCharacter* villager = w.character("villager");
  w.run(1);
  holder().addProtectedCharacter(villager);
  m.brain->GrowAggro_by_nUnits(w.knight, 7);
  w.knight->notify_will_die(false);
  // The entry goes during the notice itself, with no frame run in between. The cached top
  // character and its points have to be reset along with it, or they would still name the knight.
  EXPECT_TRUE(holder().aggroChars().empty());
  EXPECT_EQ(holder().mostAggroed_aggroChar(), nullptr);
  EXPECT_FLOAT_EQ(holder().most_aggroChar_aggro(), 0);
  EXPECT_EQ(holder().mostAggroedChar(), villager);
  villager->notify_will_die(false);
  EXPECT_EQ(holder().numProtectedChars(), 0);
}

TEST_F(AggroTest, ForgettingAMiddleEntryRecomparesTheRest) {
  TestCharacter* b = w.character("b");
  TestCharacter* c = w.character("c");
  w.run(1);
  holder().Add_points_to_aggroChar(b, 0);
  holder().Add_points_to_aggroChar(c, 0);
  holder().Add_points_to_aggroChar(c, 6);  // knight 0, b 0, c 6
  // Brings c down from 6 to 3, level with b, and b leads as the earlier entry. Forgetting b
  // therefore removes the current top, and c must be found by comparing again.
  holder().Add_points_to_aggroChar(b, 3);  // b 3, c 3
  holder().Add_points_to_aggroChar(w.knight, 0);
  holder().forgetCharacter(b, false);
  EXPECT_EQ(holder().aggroChars().size(), 2u);
  EXPECT_EQ(holder().mostAggroed_aggroChar(), c);
  EXPECT_EQ(holder().leastAggroed_aggroChar(), w.knight);
}

// More aggroed and protected characters than the holder keeps in place: the zero-sum rule, the
// order of the entries and forgetting across the in-place room hold as for a few.
TEST_F(AggroTest, MoreCharactersThanKeptInPlaceKeepTheZeroSumRuleAndTheirOrder) {
  std::vector<TestCharacter*> others;
  // Three more than fit in place, plus the knight, so the list has to grow past its in-place room
  // while points are being added.
  const size_t count = AggroHolder::kAggroCharsInPlace + 3;
  for (size_t i = 0; i < count; ++i) others.push_back(w.character("other " + std::to_string(i)));
  std::vector<TestCharacter*> villagers;
  for (size_t i = 0; i < AggroHolder::kProtectCharsInPlace + 2; ++i)
    villagers.push_back(w.character("villager " + std::to_string(i)));
  w.run(1);
  // The points rise by one with each character. Entry i holds i + 1 when the next add takes i + 2
  // from it, so it drops to 0 and only the last keeps its points.
  for (size_t i = 0; i < count; ++i) holder().Add_points_to_aggroChar(others[i], 1.0f + static_cast<float>(i));
  ASSERT_EQ(holder().aggroChars().size(), count + 1);
  EXPECT_EQ(holder().aggroChars()[0]._character.get(), w.knight) << "the first tracked stays first";
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(holder().aggroChars()[i + 1]._character.get(), others[i]) << i;
  // Each add lowers every other entry by its points (clamped at 0): the last one added keeps its
  // points, the one before keeps its own less the last one's, and so on.
  EXPECT_FLOAT_EQ(aggroOf(others[count - 1]), static_cast<float>(count));
  for (size_t i = 0; i + 1 < count; ++i) EXPECT_FLOAT_EQ(aggroOf(others[i]), 0.0f) << i;
  EXPECT_EQ(holder().mostAggroed_aggroChar(), others[count - 1]);
  holder().forgetCharacter(others[1], false);
  // Removes the entry just before the leader, so the leader moves within the list and must still
  // be named as the top afterwards. The list held count + 1 entries and now holds count - 1.
  holder().forgetCharacter(others[count - 2], false);
  ASSERT_EQ(holder().aggroChars().size(), count - 1);
  EXPECT_EQ(holder().aggroChars()[2]._character.get(), others[2]) << "the rest keep their order";
  EXPECT_EQ(holder().mostAggroed_aggroChar(), others[count - 1]);

  for (TestCharacter* v : villagers) holder().addProtectedCharacter(v);
  EXPECT_EQ(holder().numProtectedChars(), static_cast<int>(villagers.size()));
  // The first and the last protected villager die, which covers both ends of the list. The
  // survivors keep their order, so slot i now holds villager i + 1.
  villagers[0]->notify_will_die(false);
  villagers.back()->notify_will_die(false);
  EXPECT_EQ(holder().numProtectedChars(), static_cast<int>(villagers.size()) - 2);
  ASSERT_EQ(holder().protectChars().size(), villagers.size() - 2);
  for (size_t i = 0; i < holder().protectChars().size(); ++i)
    EXPECT_EQ(holder().protectChars()[i].get(), villagers[i + 1]) << i;
}

// Protecting the same villager twice makes two entries, which also count twice. A single death has
// to remove both, or the holder would go on protecting a dying character.
TEST_F(AggroTest, AVillagerProtectedTwiceIsForgottenTwice) {
  TestCharacter* villager = w.character("villager");
  w.run(1);
  holder().addProtectedCharacter(villager);
  holder().addProtectedCharacter(villager);
  EXPECT_EQ(holder().numProtectedChars(), 2);
  villager->notify_will_die(false);
  EXPECT_EQ(holder().numProtectedChars(), 0);
}

TEST_F(AggroTest, RestartEmptiesBothLists) {
  TestCharacter* villager = w.character("villager");
  w.run(1);
  holder().addProtectedCharacter(villager);
  m.brain->GrowAggro_by_nUnits(w.knight, 7);
  // Restart has to clear the cached top points as well as the lists, and must end the listening
  // for deaths too.
  holder().OnSceneRestart();
  EXPECT_TRUE(holder().aggroChars().empty());
  EXPECT_EQ(holder().numProtectedChars(), 0);
  EXPECT_FLOAT_EQ(holder().most_aggroChar_aggro(), 0);
  villager->notify_will_die(false);  // no subscription left to reach the holder
  EXPECT_EQ(holder().numProtectedChars(), 0);
}

// Points are given to the knight first and to the other character second, so the second amount
// also lowers the first. Given 8 and then 3, the knight ends at 5, the other at 3, and the gap is
// 2.
struct PotencyCase {
  const char* name;
  bool villagers;
  float knightAggro;  // points given to the knight
  float otherAggro;   // points given to a second character after the knight (-1: none tracked)
  float potency;
};

class Potency : public AggroTest, public ::testing::WithParamInterface<PotencyCase> {};

TEST_P(Potency, OfTheTopAggro) {
  const PotencyCase& p = GetParam();
  if (p.villagers) holder().addProtectedCharacter(w.character("villager"));
  holder().Add_points_to_aggroChar(w.knight, p.knightAggro);
  if (p.otherAggro >= 0) {
    TestCharacter* other = w.character("other");
    // Enters the second character with 0 points first, so a case with an otherAggro of 0 would
    // still have two entries.
    holder().Add_points_to_aggroChar(other, 0);
    holder().Add_points_to_aggroChar(other, p.otherAggro);
  }
  EXPECT_NEAR(holder().topAggro_potency(3), p.potency, 1e-5) << p.name;
}

// A single entry is measured by its own points when there are villagers: 1 of 3 gives a third, and
// 6 of 3 is capped at 1. Without villagers it always counts as 1. Two entries are measured by the
// gap between them, so a tie gives 0.
INSTANTIATE_TEST_SUITE_P(Table, Potency,
                         ::testing::Values(PotencyCase{"nothing, no villagers", false, 0, -1, 1},
                                           PotencyCase{"nothing, villagers", true, 0, -1, 0},
                                           PotencyCase{"one entry, villagers, 1", true, 1, -1, 1.0f / 3},
                                           PotencyCase{"one entry, villagers, 6", true, 6, -1, 1},
                                           PotencyCase{"one entry, no villagers", false, 1, -1, 1},
                                           PotencyCase{"two entries, gap 2", false, 8, 3,
                                                       (5.0f - 3.0f) / 3},                       // knight 5, other 3
                                           PotencyCase{"two entries, gap 0", false, 6, 3, 0}));  // knight 3, other 3

class MarkerTest : public AggroTest {
 protected:
  glm::vec4 colour() { return m.brain->markerColor_byPlayerAggro(); }
};

TEST_F(MarkerTest, ColoursByWhoHoldsTheAggro) {
  // The colour goes up with the potency. The steps below use 3 as full strength: one point gives a
  // third and the middle colour, while 1.5 points give a half and already the strongest.
  holder().Add_points_to_aggroChar(w.knight, 2);
  EXPECT_EQ(colour(), MonsterAbilityBrain::aggro_toColor[2]) << "no villagers: potency 1";
  holder().addProtectedCharacter(w.character("villager"));
  holder().Add_points_to_aggroChar(w.knight, -1);  // 1 point: potency 1/3
  EXPECT_EQ(colour(), MonsterAbilityBrain::aggro_toColor[1]);
  holder().Add_points_to_aggroChar(w.knight, 0.5f);  // 1.5 points: potency 0.5
  EXPECT_EQ(colour(), MonsterAbilityBrain::aggro_toColor[2]);
  // Goes down from 1.5 and stops at 0, so the villager becomes the target and the colour falls to
  // the first entry.
  holder().Add_points_to_aggroChar(w.knight, -5);
  EXPECT_EQ(colour(), MonsterAbilityBrain::aggro_toColor[0]) << "a villager targeted";
  m.monster->isEngaged(false);
  EXPECT_EQ(colour(), MonsterAbilityBrain::kNotEngagedColor);
}

// Besides the marker's colour the tint leaves one trace: the draw of a protected victim. A victim
// whose object is gone (destroyed without dying) is drawn again at the next ask, so an engaged
// monster's tint draws as its target choice does, with a marker or without one; one not engaged
// draws nothing for its tint.
TEST_F(MarkerTest, TheTintDrawsAVictimAsATargetChoiceDoesWithOrWithoutAMarker) {
  TestCharacter* villager = w.character("villager");
  TestCharacter* other = w.character("other villager");
  w.run(1);
  holder().addProtectedCharacter(villager);
  holder().addProtectedCharacter(other);
  // Destroying the objects without a death notice leaves both entries in the protected list, now
  // pointing at nothing. No draw can find a living victim, so each case below starts in need of
  // one.
  w.world.destroyImmediate(&villager->gameObject());
  w.world.destroyImmediate(&other->gameObject());
  engine::GameObject* markerObject = w.world.createObject("marker");
  auto* marker = markerObject->addComponent<CharacterSelectionMarker>();
  struct Case {
    const char* what;
    bool withMarker, engaged;
    int draws;
  } cases[] = {{"no marker", false, true, 1}, {"a marker", true, true, 1}, {"not engaged", false, false, 0}};
  for (const Case& k : cases) {
    m.monster->setSelectionMarker(k.withMarker ? marker : nullptr);
    m.monster->isEngaged(k.engaged);
    ASSERT_TRUE(holder().needsVictimDraw()) << k.what;
    // The shared generator and a local one start from the same seed. The local one is advanced by
    // the number of draws expected, and if both then give the same next value, the tint used
    // exactly that many.
    engine::Random::shared().seed(77);
    engine::Random expected(77);
    // The range matches the two entries that are still listed, though their objects are gone.
    for (int i = 0; i < k.draws; ++i) expected.range(0, 2);
    m.brain->MarkerColor_byPlayerAggro();
    EXPECT_EQ(engine::Random::shared().next(), expected.next()) << k.what;
  }
}

}  // namespace
}  // namespace hw::test

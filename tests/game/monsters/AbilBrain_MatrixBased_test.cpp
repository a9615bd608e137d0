// The matrix brain: interpolation, matrix shape, the weighted rolls, the decision order, and the
// routines that carry decisions out (with a movement-controller double).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/random.h"
#include "tests/game/monsters/MatrixBrainDoubles.h"

namespace hw::test {
namespace {

// Interpolation ------------------------------------------------------------------------------------------

/// A behaviour matrix whose cell [r][c] has _attack = 10 r + c, _buff = r, _heal = c.
std::vector<BehavePrefs_Row> numberedBehave() {
  // Row and cell numbers are packed into one attack value so that a blend reads back as its
  // position: attack equals 10 times the fractional row plus the fractional cell. A result of 4.0
  // can only be row 0.4 at cell 0 as long as the sample stays in the first column.
  std::vector<BehavePrefs_Row> m(3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m[size_t(r)].row.push_back(BMB_BehavePreference{10.0f * float(r) + float(c), float(r), float(c)});
  return m;
}

TEST(MatrixInterpolation, CellsAtCentresAndEdgesAndBetween) {
  const auto m = numberedBehave();
  struct Case {
    float x01, y01, attack;
  } cases[] = {
      {0.0f, 0.0f, 0.0f},     // cell [0][0]
      {1.0f, 1.0f, 22.0f},    // cell [2][2]
      {0.5f, 0.5f, 11.0f},    // cell [1][1]
      {0.1f, 0.3f, 4.0f},     // tx 0 (below the first centre), ty = (0.3 - 0.1667) / 0.3333 = 0.4
      {0.8333f, 0.0f, 2.0f},  // the upper cell centre is 0.8333
      {0.0f, 0.833f, 20.0f},  // the upper row centre is 0.833
      {0.5f, 0.1f, 1.0f},     // row 0, cell 1
      {0.1f, 0.5f, 10.0f},    // row 1, cell 0
  };
  for (const Case& c : cases) {
    // The matrix is indexed row first, but the call takes x (the cell) before y (the row). The
    // last two table cases, 1.0 and 10.0, differ only in that order and would trade places if it
    // were reversed.
    const BMB_BehavePreference p = AbilBrain_MatrixBased::lerpedMatrixEntry(m, c.x01, c.y01);
    EXPECT_NEAR(p._attack, c.attack, 0.01f) << "x " << c.x01 << " y " << c.y01;
  }
  // The other fields follow the same rule: rows by y, cells by x.
  const BMB_BehavePreference mid = AbilBrain_MatrixBased::lerpedMatrixEntry(m, 0.6666f, 0.6665f);
  // Both coordinates sit halfway between the middle centre 0.5 and the upper one: (0.6665 - 0.5) /
  // (0.833 - 0.5) = 0.5, so the row position is 1 + 0.5 = 1.5, and the cell position comes out the
  // same way.
  EXPECT_NEAR(mid._buff, 1.5f, 0.01f);
  EXPECT_NEAR(mid._heal, 1.5f, 0.01f);
}

// Focus grows only along the cells and run-away only along the rows, each through 0, 0.5 and 1.
// With x 0.1 and y 0.95, exchanged axes would return 1 and 0 instead of the expected 0 and 1, so
// the two checks together pin the axis of each field.
TEST(MatrixInterpolation, SelfOthersCellsMixFieldByField) {
  std::vector<SelfOthers_Prefs_Row> m(3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[size_t(r)].row.push_back({float(c) * 0.5f, float(r) * 0.5f});
  const BMB_SelfOthers_Preference p = AbilBrain_MatrixBased::lerpedMatrixEntry(m, 0.1f, 0.95f);
  EXPECT_FLOAT_EQ(p._focusSelf_focusOthers, 0.0f);  // cell 0 below the first cell centre
  EXPECT_FLOAT_EQ(p._runAway, 1.0f);                // row 2 above the upper row centre
}

// Follows a matrix through its repairs: empty ones are filled when the monster is created, then
// both are damaged by hand and verifyMatrixSizes has to mend them in place. The last check covers
// the static interpolation, which gets a matrix that no brain has mended.
TEST(MatrixShape, EmptyMatricesAndRowsGetNewCellsOtherShapesAreMadeThreeByThree) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  TestMatrixBrain& b = *made.brain;
  // Created with empty matrices: both are 3x3 of new cells.
  ASSERT_EQ(b._aggroTargHP_vsPartnerHP.size(), 3u);
  for (const auto& r : b._aggroTargHP_vsPartnerHP) {
    ASSERT_EQ(r.row.size(), 3u);
    // These are the values of a new cell: attack 1 and the rest 0 here, full focus on others and
    // no running away below. A brain without authored matrices therefore leans towards attacking.
    EXPECT_EQ(r.row[1]._attack, 1.0f);
    EXPECT_EQ(r.row[1]._buff, 0.0f);
  }
  for (const auto& r : b._HelpSelfOrHelpOthers) {
    ASSERT_EQ(r.row.size(), 3u);
    EXPECT_EQ(r.row[2]._focusSelf_focusOthers, 1.0f);
    EXPECT_EQ(r.row[2]._runAway, 0.0f);
  }
  // Two rows, one of them empty: logged, padded to 3x3, the authored cells kept.
  b._aggroTargHP_vsPartnerHP = uniformBehave(0, 5, 0);
  // The matrix now has one full row, one row that is emptied next, and no third row. Its authored
  // buff of 5 differs from a new cell's 0, which lets the later check tell a kept cell from a
  // replaced one.
  b._aggroTargHP_vsPartnerHP.resize(2);
  b._aggroTargHP_vsPartnerHP[1].row.clear();
  b._HelpSelfOrHelpOthers = uniformSelfOthers(0.5f, 0);
  // This row is too long rather than too short: its fourth cell has to be cut off again, so the
  // repair must trim as well as pad.
  b._HelpSelfOrHelpOthers[0].row.resize(4);
  // The capture has to exist before the verification runs, or the message about the shape would be
  // missed.
  engine::LogCapture capture;
  // False reports that the shape was wrong on entry, even though the matrices are already mended
  // when the call returns. A second call on the mended matrices therefore returns true.
  EXPECT_FALSE(b.verifyMatrixSizes());
  EXPECT_TRUE(capture.contains("is not 3x3"));
  ASSERT_EQ(b._aggroTargHP_vsPartnerHP.size(), 3u);
  EXPECT_EQ(b._aggroTargHP_vsPartnerHP[0].row[0]._buff, 5.0f);
  EXPECT_EQ(b._aggroTargHP_vsPartnerHP[1].row.size(), 3u);
  EXPECT_EQ(b._HelpSelfOrHelpOthers[0].row.size(), 3u);
  EXPECT_TRUE(b.verifyMatrixSizes());
  // A matrix of another shape handed to the interpolation gives a new cell rather than reading out of range.
  std::vector<BehavePrefs_Row> small(1);
  // The single row holds no cells at all, so there is nothing to blend. The 1 is the attack weight
  // of a new cell.
  EXPECT_EQ(AbilBrain_MatrixBased::lerpedMatrixEntry(small, 0.5f, 0.5f)._attack, 1.0f);
}

// Rolls ---------------------------------------------------------------------------------------------------------

TEST(MatrixRolls, CategoryRollFollowsWeightsAndSkipsCategoriesWithoutAbilities) {
  struct Case {
    BMB_BehavePreference cell;
    // Number of abilities available in the attack, buff and heal categories. A zero takes that
    // category's weight out of the total: weights {5, 1, 3} with no attack ability leave 1 + 3 =
    // 4, hence shares of 0.25 and 0.75.
    int nA, nB, nH;
    double attack, buff, heal;  // expected shares
  } cases[] = {
      {{1, 3, 0}, 1, 1, 1, 0.25, 0.75, 0.0},
      {{0, 1, 1}, 0, 2, 1, 0.0, 0.5, 0.5},
      {{5, 1, 3}, 0, 1, 1, 0.0, 0.25, 0.75},  // no attack ability: its weight does not count
      {{0, 0, 0}, 1, 1, 1, 0.0, 0.0, 0.0},    // nothing at total weight 0
      {{0, 2, 2}, 3, 0, 0, 0.0, 0.0, 0.0},    // only attacks, weight 0: nothing
  };
  // The fixed seed makes the shares repeatable from run to run. One generator serves the whole
  // table, so adding or moving a case changes the rolls of the cases after it.
  engine::Random random(7);
  constexpr int kRolls = 4000;
  for (const Case& c : cases) {
    int a = 0, b = 0, h = 0;
    for (int i = 0; i < kRolls; ++i) {
      // The flags are deliberately not initialised here: the roll must write all three on every
      // call, including when it chooses nothing.
      bool sa, sb, sh;
      c.cell.cummulProbabil_roll(sa, sb, sh, c.nA, c.nB, c.nH, random);
      // One roll picks a single category or none. Without this check, two flags raised together
      // could still give plausible shares.
      EXPECT_LE(int(sa) + int(sb) + int(sh), 1);
      a += sa;
      b += sb;
      h += sh;
    }
    // 4000 rolls: one standard deviation of a share is at most 0.008; 0.05 is over six.
    EXPECT_NEAR(a / double(kRolls), c.attack, 0.05);
    EXPECT_NEAR(b / double(kRolls), c.buff, 0.05);
    EXPECT_NEAR(h / double(kRolls), c.heal, 0.05);
  }
}

// With weights 1 and 3 the second ability should win 3 / (1 + 3) = 0.75 of the rolls. Abilities
// are told apart by address, so the two infos need no contents.
TEST(MatrixRolls, AbilityChoiceByWeightAllZeroGivesTheFirst) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  AbilityInfo one, three;
  AbilChooseRules r1, r3;
  r1.choose_cummulWeight = 1;
  r3.choose_cummulWeight = 3;
  made.brain->setRule(&one, r1);
  made.brain->setRule(&three, r3);
  const AbilityInfo* list[] = {&one, &three};
  int second = 0;
  constexpr int kRolls = 4000;
  for (int i = 0; i < kRolls; ++i) second += made.brain->chooseAbility_byProbabil(list) == &three;
  EXPECT_NEAR(second / double(kRolls), 0.75, 0.05);

  // Giving a rule to the same ability again replaces the earlier one. If the old weights of 1 and
  // 3 still applied, fifty rolls in a row for the first ability would be practically impossible.
  r1.choose_cummulWeight = 0;
  r3.choose_cummulWeight = 0;
  made.brain->setRule(&one, r1);
  made.brain->setRule(&three, r3);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(made.brain->chooseAbility_byProbabil(list), &one);
  // An empty list yields null, so the first-ability fallback for zero weights must not be reached
  // without an entry to return.
  EXPECT_EQ(made.brain->chooseAbility_byProbabil({}), nullptr);
}

// The decision ---------------------------------------------------------------------------------------------

/// An overrider record whose every action records its decision's name.
struct Recorder {
  std::vector<std::string> taken;
  ChosenDecisionCallbacks callbacks;
  // Each action captures this recorder by pointer, so a Recorder must stay where it was built: a
  // copied or moved one would carry callbacks that still write into the first object's list. The
  // names are string literals, which makes keeping the bare pointer valid.
  Recorder() {
    auto rec = [this](const char* name) { return [this, name] { taken.emplace_back(name); }; };
    callbacks._wander_untilEngaged = rec("wander");
    callbacks._runAway = rec("runAway");
    callbacks._attack_aggroTarg = rec("attack");
    callbacks._buffSelf = rec("buffSelf");
    callbacks._buffPartners = rec("buffPartners");
    callbacks._healSelf = rec("healSelf");
    callbacks._healPartners = rec("healPartners");
    callbacks._doNothing_maintainBestDist = rec("wait");
  }
};

// Every row of the table is built so that the random rolls have only one possible outcome: the
// matrices are uniform, so health does not matter, and the weights and focus values leave a single
// choice. The expected name is thus exact and not a share.
TEST(MatrixDecision, DecisionOrderTable) {
  struct Ability {
    AbilCategory category;
    bool onCooldown;
  };
  struct Case {
    const char* name;
    bool engaged;
    float runAway;
    bool globalCooldown;
    BMB_BehavePreference cell;
    std::vector<Ability> abilities;
    float focusOthers;
    int partners;  // other registered monsters
    const char* expected;
  };
  // Several rows carry a tempting wrong answer. In the buff row with weights {9, 1, 0}, counting
  // the attack weight without an attack ability would miss the buff in about nine rolls of ten.
  const Case cases[] = {
      {"not engaged wanders whatever the matrices say", false, 1, true, {1, 0, 0}, {{AbilCategory::Attacking, false}}, 1, 0, "wander"},
      {"run away before the global cooldown", true, 1, true, {1, 0, 0}, {{AbilCategory::Attacking, false}}, 1, 0, "runAway"},
      {"global cooldown waits", true, 0, true, {1, 0, 0}, {{AbilCategory::Attacking, false}}, 1, 0, "wait"},
      {"an attack off cooldown attacks", true, 0, false, {1, 0, 0}, {{AbilCategory::Attacking, false}}, 1, 0, "attack"},
      {"attacks all on cooldown wait, no other category", true, 0, false, {1, 0, 0},
       {{AbilCategory::Attacking, true}, {AbilCategory::Buffing, false}}, 1, 0, "wait"},
      {"attack weight 0 with only attacks waits", true, 0, false, {0, 1, 1}, {{AbilCategory::Attacking, false}}, 1, 0, "wait"},
      {"no attacks: buffs whatever the attack weight", true, 0, false, {9, 1, 0}, {{AbilCategory::Buffing, false}}, 1, 0, "buffSelf"},
      {"alone, a buff meant for partners goes to itself", true, 0, false, {0, 1, 0}, {{AbilCategory::Buffing, false}}, 1, 0, "buffSelf"},
      {"focus on others with a partner buffs partners", true, 0, false, {0, 1, 0}, {{AbilCategory::Buffing, false}}, 1, 1, "buffPartners"},
      {"focus on self with a partner heals itself", true, 0, false, {0, 0, 1}, {{AbilCategory::Healing, false}}, 0, 1, "healSelf"},
      {"focus on others with a partner heals partners", true, 0, false, {0, 0, 1}, {{AbilCategory::Healing, false}}, 1, 2, "healPartners"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps partners registered by one case from being counted in the
    // next.
    MatrixWorld w;
    auto made = w.matrixMonster({0, 0, 0}, c.engaged);
    for (int i = 0; i < c.partners; ++i) w.matrixMonster({3.0f + float(i), 0, 0}, true);
    TestMatrixBrain& b = *made.brain;
    b._HelpSelfOrHelpOthers = uniformSelfOthers(c.focusOthers, c.runAway);
    b._aggroTargHP_vsPartnerHP = uniformBehave(c.cell._attack, c.cell._buff, c.cell._heal);
    // Rules and cooldowns are handed these infos by address or reference, so each is allocated
    // separately: the vector may grow without moving the objects.
    std::vector<std::unique_ptr<AbilityInfo>> infos;
    for (const Ability& a : c.abilities) {
      infos.push_back(std::make_unique<AbilityInfo>());
      infos.back()->cooldown = 30;
      AbilChooseRules rules;
      rules.category = a.category;
      b.setRule(infos.back().get(), rules);
      // Reports an invocation without launching anything, which starts the 30 s cooldown. No world
      // time runs before the decisions below, so it cannot expire during the case.
      if (a.onCooldown) b.abilCooldowns().Notify_willInvokeAbility(*infos.back());
    }
    b.abilCooldowns().set_globalCooldown(c.globalCooldown ? 5.0f : 0.0f);
    Recorder rec;
    // Repeating the decision shows that the outcome does not depend on the roll. Each call must
    // take exactly one action, which the count of 20 checks before the names are compared.
    for (int i = 0; i < 20; ++i) b.DecideNextAction(&rec.callbacks);
    ASSERT_EQ(rec.taken.size(), 20u);
    for (const std::string& t : rec.taken) EXPECT_EQ(t, c.expected);
  }
}

// A monster never counts itself as a partner. After the damage the healths are 0.1, 0.4 and 1.0:
// the first monster sees 0.4 as its weakest partner, while the third sees the first one's 0.1.
// With no partner the value is 1, so nobody appears to need help.
TEST(MatrixDecision, PartnerHealthIsTheWeakestOtherMonster) {
  MatrixWorld w;
  auto me = w.matrixMonster({0, 0, 0}, true, 100);
  EXPECT_FLOAT_EQ(me.brain->partnerHealth01(), 1.0f);  // alone
  auto other = w.matrixMonster({4, 0, 0}, true, 100);
  auto third = w.matrixMonster({8, 0, 0}, true, 100);
  w.run(2);
  w.changeHealth(other.monster, -60);
  w.changeHealth(me.monster, -90);
  w.run(2);
  // The weakest is this monster (0.1): the second weakest counts.
  EXPECT_NEAR(me.brain->partnerHealth01(), 0.4f, 1e-4f);
  EXPECT_NEAR(third.brain->partnerHealth01(), 0.1f, 1e-4f);
  // Target health: the knight's fraction; none: 0.
  EXPECT_NEAR(me.brain->targetHealth01(), 1.0f, 1e-4f);
  EXPECT_NEAR(me.brain->ownHealth01(), 0.1f, 1e-4f);
}

// Routines --------------------------------------------------------------------------------------------------------

TEST(MatrixRoutines, NotEngagedWandersAroundWhereItFirstDecidedUntilTheKnightComes) {
  MatrixWorld w;
  auto made = w.matrixMonster({3, 0, 3}, false);
  made.brain->Init();
  w.run(3);
  EXPECT_TRUE(made.brain->init_matrixBasedBrain());
  EXPECT_EQ(made.chaser->mode(), LocoNavigateMode::wanderAroundPoint);
  // The wander centre is the place where the monster stood at its first decision.
  EXPECT_EQ(made.chaser->dest, glm::vec3(3, 0, 3));
  EXPECT_FLOAT_EQ(made.chaser->wanderMax, 4.0f);
  EXPECT_EQ(made.chaser->wanderPause, glm::vec2(0.3f, 2.5f));
  w.runSeconds(2);
  // Two seconds of wandering set the wander order once and add no decision: this routine does not
  // re-decide on a timer but runs until the monster is engaged.
  EXPECT_EQ(made.chaser->wanderSets, 1);
  EXPECT_EQ(made.brain->decisionCount(), 1);
  // The knight comes within 10 m: engaged, the next decision waits at the usual distance (no abilities).
  w.knight->transform().setPosition({3, 0, 10});
  w.run(3);
  EXPECT_TRUE(made.monster->isEngaged());
  EXPECT_EQ(made.chaser->mode(), LocoNavigateMode::StayWithinRange);
  EXPECT_EQ(made.chaser->band, glm::vec3(0.5f, 1.5f, 2.5f));
  EXPECT_EQ(made.chaser->dest, glm::vec3(3, 0, 10));
}

TEST(MatrixRoutines, WaitsUntilReachableBeforeTheFirstDecision) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  // Must be cleared before Init, since the first decision would otherwise follow within a few
  // refreshes.
  made.chaser->reachable = false;
  made.brain->Init();
  w.runSeconds(1);
  EXPECT_EQ(made.brain->decisionCount(), 0);
  made.chaser->reachable = true;
  w.run(2);
  EXPECT_EQ(made.brain->decisionCount(), 2);  // the first decision waits, the wait's first pass decides again
}

TEST(MatrixRoutines, WaitingRedecidesEveryThreeTenthsAndFollowsTheTarget) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  made.brain->_aggroTarg_usualDist = 3;
  made.brain->_usualDist_deviation = 0.5f;
  made.brain->Init();
  w.run(2);
  // The band reads as nearest, preferred and farthest distance: 3 - 0.5, 3 and 3 + 0.5. Both
  // settings are written before Init so that the first wait already uses them.
  EXPECT_EQ(made.chaser->band, glm::vec3(2.5f, 3.0f, 3.5f));
  const int64_t before = made.brain->decisionCount();
  // The knight is moved after the wait has begun, so the destination can only match at the end if
  // the running routine keeps refreshing it.
  w.knight->transform().setPosition({1, 0, -50});
  w.runSeconds(3);
  // 3 s / 0.3 s = 10 passes (one more or less at the ends).
  const int64_t decided = made.brain->decisionCount() - before;
  EXPECT_GE(decided, 9);
  EXPECT_LE(decided, 11);
  EXPECT_EQ(made.chaser->dest, glm::vec3(1, 0, -50));
  EXPECT_EQ(made.chaser->bandSets, 1);  // one wait routine all along
}

TEST(MatrixRoutines, RunAwayKeepsEightToTenFromTheKnightAndRedecidesEveryTwoSeconds) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  // Run-away 1 in every cell makes fleeing certain at any health, which keeps the count of
  // re-decisions below free of chance.
  made.brain->_HelpSelfOrHelpOthers = uniformSelfOthers(1, 1);
  w.knight->transform().setPosition({2, 0, 2});
  made.brain->Init();
  w.run(2);
  EXPECT_EQ(made.chaser->band, glm::vec3(8, 9, 10));
  EXPECT_EQ(made.chaser->dest, glm::vec3(2, 0, 2));
  const int64_t before = made.brain->decisionCount();
  // The re-decisions fall 2, 4 and 6 s after the first one, so 6.5 s holds exactly three and
  // leaves half a second of slack against refresh timing.
  w.runSeconds(6.5);
  EXPECT_EQ(made.brain->decisionCount() - before, 3);
  EXPECT_EQ(made.chaser->band, glm::vec3(8, 9, 10));
  // It stops running once the matrix stops choosing it.
  made.brain->_HelpSelfOrHelpOthers = uniformSelfOthers(1, 0);
  w.runSeconds(2.1);
  EXPECT_EQ(made.chaser->band, glm::vec3(0.5f, 1.5f, 2.5f));
  EXPECT_FALSE(static_cast<bool>(made.brain->decisionCallbacks()._runAway));
}

// Regression: a run-away whose re-decision chose to wait, and whose wait then chose to run again,
// ran on with the wait's band: for 2 s it walked to the usual distance of the knight it fled. A
// fleeing monster keeps the flee band in every pass.
TEST(MatrixRoutines, ARunAwayThatRunsOnThroughAWaitFleesAgain) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  made.brain->_HelpSelfOrHelpOthers = uniformSelfOthers(1, 1);
  w.knight->transform().setPosition({2, 0, 2});
  made.brain->Init();
  w.run(2);
  ASSERT_EQ(made.chaser->band, glm::vec3(8, 9, 10));
  // The next re-decision waits; the wait's first pass (it sets its band first) runs away again.
  made.brain->_HelpSelfOrHelpOthers = uniformSelfOthers(1, 0);
  const glm::vec3 waitBand(0.5f, 1.5f, 2.5f);
  bool waited = false;
  // The hook runs inside the wait routine, at the moment it sets its band and before it decides
  // again. Switching the matrix back there makes that very first pass choose running away; the
  // flag limits the switch to one time.
  made.chaser->onBandSet = [&](glm::vec3 b) {
    if (b != waitBand || waited) return;
    waited = true;
    made.brain->_HelpSelfOrHelpOthers = uniformSelfOthers(1, 1);
  };
  w.runSeconds(2.1);
  ASSERT_TRUE(waited);
  EXPECT_TRUE(static_cast<bool>(made.brain->decisionCallbacks()._runAway)) << "the first run-away runs on";
  EXPECT_FALSE(static_cast<bool>(made.brain->decisionCallbacks()._doNothing_maintainBestDist)) << "the wait ended";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(made.chaser->band, glm::vec3(8, 9, 10)) << "fleeing, " << i << " s after the wait";
    EXPECT_EQ(made.chaser->dest, glm::vec3(2, 0, 2));
    w.runSeconds(0.5);
  }
  // The hook refers to locals of this test that are destroyed before the world is, so it is
  // removed while they still exist.
  made.chaser->onBandSet = nullptr;
}

TEST(MatrixRoutines, AttackApproachesIntoTheStartBandThenChargesAndSpawnsAtTheAggroTarget) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  const AbilityInfo& strike = strikeInfo(*w.catalogue);  // charging time 1 s
  AbilChooseRules rules;
  // The two bands do different jobs: 2 to 4 m decides when charging may begin, while 1, 2 and 3 m
  // is the distance held during the approach and the charge. Different numbers show which one
  // reaches the movement controller.
  rules.minDist_START_Charging = 2;
  rules.maxDist_START_Charging = 4;
  rules.minDist_whileCharging = 1;
  rules.bestDist_whileCharging = 2;
  rules.maxDist_whileCharging = 3;
  rules.abil_visualDuration = 0.5f;
  made.brain->rulesToGive = {{&strike, rules}};
  w.knight->transform().setPosition({0, 0, 9});
  made.brain->Init();
  w.runSeconds(1);
  // 9 m away: approaching with the keep band, not charging.
  EXPECT_FALSE(made.charger->isCharging());
  EXPECT_EQ(made.chaser->band, glm::vec3(1, 2, 3));
  EXPECT_EQ(made.chaser->dest, glm::vec3(0, 0, 9));
  made.chaser->pos = {0, 0, 6};  // 3 m: inside the start band
  w.run(2);
  EXPECT_TRUE(made.charger->isCharging());
  // Slightly longer than the 1 s charge, so the launch has happened, exactly once.
  w.runSeconds(1.2);
  ASSERT_EQ(made.brain->launches.size(), 1u);
  EXPECT_EQ(made.brain->launches[0], strike.abilType());
  CharacterAbility* spawned = made.brain->abil_recentInstance();
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(made.brain->AbilInfo_recentlyCreated(), &strike);
  EXPECT_EQ(spawned->cdata()._targetAtBirthTime.get(), w.knight);
  EXPECT_EQ(spawned->cdata()._OWNER_character.get(), made.monster);
}

TEST(MatrixRoutines, PathEndStartsTheChargeOutsideTheStartBand) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  AbilChooseRules rules;
  // At 9 m the knight is far outside this limit and the double does not move by itself, so only
  // the end of the path can start the charge.
  rules.maxDist_START_Charging = 2;
  made.brain->rulesToGive = {{&strikeInfo(*w.catalogue), rules}};
  w.knight->transform().setPosition({0, 0, 9});
  made.brain->Init();
  w.runSeconds(0.5);
  EXPECT_FALSE(made.charger->isCharging());
  // While approaching, the brain listens for the path end with a single handler. It must be gone
  // once charging starts, as the last check requires, so handlers do not pile up over repeated
  // attacks.
  ASSERT_EQ(made.chaser->handlers.size(), 1u);
  made.chaser->firePathEnd();
  w.run(2);
  EXPECT_TRUE(made.charger->isCharging());
  EXPECT_TRUE(made.chaser->handlers.empty());
}

TEST(MatrixRoutines, SelfHealChargesAtOnceThenFollowsTheAggroTarget) {
  MatrixWorld w;
  auto made = w.matrixMonster({0, 0, 0}, true);
  AbilChooseRules rules;
  rules.category = AbilCategory::Healing;
  rules.targWho = TargWho::Self_orLowestHpPartner;
  rules.maxDist_START_Charging = 0.1f;  // never inside: only "self" skips the approach
  // Only healing has weight, and the focus of 0 set next points it at the monster itself, so the
  // one ability given is chosen each time.
  made.brain->_aggroTargHP_vsPartnerHP = uniformBehave(0, 0, 1);
  made.brain->_HelpSelfOrHelpOthers = uniformSelfOthers(0, 0);
  made.brain->rulesToGive = {{&strikeInfo(*w.catalogue), rules}};
  w.knight->transform().setPosition({0, 0, 9});
  made.brain->Init();
  w.run(3);
  EXPECT_TRUE(made.charger->isCharging());
  w.runSeconds(1.2);
  ASSERT_NE(made.brain->abil_recentInstance(), nullptr);
  // Healing itself decides only that the approach is skipped; the target recorded at the ability's
  // birth is still the knight.
  EXPECT_EQ(made.brain->abil_recentInstance()->cdata()._targetAtBirthTime.get(), w.knight);
}

TEST(MatrixRoutines, DeathAndRestartStopEveryRoutineAndLeaveNoAction) {
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restart" : "death");
    MatrixWorld w;
    auto made = w.matrixMonster({0, 0, 0}, true);
    made.brain->Init();
    w.run(3);
    ASSERT_TRUE(static_cast<bool>(made.brain->decisionCallbacks()._doNothing_maintainBestDist));
    const int64_t decided = made.brain->decisionCount();
    // Death may destroy the brain along with its monster, so from here on it is reached through a
    // handle that tests false once the object is gone.
    engine::Handle<TestMatrixBrain> brain(made.brain);
    if (restart) {
      made.brain->OnSceneRestart();
    } else {
      engine::Handle<std::remove_pointer_t<decltype(made.monster)>> monster(made.monster);
      w.kill(made.monster);
      w.run(3);
      ASSERT_TRUE(!monster.get() || monster->is_will_die());
    }
    if (brain) {
      EXPECT_FALSE(static_cast<bool>(brain->decisionCallbacks()._doNothing_maintainBestDist));
      // A wait that was still alive would re-decide about three times in this second (1 / 0.3), so
      // an unchanged count shows that the routine really stopped. The handle is tested again
      // because the object may disappear while time runs.
      w.runSeconds(1);
      if (brain) {
        EXPECT_EQ(brain->decisionCount(), decided);
      }
    }
  }
}

}  // namespace
}  // namespace hw::test

// The whole road of a health change: armour, taken table, dealt table, histories, shields, commit.
#include "game/combat/StatChangeTools.h"

#include <gtest/gtest.h>

#include "CombatTestDoubles.h"

namespace hw::test {
namespace {

// One owner, one target and an ability between them. tick() returns the change as it stands before
// shields; what shields leave waits in stats_changes() and reaches the current stat only with
// INTERNAL_CommitChanges_andClear().
class StatChangeToolsTest : public CombatWorld {
 protected:
  void SetUp() override {
    StatChangeTools::StaticInit();
    at(1);
    owner = character(identityCurves(100));
    // The second argument is the armour: 0.2 takes a fifth off damage, so -100 arrives as -80.
    target = character(identityCurves(100, 0.2f));
    abil = make<FakeAbility>("ability");
    // The owner decides whose dealt table and dealt archive a tick uses.
    abil->setOwner(owner);
    initiator = make<FakeAbility>("initiator");
  }
  /// A coefficient record whose callback counts its calls.
  e_coeffs counted(float pos, float neg, int* calls) {
    // The counter is reached through a raw pointer from a callback that the table keeps, so it has
    // to outlive the last tick.
    eCoeffWorked_functionPointer cb;
    cb.add(eCoeffWorked_functionPointer::DelegateType::lambda(
        nullptr, [calls](I_CombatCharacter*, I_CombatCharacter*, const e_coeffs&) { ++*calls; }));
    return e_coeffs(StatName::health, pos, neg, -1, engine::ObjectId{}, cb);
  }
  void plug(Abil_StatChangeEnhancements& table, float pos, float neg, AbilityGist mask = AbilityGist::Physical,
            int* calls = nullptr) {
    // Each call makes a new initiator, so two records put into one table come from different
    // abilities.
    auto* by = make<FakeAbility>("initiator");
    table.InsertAbilEnhancement(mask, by, calls ? counted(pos, neg, calls) : e_coeffs(StatName::health, pos, neg, -1));
  }
  Taken_statChange_Enhancements& taken(FakeCharacter* c) { return c->data->_taken_statChange_Enhancements; }
  Dealt_statChange_Enhancements& dealt(FakeCharacter* c) { return c->data->_dealt_statChange_Enhancements; }
  float hist(FakeCharacter* c, StatRetreivalKind kind, StatSummationRule changes, StatSummationRule boosts,
             StatSummationRule dampenings) {
    return c->stats().history_fromPast(
        HistoricalRetreival_Argument(StatName::health, 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     changes, boosts, dampenings),
        kind);
  }
  // N leaves a kind of entry out of the sum and PN takes both signs, so a hist() call with a
  // single PN reads the changes, the boosts or the dampenings alone.
  static constexpr auto N = StatSummationRule::None;
  static constexpr auto PN = StatSummationRule::Positive_and_Negative;

  FakeCharacter* owner = nullptr;
  FakeCharacter* target = nullptr;
  FakeAbility* abil = nullptr;
  FakeAbility* initiator = nullptr;
};

TEST_F(StatChangeToolsTest, WorkedExampleEndToEnd) {
  // The numbers: armour 0.2 turns -100 into -80. The taken coefficient 1.5 adds -40, giving -120.
  // The dealt coefficient 0.5 takes 60 away, giving -60, which tick() returns. The shield of 25
  // leaves -35, and the commit brings health from 100 to 65.
  plug(taken(target), 1, 1.5f);
  plug(dealt(owner), 1, 0.5f);
  target->stats().Add_a_statAbsorb(initiator, StatName::health, 25, -1);

  EXPECT_FLOAT_EQ(abil->tick(target, -100), -60);
  EXPECT_FLOAT_EQ(target->stats().stats_changes()[StatName::health], -35);
  target->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(target->stats().getCurrent_stat(StatName::health), 65);
  // The shield of 25 was smaller than the hit, so nothing of it is left to show.
  EXPECT_FLOAT_EQ(target->stats().get_statAbsorb_forDisplay_in_UI(StatName::health, true, true), 0);

  // Both sides hold the same three numbers, the target as taken and the owner as dealt, including
  // the effect of the other one's table.
  for (auto [who, kind] : {std::pair{target, StatRetreivalKind::Taken}, std::pair{owner, StatRetreivalKind::Dealt}}) {
    EXPECT_FLOAT_EQ(hist(who, kind, PN, N, N), -60) << "the change, before shields";
    EXPECT_FLOAT_EQ(hist(who, kind, N, PN, N), -40) << "the taken table's boost";
    EXPECT_FLOAT_EQ(hist(who, kind, N, N, PN), 60) << "the dealt table's dampening";
  }
  // Nothing may land in the opposite archives: the target dealt nothing and the owner took
  // nothing.
  EXPECT_FLOAT_EQ(hist(target, StatRetreivalKind::Dealt, PN, PN, PN), 0);
  EXPECT_FLOAT_EQ(hist(owner, StatRetreivalKind::Taken, PN, PN, PN), 0);
}

TEST_F(StatChangeToolsTest, HealingSkipsArmour) {
  EXPECT_FLOAT_EQ(abil->tick(target, 30), 30);
  auto* heavy = character(identityCurves(100, 0.9f));
  EXPECT_FLOAT_EQ(abil->tick(heavy, 30), 30);
  // The same armour of 0.9 does work on damage: -30 x 0.1 = -3. The tolerance covers the rounding
  // of 1 - 0.9.
  EXPECT_NEAR(abil->tick(heavy, -30), -3.0f, 1e-4f);
}

TEST_F(StatChangeToolsTest, FullArmourGivesZeroRecordedAndNothingSupplied) {
  auto* wall = character(identityCurves(100, 1.0f));
  int calls = 0;
  // Both tables share one counter, so a single 0 proves that neither was consulted.
  plug(taken(wall), 1, 2, AbilityGist::Physical, &calls);
  plug(dealt(owner), 1, 2, AbilityGist::Physical, &calls);
  wall->stats()._dmgAbsorb_UIupdate = false;
  EXPECT_FLOAT_EQ(abil->tick(wall, -100), 0);
  EXPECT_EQ(calls, 0) << "both tables are skipped";
  // A sum cannot tell a recorded 0 from no record at all, so the archives are opened and their
  // entries counted.
  const auto* takenChanges =
      wall->stats().statTaken_Archive()->statChanges_History().grabHistory_byStatName(StatName::health);
  const auto* dealtChanges =
      owner->stats().statDealt_Archive()->statChanges_History().grabHistory_byStatName(StatName::health);
  ASSERT_EQ(takenChanges->size(), 1u);
  ASSERT_EQ(dealtChanges->size(), 1u);
  EXPECT_FLOAT_EQ((*takenChanges)[0]._value, 0);
  EXPECT_FLOAT_EQ(wall->stats().stats_changes()[StatName::health], 0);
  wall->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(wall->stats().getCurrent_stat(StatName::health), 100);
}

TEST_F(StatChangeToolsTest, ArmourAboveOneTurnsDamageIntoHealing) {
  auto* odd = character(identityCurves(50, 1.5f));
  // The factor is 1 - 1.5 = -0.5, and -20 x -0.5 = 10: the result is not held at zero.
  EXPECT_FLOAT_EQ(abil->tick(odd, -20), 10);
}

struct TableCase {
  const char* what;
  float raw;                 // after armour (the target here has none)
  std::vector<float> taken;  // coefficient for the change's sign, one record each
  float expected;
  // A boost has the sign of the change and a dampening the opposite one: doubling -100 records a
  // boost of -100, cancelling it a dampening of +100.
  float boosts, dampenings;  // recorded in the target's taken archive
};

class OneTableCases : public StatChangeToolsTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(OneTableCases, RecordsOfOneTableAddTheirExtrasFromTheSameValue) {
  const TableCase& k = GetParam();
  auto* bare = character(identityCurves(1000, 0));
  // The coefficient is given for both signs, so a row works for damage and healing alike. Each
  // record adds raw x (coefficient - 1), taken from the same raw value. Two zeros on -100 add 100
  // twice and end at +100, where multiplying would end at 0; 1.5 and 0.5 add -50 and +50 and leave
  // -100, where multiplying would give -75.
  for (float coeff : k.taken) plug(taken(bare), coeff, coeff);
  EXPECT_FLOAT_EQ(abil->tick(bare, k.raw), k.expected) << k.what;
  EXPECT_FLOAT_EQ(hist(bare, StatRetreivalKind::Taken, N, PN, N), k.boosts) << k.what;
  EXPECT_FLOAT_EQ(hist(bare, StatRetreivalKind::Taken, N, N, PN), k.dampenings) << k.what;
  EXPECT_FLOAT_EQ(hist(bare, StatRetreivalKind::Taken, PN, N, N), k.expected) << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    StatChangeTools, OneTableCases,
    ::testing::Values(TableCase{"1.5 and 0.5 cancel: nothing recorded", -100, {1.5f, 0.5f}, -100, 0, 0},
                      TableCase{"0 cancels damage: a dampening of the amount", -100, {0}, 0, 0, 100},
                      TableCase{"two zeros turn damage into healing", -100, {0, 0}, 100, 0, 200},
                      TableCase{"2 doubles damage: a boost", -100, {2}, -200, -100, 0},
                      TableCase{"2 doubles healing: a boost", 40, {2}, 80, 40, 0},
                      TableCase{"neutral record changes nothing", -100, {1}, -100, 0, 0},
                      TableCase{"no records", -100, {}, -100, 0, 0}));

TEST_F(StatChangeToolsTest, CancelledDamageStillTellsTheDealtRecordsOwners) {
  auto* bare = character(identityCurves(100, 0));
  int takenCalls = 0, dealtCalls = 0;
  plug(taken(bare), 1, 0, AbilityGist::Physical, &takenCalls);
  plug(dealt(owner), 1, 3, AbilityGist::Physical, &dealtCalls);
  EXPECT_FLOAT_EQ(abil->tick(bare, -50), 0);
  EXPECT_EQ(takenCalls, 1);
  EXPECT_EQ(dealtCalls, 1) << "the dealt table sees 0, changes nothing, but tells its owners";
  // The 50 is the taken table's dampening, which the owner's archive holds as well; the dealt
  // coefficient of 3 adds nothing to a change of 0.
  EXPECT_FLOAT_EQ(hist(owner, StatRetreivalKind::Dealt, N, PN, PN), 50);
}

TEST_F(StatChangeToolsTest, HealingRecordIsToldDuringAHitThoughItChangesNothing) {
  auto* bare = character(identityCurves(100, 0));
  int calls = 0;
  // A hit uses the second coefficient, here a neutral 1, so the 3 for healing plays no part. The
  // callback comes all the same, so it tells that a record was consulted and not that it had an
  // effect.
  plug(taken(bare), 3, 1, AbilityGist::Physical, &calls);
  EXPECT_FLOAT_EQ(abil->tick(bare, -10), -10);
  EXPECT_EQ(calls, 1);
}

TEST_F(StatChangeToolsTest, RecordsApplyOnlyToAbilitiesOfTheirKinds) {
  auto* bare = character(identityCurves(100, 0));
  plug(taken(bare), 1, 0, AbilityGist::Physical);
  // Only the ability changes between the two ticks, so its kind is looked up at each tick and not
  // fixed when the record goes in.
  abil->gist = AbilityGist::Magical;
  EXPECT_FLOAT_EQ(abil->tick(bare, -10), -10);
  abil->gist = AbilityGist::Physical;
  EXPECT_FLOAT_EQ(abil->tick(bare, -10), 0);
}

TEST_F(StatChangeToolsTest, FullyAbsorbedHitIsStillInBothChangeHistories) {
  auto* bare = character(identityCurves(100, 0));
  bare->stats().Add_a_statAbsorb(initiator, StatName::health, 100, -1);
  // The shield of 100 takes the whole hit, so nothing waits to be committed. The return value and
  // both histories still show -40, because they are taken before shields.
  EXPECT_FLOAT_EQ(abil->tick(bare, -40), -40);
  EXPECT_FLOAT_EQ(bare->stats().stats_changes()[StatName::health], 0);
  EXPECT_FLOAT_EQ(hist(bare, StatRetreivalKind::Taken, PN, N, N), -40);
  EXPECT_FLOAT_EQ(hist(owner, StatRetreivalKind::Dealt, PN, N, N), -40);
}

TEST_F(StatChangeToolsTest, LingeringAbilityUsesItsDestroyedOwnersDealtData) {
  auto* bare = character(identityCurves(100, 0));
  bool sawNoInflicter = false;
  eCoeffWorked_functionPointer cb;
  cb.add(eCoeffWorked_functionPointer::DelegateType::lambda(
      nullptr,
      [&](I_CombatCharacter* inflicting, I_CombatCharacter*, const e_coeffs&) { sawNoInflicter = !inflicting; }));
  dealt(owner).InsertAbilEnhancement(AbilityGist::Physical, initiator,
                                     e_coeffs(StatName::health, 1, 2, -1, engine::ObjectId{}, cb));
  // A weak pointer, so the test does not itself keep the data alive and can watch when it is
  // released.
  std::weak_ptr<CharacterCombatData> ownerData = owner->data;
  // From here on the owner pointer dangles, and the data is reached only through the ability or
  // the weak pointer.
  world.destroyImmediate(&owner->gameObject());
  ASSERT_FALSE(ownerData.expired()) << "the ability keeps its owner's combat data";

  EXPECT_FLOAT_EQ(abil->tick(bare, -10), -20) << "the owner's dealt table still applies";
  // The callback is still called, but with a null inflicting character, so callbacks have to check
  // for that.
  EXPECT_TRUE(sawNoInflicter);
  // The sum holds the change after the dealt table, -20, and the boost of -10 that the coefficient
  // 2 added.
  EXPECT_FLOAT_EQ(
      ownerData.lock()->_character_stats.history_fromPast(
          HistoricalRetreival_Argument::getUsual_NegativeChanges(StatName::health, 5), StatRetreivalKind::Dealt),
      -30);
  world.destroyImmediate(&abil->gameObject());
  EXPECT_TRUE(ownerData.expired()) << "released with the last ability";
}

TEST_F(StatChangeToolsTest, WithoutACurrentTargetTheChangeIsLeftAndAnErrorLogged) {
  engine::LogCapture log;
  float h = -10;
  // Called directly and not through tick(), so no target has been set for the change.
  abil->sct.health_StatChange_usualAdjust(h);
  EXPECT_FLOAT_EQ(h, -10);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 1);
}

TEST_F(StatChangeToolsTest, StatHelpersAndTheirKeepAwayFromFractionsFlag) {
  auto* c = character(identityCurves(100, 0.25f));
  const CharacterStats& s = c->stats();
  struct Case {
    // The three helpers share this signature, so one table can drive them all through a function
    // pointer.
    void (*fn)(float&, const CharacterStats&, StatName, bool);
    float in;
    bool flag;
    float out;
  } cases[] = {
      {&StatChangeTools::mitigate_statChange_by_CharStat, -8, false, -6},
      {&StatChangeTools::mitigate_statChange_by_CharStat, -1, true, -1},
      {&StatChangeTools::mitigate_statChange_by_CharStat, 0, true, 1},
      {&StatChangeTools::multiply_statChange_by_CharStat, 2, false, 0.5f},
      {&StatChangeTools::multiply_statChange_by_CharStat, 2, true, 1},
      {&StatChangeTools::multiply_statChange_by_CharStat, -2, true, -1},
      {&StatChangeTools::percent_of_OwnerStat_by_StatChange, 200, false, 0.5f},
      {&StatChangeTools::percent_of_OwnerStat_by_StatChange, 200, true, 1},
      {&StatChangeTools::percent_of_OwnerStat_by_StatChange, 0, true, -1},
  };
  // With the stat at 0.25, -8 is mitigated to -8 x 0.75 = -6, 2 is multiplied to 0.5, and 200
  // percent of the stat is 0.5. The flag moves a result between -1 and 1 out to the nearer of the
  // two, so -0.75 becomes -1. Zero has no sign to follow, and the helpers differ: mitigation gives
  // 1, the percentage gives -1.
  for (const Case& k : cases) {
    float v = k.in;
    k.fn(v, s, StatName::armor, k.flag);
    EXPECT_FLOAT_EQ(v, k.out) << k.in << (k.flag ? " kept away" : "");
  }
}

}  // namespace
}  // namespace hw::test

// ---------------------------------------------------------------------------------------------
// Driven by the frame driver: the tables' upkeep runs in the ability-enhancement group, before the
// usual group in which characters take their changes.

#include "engine/core/frame_driver.h"
#include "game/foundation/Core.h"

namespace hw::test {
namespace {

// Has its tables' upkeep called by Core's ability-enhancement group instead of by the test, which
// puts the order of the groups itself to the test.
class GroupDrivenCharacter : public FakeCharacter {
 public:
  void OnAbilEnhancementsUpdate() { data->UpdateEnhancements_everyFrame(); }

 protected:
  void onCreated() override {
    // Registers on creation, which is why the test sets up the Core objects before this character.
    Core::registerUpdate_abilEnahncements(Callback0(this, &GroupDrivenCharacter::OnAbilEnhancementsUpdate));
  }
};

TEST(StatChangeToolsInFrames, ExpiredCoefficientIsGoneBeforeAnyChangeOfThatFrame) {
  {
    // Declared before the world and so destroyed after it: the class-wide state is still there
    // while the world takes its objects down.
    CoreClassWide classWide;
    engine::World world;
    auto* coreObj = world.createObject("core");
    coreObj->addComponent<Core>();
    coreObj->addComponent<CoreLate>();
    auto* target = world.createObject("target")->addComponent<GroupDrivenCharacter>();
    target->initStats(identityCurves(1000));
    auto* abil = world.createObject("ability")->addComponent<FakeAbility>();
    abil->setOwner(target);
    engine::FixedStepDriver driver(world);
    driver.runFrame();  // registrations take effect

    // At a step of 1/60 s the second frame from here comes at about 0.033 s, inside the limit, and
    // the third at 0.05 s, beyond it. The first frame has no tick yet, so one entry of 0 and then
    // entries of -10 are expected.
    const float until = static_cast<float>(world.clock().time) + 0.045f;
    target->data->_taken_statChange_Enhancements.InsertAbilEnhancement(AbilityGist::Physical, abil,
                                                                       e_coeffs(StatName::health, 1, 0, until));
    std::vector<float> perFrame;
    // Runs in the usual group, after the upkeep of the same frame. Were the order reversed, the
    // first tick past the limit would still meet the expired record and give 0.
    Core::registerForUpdate(Callback0::lambda(nullptr, [&] { perFrame.push_back(abil->tick(target, -10)); }));
    driver.runFrames(6);
    ASSERT_EQ(perFrame.size(), 5u);  // the usual-group registration started one frame later
    EXPECT_FLOAT_EQ(perFrame.front(), 0.0f) << "the immunity works while it lasts";
    EXPECT_FLOAT_EQ(perFrame.back(), -10.0f);
    for (size_t i = 0; i < perFrame.size(); ++i) {
      // The last entry belongs to the current clock time and each earlier one lies a step further
      // back: with five entries, the first is four steps ago.
      const double frameTime = world.clock().time - (perFrame.size() - 1 - i) * driver.step();
      EXPECT_FLOAT_EQ(perFrame[i], frameTime > until ? -10.0f : 0.0f) << "frame " << i;
    }
  }
}

}  // namespace
}  // namespace hw::test

// Temporary additive changes, coefficients and absorb shields, through the stat block.
#include "game/combat/StatsExtras.h"

#include <gtest/gtest.h>

#include <typeindex>

#include "CombatTestDoubles.h"

namespace hw::test {
namespace {

// Gives each test a fresh character whose health starts at 50 of 50, and two requestors that own
// the temporary entries. Changes go in through the stat block, and the tests then look at the
// resulting stats and at the entries kept per requestor in the extras.
class StatsExtrasTest : public CombatWorld {
 protected:
  void SetUp() override {
    c = character(identityCurves(50));
    stats_ = &c->stats();
    r1 = make<Requestor>("r1");
    r2 = make<Requestor>("r2");
  }
  StatsExtras& extras() { return *stats_->statsExtras(); }
  /// A committed health change, as a tick in this frame would give it.
  void damage(float h) {
    // A negative h lowers health, as damage(-30) takes it from 50 to 20. The commit follows at
    // once, so the caller can read the result without a sweep.
    auto* a = make<FakeAbility>("hit");
    a->sct.internal_supplyChanges(*c, {h, false}, {});
    stats_->INTERNAL_CommitChanges_andClear();
  }
  float curr(StatName s) { return (*stats_->current_stats())[s]; }
  float max(StatName s) { return (*stats_->stats_maximums())[s]; }
  void sweep() { stats_->UpdateMeEveryFrame(); }

  FakeCharacter* c = nullptr;
  CharacterStats* stats_ = nullptr;
  Requestor* r1 = nullptr;
  Requestor* r2 = nullptr;
};

TEST_F(StatsExtrasTest, AdditiveChangeStopsAtZeroAndIsUndoneExactly) {
  damage(-30);
  ASSERT_FLOAT_EQ(curr(StatName::health), 20);
  // The change hits current and maximum health separately. Current health is 20 and stops at 0, so
  // only -20 is recorded for it, while the maximum goes from 50 to 20 and records the full -30.
  // Undoing the requested -30 on both would bring current health back to 30 instead of 20. A
  // duration of -1 means the change does not expire.
  stats_->Add_a_tempChange(r2, StatName::health, -30, -1);
  EXPECT_FLOAT_EQ(curr(StatName::health), 0);
  EXPECT_FLOAT_EQ(max(StatName::health), 20);
  EXPECT_FLOAT_EQ(extras().curr_tempChanges().find(r2)->statsObj[StatName::health], -20);
  EXPECT_FLOAT_EQ(extras().max_tempChanges().find(r2)->statsObj[StatName::health], -30);
  stats_->Rmv_a_tempChange(r2, StatName::health);
  EXPECT_FLOAT_EQ(curr(StatName::health), 20);
  EXPECT_FLOAT_EQ(max(StatName::health), 50);
  EXPECT_FALSE(extras().curr_tempChanges().contains(r2));
  EXPECT_FALSE(extras().max_tempChanges().contains(r2));
}

TEST_F(StatsExtrasTest, RemovingOneStatKeepsTheOthersAndUnknownRemovesAll) {
  stats_->Add_a_tempChange(r1, StatName::health, 10, -1);
  stats_->Add_a_tempChange(r1, StatName::armor, 0.5f, -1);
  stats_->Rmv_a_tempChange(r1, StatName::health);
  EXPECT_FLOAT_EQ(max(StatName::health), 50);
  EXPECT_FLOAT_EQ(curr(StatName::armor), 0.5f);
  ASSERT_TRUE(extras().curr_tempChanges().contains(r1));
  // For a removal, unknown stands for every stat of that requestor. The entry itself goes too, as
  // it does when its last changed stat is removed.
  stats_->Rmv_a_tempChange(r1, StatName::unknown);
  EXPECT_FLOAT_EQ(curr(StatName::armor), 0);
  EXPECT_TRUE(extras().curr_tempChanges().empty());
  // Removing what is not there does nothing.
  stats_->Rmv_a_tempChange(r2, StatName::health);
  EXPECT_FLOAT_EQ(curr(StatName::health), 50);
}

TEST_F(StatsExtrasTest, ChangesSurviveAResetAndAreSubtractedFromTheNewVectors) {
  stats_->Add_a_tempChange(r1, StatName::health, 10, -1);
  // The reset puts health back to 50 without applying the kept +10 again, but the entry survives.
  // Removing it then subtracts 10 from the fresh value, which gives 40.
  stats_->ReInit();
  EXPECT_FLOAT_EQ(curr(StatName::health), 50);
  stats_->Rmv_a_tempChange(r1, StatName::health);
  EXPECT_FLOAT_EQ(curr(StatName::health), 40) << "the undo is not limited to the reset values";
}

TEST_F(StatsExtrasTest, OneRequestorHasOneExpirySetByItsLatestAddition) {
  at(0);
  stats_->Add_a_tempChange(r1, StatName::health, 10, 10);
  // The expiry belongs to the requestor and not to the stat. This second addition moves it from 10
  // to 2, so the health change ends early together with the armor change.
  stats_->Add_a_tempChange(r1, StatName::armor, 0.5f, 2);
  at(2.5);
  sweep();
  EXPECT_FLOAT_EQ(curr(StatName::health), 50);
  EXPECT_FLOAT_EQ(curr(StatName::armor), 0);
  EXPECT_TRUE(extras().curr_tempChanges().empty());
}

TEST_F(StatsExtrasTest, EveryKindOfEntryExpiresIncludingTheMaximumOnlyChange) {
  at(1);
  // The damage has to come before the temporary change. With health already at 0 there is nothing
  // to take from the current value, so the requestor appears only in the maximum entries, and the
  // sweep must find it there without a matching current entry.
  damage(-100);
  // Health is 0: a negative health change records only a maximum part.
  stats_->Add_a_tempChange(r1, StatName::health, -10, 1);
  ASSERT_FALSE(extras().curr_tempChanges().contains(r1));
  ASSERT_TRUE(extras().max_tempChanges().contains(r1));
  stats_->Set_tempChange_Coeff(r2, StatName::movement_speed, 0.5f, 1);
  stats_->Add_a_statAbsorb(r2, StatName::health, 30, 1);
  auto* forever = make<Requestor>("forever");
  stats_->Add_a_statAbsorb(forever, StatName::health, 5, -1);
  stats_->Set_tempChange_Coeff(forever, StatName::armor, 2, -1);
  // The timed entries were added at 1 for one second, so they end at 2: the sweep at 1.5 must keep
  // them and the one at 2.5 must drop them.
  at(1.5);
  sweep();
  EXPECT_TRUE(extras().max_tempChanges().contains(r1));
  EXPECT_TRUE(extras().stats_Absorbs().contains(r2));
  at(2.5);
  sweep();
  EXPECT_FALSE(extras().max_tempChanges().contains(r1));
  EXPECT_FLOAT_EQ(max(StatName::health), 50) << "the maximum part was undone";
  EXPECT_FALSE(extras().curr_tempChangeCoeffs().contains(r2));
  EXPECT_FALSE(extras().max_tempChangeCoeffs().contains(r2));
  EXPECT_FALSE(extras().stats_Absorbs().contains(r2));
  EXPECT_TRUE(extras().stats_Absorbs().contains(forever));
  EXPECT_TRUE(extras().curr_tempChangeCoeffs().contains(forever));
  at(1e6);
  sweep();
  EXPECT_TRUE(extras().stats_Absorbs().contains(forever));
}

TEST_F(StatsExtrasTest, NegativeDurationsOtherThanMinusOneExpireAtTheNextSweep) {
  // Only a duration of exactly -1 means no end. At time 0 the others give end times of -0.5, -3
  // and -2, so a sweep that took a negative end time for "never" would wrongly keep these entries.
  at(0);  // very early in a run: now + duration is negative
  stats_->Add_a_tempChange(r1, StatName::health, 5, -0.5f);
  stats_->Add_a_statAbsorb(r2, StatName::health, 5, -3);
  stats_->Set_tempChange_Coeff(r2, StatName::armor, 3, -2);
  sweep();
  EXPECT_TRUE(extras().curr_tempChanges().empty());
  EXPECT_TRUE(extras().stats_Absorbs().empty());
  EXPECT_TRUE(extras().curr_tempChangeCoeffs().empty());
  EXPECT_FLOAT_EQ(curr(StatName::health), 50);
}

TEST_F(StatsExtrasTest, SweepRaisesTheRedrawRequestsOfWhatExpired) {
  at(0);
  stats_->Add_a_statAbsorb(r1, StatName::health, -10, 1);
  stats_->Set_tempChange_Coeff(r2, StatName::armor, 0.5f, 1);
  // The flags are cleared after the additions, so whatever is set later comes from the sweep. The
  // shield is negative and therefore absorbs healing, which is why the damage absorb flag must
  // stay false.
  stats_->_health_UIupdate = stats_->_healingAbsorb_UIupdate = stats_->_dmgAbsorb_UIupdate = false;
  at(2);
  sweep();
  EXPECT_TRUE(stats_->_health_UIupdate) << "a coefficient entry holds 1 for health";
  EXPECT_TRUE(stats_->_healingAbsorb_UIupdate);
  EXPECT_FALSE(stats_->_dmgAbsorb_UIupdate);
}

TEST_F(StatsExtrasTest, CombinedCoefficientMultipliesDampeningsAndAddsBoosts) {
  // Coefficients below 1 multiply, while those above 1 add up their excess over 1 before joining
  // the product. So 0.5 and 0.8 give 0.4, 1.2 and 1.3 give 1 + 0.2 + 0.3 = 1.5, and 0.5 with 1.5
  // gives 0.5 * 1.5 = 0.75. No coefficients give the neutral 1.
  struct Case {
    std::vector<float> coeffs;
    float expected;
  } cases[] = {
      {{0.5f, 0.8f}, 0.4f}, {{1.2f, 1.3f}, 1.5f}, {{0.5f, 1.5f}, 0.75f},
      {{}, 1.0f},           {{0.5f, 2.0f}, 1.0f}, {{1.0f, 1.0f, 0.5f}, 0.5f},
  };
  for (const Case& k : cases) {
    // Each case needs a new character, or the lasting coefficients of earlier cases would enter
    // the result. Each coefficient also gets its own requestor, so that there are separate entries
    // to combine.
    auto* data = make<FakeCharacter>("c");
    data->initStats(identityCurves());
    std::vector<Requestor*> rs;
    for (float v : k.coeffs) {
      rs.push_back(make<Requestor>("r"));
      data->stats().Set_tempChange_Coeff(rs.back(), StatName::movement_speed, v, -1);
    }
    const StatsExtras& x = *data->stats().statsExtras();
    EXPECT_FLOAT_EQ(x.Get_Combined_TempChange_Coeffs(StatName::movement_speed, curr_or_max::fromCurrent), k.expected);
    EXPECT_FLOAT_EQ(x.Get_Combined_TempChange_Coeffs(StatName::movement_speed, curr_or_max::fromMaximum), k.expected);
    EXPECT_FLOAT_EQ(data->stats().getCurrent_stat(StatName::movement_speed), k.expected);
  }
}

TEST_F(StatsExtrasTest, CoefficientRemovalForgetsNeutralEntries) {
  stats_->Set_tempChange_Coeff(r1, StatName::haste, 0, -1);
  EXPECT_FLOAT_EQ(stats_->getCurrent_stat(StatName::haste), 0) << "0 is stored as given";
  stats_->Set_tempChange_Coeff(r1, StatName::armor, 2, -1);
  // Removing one stat sets its coefficient back to neutral. The entry stays while armor still
  // holds 2, and is dropped from both the current and the maximum coefficients once no stat
  // differs from 1.
  stats_->Rmv_a_tempChange_Coeff(r1, StatName::haste);
  EXPECT_TRUE(extras().curr_tempChangeCoeffs().contains(r1));
  stats_->Rmv_a_tempChange_Coeff(r1, StatName::armor);
  EXPECT_FALSE(extras().curr_tempChangeCoeffs().contains(r1));
  EXPECT_FALSE(extras().max_tempChangeCoeffs().contains(r1));
}

// The sign of a shield tells what it absorbs: a positive one takes damage (negative changes), a
// negative one takes healing. The lists shields and left run in parallel and must have the same
// length, because the test reads left[i] for every shield.
struct AbsorbCase {
  const char* what;
  std::vector<float> shields;  // oldest first
  float incoming;
  float reaching;
  std::vector<float> left;  // shield values left per requestor; NAN: entry dropped
};

class AbsorbTable : public StatsExtrasTest, public ::testing::WithParamInterface<AbsorbCase> {};

TEST_P(AbsorbTable, ShieldsTakeChangesOldestFirst) {
  const AbsorbCase& k = GetParam();
  std::vector<Requestor*> rs;
  for (float s : k.shields) {
    rs.push_back(make<Requestor>("shield"));
    stats_->Add_a_statAbsorb(rs.back(), StatName::health, s, -1);
  }
  // The absorb call takes h by reference and lowers it in place, so afterwards h is the part that
  // gets through the shields.
  float h = k.incoming;
  extras().Absorb_a_Change_ifNeeded(StatName::health, h);
  EXPECT_FLOAT_EQ(h, k.reaching) << k.what;
  for (size_t i = 0; i < rs.size(); ++i) {
    const statsObj_and_lastsUntil* e = extras().stats_Absorbs().find(rs[i]);
    // NAN compares unequal even to itself, so the marker for a dropped entry can only be
    // recognised with isnan.
    if (std::isnan(k.left[i])) {
      EXPECT_EQ(e, nullptr) << k.what << " shield " << i;
    } else {
      ASSERT_NE(e, nullptr) << k.what << " shield " << i;
      EXPECT_FLOAT_EQ(e->statsObj[StatName::health], k.left[i]) << k.what << " shield " << i;
    }
  }
}

// In the first case the shield of 30 is used up and leaves -30, of which the shield of 50 takes
// all and keeps 20. In the mixed case healing of 25 passes the damage shield, loses 10 to the
// healing absorb and arrives as 15. A shield of 0 counts as a damage shield, so damage removes it
// and healing passes it by.
INSTANTIATE_TEST_SUITE_P(
    StatsExtras, AbsorbTable,
    ::testing::Values(AbsorbCase{"30 then 50 against -60", {30, 50}, -60, 0, {NAN, 20}},
                      AbsorbCase{"30 against -60 lets -30 through", {30}, -60, -30, {NAN}},
                      AbsorbCase{"a healing absorb is skipped by damage", {-40}, -25, -25, {-40}},
                      AbsorbCase{"a healing absorb takes healing", {-40}, 25, 0, {-15}},
                      AbsorbCase{"damage absorb skipped by healing, healing absorb used", {20, -10}, 25, 15, {20, NAN}},
                      AbsorbCase{"an exact match drops the entry", {25}, -25, 0, {NAN}},
                      AbsorbCase{"a shield of 0 is visited by damage and dropped", {0, 10}, -5, 0, {NAN, 5}},
                      AbsorbCase{"a shield of 0 is skipped by healing and kept", {0}, 5, 5, {0}}));

TEST_F(StatsExtrasTest, ShieldEntryWithOtherStatsIsKeptWhenHealthRunsOut) {
  // Both shields share one entry because they have the same requestor. Using up the health part
  // must not take the armor part with it.
  stats_->Add_a_statAbsorb(r1, StatName::health, 10, -1);
  stats_->Add_a_statAbsorb(r1, StatName::armor, 3, -1);
  float h = -10;
  extras().Absorb_a_Change_ifNeeded(StatName::health, h);
  EXPECT_FLOAT_EQ(h, 0);
  EXPECT_TRUE(extras().stats_Absorbs().contains(r1));
  EXPECT_FLOAT_EQ(stats_->get_statAbsorb_forDisplay_in_UI(StatName::armor, true, true), 3);
}

TEST_F(StatsExtrasTest, ShieldSumsForDisplay) {
  stats_->Add_a_statAbsorb(r1, StatName::health, 30, -1);
  stats_->Add_a_statAbsorb(r2, StatName::health, -12, -1);
  // The second addition joins the existing entry of r2, making -12 - 3 = -15. The first flag of
  // the display read includes healing absorbs and the second damage absorbs, so both together give
  // 30 - 15 = 15.
  stats_->Add_a_statAbsorb(r2, StatName::health, -3, -1);  // appends
  EXPECT_FLOAT_EQ(stats_->get_statAbsorb_forDisplay_in_UI(StatName::health, true, true), 15);
  EXPECT_FLOAT_EQ(stats_->get_statAbsorb_forDisplay_in_UI(StatName::health, true, false), -15);
  EXPECT_FLOAT_EQ(stats_->get_statAbsorb_forDisplay_in_UI(StatName::health, false, true), 30);
  stats_->Forget_ALL_statAbsorbs_by_allObjects();
  EXPECT_FLOAT_EQ(stats_->get_statAbsorb_forDisplay_in_UI(StatName::health, true, true), 0);
}

TEST_F(StatsExtrasTest, ByTypeRemovalsMatchExactTypesAndTypeObjectsExceptForShields) {
  auto* other = make<OtherRequestor>("other");
  // This requestor names a type instead of an object. Removal by type has to match it as well as
  // real objects of that exact type.
  const StatRequestor typeObj = StatRequestor::ofType<Requestor>();
  // The amounts 1, 2 and 4 give every combination its own sum, so the 4 left over shows that only
  // the change of the other type remains.
  stats_->Add_a_tempChange(r1, StatName::armor, 1, -1);
  stats_->Add_a_tempChange(typeObj, StatName::armor, 2, -1);
  stats_->Add_a_tempChange(other, StatName::armor, 4, -1);
  stats_->tryRmv_TempChange_forType(typeid(Requestor), StatName::armor);
  EXPECT_FLOAT_EQ(curr(StatName::armor), 4);
  EXPECT_EQ(extras().curr_tempChanges().size(), 1u);

  stats_->Set_tempChange_Coeff(r1, StatName::haste, 0.5f, -1);
  stats_->Set_tempChange_Coeff(typeObj, StatName::haste, 0.5f, -1);
  stats_->Set_tempChange_Coeff(other, StatName::haste, 0.5f, -1);
  stats_->tryRmv_TempChangeCoeff_forType(typeid(Requestor), StatName::haste);
  EXPECT_EQ(extras().curr_tempChangeCoeffs().size(), 1u);
  EXPECT_TRUE(extras().curr_tempChangeCoeffs().contains(other));

  stats_->Add_a_statAbsorb(r1, StatName::health, 1, -1);
  stats_->Add_a_statAbsorb(typeObj, StatName::health, 1, -1);
  stats_->Rmv_a_statAbsorb_byObjType(typeid(Requestor), StatName::health);
  EXPECT_FALSE(extras().stats_Absorbs().contains(r1));
  EXPECT_TRUE(extras().stats_Absorbs().contains(typeObj)) << "type objects are not found by the shield removal";
}

TEST_F(StatsExtrasTest, UnknownStatIsRefusedWithAWarning) {
  // The capture must exist before the three calls for their warnings to be counted. Unlike in a
  // removal, unknown does not mean all stats here: each call warns once and stores nothing.
  engine::LogCapture log;
  stats_->Add_a_tempChange(r1, StatName::unknown, 5, -1);
  stats_->Set_tempChange_Coeff(r1, StatName::unknown, 5, -1);
  stats_->Add_a_statAbsorb(r1, StatName::unknown, 5, -1);
  EXPECT_EQ(log.count(engine::LogLevel::Warning), 3);
  EXPECT_TRUE(extras().curr_tempChanges().empty());
  EXPECT_TRUE(extras().curr_tempChangeCoeffs().empty());
  EXPECT_TRUE(extras().stats_Absorbs().empty());
}

TEST_F(StatsExtrasTest, RequestorsAreKeyedByIdNotByAddress) {
  stats_->Add_a_statAbsorb(r1, StatName::health, 10, -1);
  // The key is taken while r1 still exists, because the pointer must not be used after the object
  // is destroyed. A later object may get the same address, yet forgetting its shields must leave
  // the old entry alone.
  const StatRequestor key(r1);
  world.destroyImmediate(&r1->gameObject());
  auto* later = make<Requestor>("later");
  EXPECT_FALSE(StatRequestor(later) == key);
  stats_->Forget_a_statAbsorb(later, StatName::unknown);
  EXPECT_TRUE(extras().stats_Absorbs().contains(key));
  stats_->Forget_a_statAbsorb(key, StatName::unknown);
  EXPECT_TRUE(extras().stats_Absorbs().empty());
}

}  // namespace
}  // namespace hw::test

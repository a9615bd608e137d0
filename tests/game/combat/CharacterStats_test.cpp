/*
 * Checks how a character's stat block turns arriving changes into current values, on a frame clock
 * moved by hand. A change goes from the hitter into a pending vector, where shields may take a
 * part of it, and reaches the current value at the commit, which scales it by coefficients, clamps
 * it and tells listeners. Other tests cover what is read from the raw quantities: usable values
 * through curves chosen by level, maxima and percentages. The rest cover redraw flags and floating
 * numbers. Frame order matters: a commit applies what is pending when a change arrived in its own
 * frame.
 */
#include "game/combat/CharacterStats.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "CombatTestDoubles.h"

namespace hw::test {
namespace {

// The character under test is `c` with 100 health, and `hitter` is the ability its changes come
// from. Tests step the clock by hand with at().
class CharacterStatsTest : public CombatWorld {
 protected:
  void SetUp() override {
    c = character(identityCurves(100));
    hitter = make<FakeAbility>("hitter");
    hitter->setOwner(make<FakeCharacter>("owner"));
    hitter->owner->initStats(identityCurves());
    at(1);
  }
  /// A change arriving in this frame (as a tick hands it over).
  void supply(float h, bool absorb = true) { hitter->sct.internal_supplyChanges(*c, {h, absorb}, {1, 0, 0}); }
  float health() { return c->stats().getCurrent_stat(StatName::health); }

  FakeCharacter* c = nullptr;
  FakeAbility* hitter = nullptr;
};

// A reading of -1 means that the block has no values yet, so it must not be taken for a quantity.
// Offering a change to such a block logs one warning.
TEST_F(CharacterStatsTest, ReadsGiveMinusOneBeforeInitAndStartingValuesAfter) {
  CombatClock clk;
  CharacterStats fresh(clk);
  EXPECT_FLOAT_EQ(fresh.getCurrent_stat(StatName::health), -1);
  EXPECT_FLOAT_EQ(fresh.get_statMaximum(StatName::armor), -1);
  EXPECT_FALSE(fresh.isInitialized());
  engine::LogCapture log;
  fresh.Add_a_tempChange(StatRequestor(), StatName::health, 1, -1);
  EXPECT_EQ(log.count(engine::LogLevel::Warning), 1);

  EXPECT_TRUE(c->stats().isInitialized());
  EXPECT_FLOAT_EQ(health(), 100);
  EXPECT_FLOAT_EQ(c->stats().get_statMaximum(StatName::health), 100);
  EXPECT_FLOAT_EQ(c->stats().getCurrent_stat(StatName::magical_haste), 0) << "haste kinds start at 0";
  EXPECT_FLOAT_EQ(c->stats().get_statMaximum(StatName::magical_haste), 1) << "of a maximum of 1";
}

// Usable values are remembered per stat while the curve and the quantity stay the same; an edit
// of the curve in place, a new curve set or another quantity gives a fresh reading.
TEST_F(CharacterStatsTest, UsableValuesFollowEditsOfTheCurveInPlace) {
  auto curves = identityCurves(100);
  auto* k = make<FakeCharacter>("k");
  k->initStats(curves);
  EXPECT_FLOAT_EQ(k->stats().currStat_toUsableValue(StatName::health), 100);
  // g refers to the curve inside the shared set, so the edits below reach the character's stats
  // without any call to them. A remembered reading has to notice the edit by itself.
  VertexGraph& g = curves->_health_statCurves._charLvl_to_statCurves[0];
  g.UpdateCoord_onIndex({100000, 50000}, 1);  // half the slope
  EXPECT_FLOAT_EQ(k->stats().currStat_toUsableValue(StatName::health), 50);
  VertexGraph steep;
  steep.Insert({0, 0});
  steep.Insert({1, 2});
  // The new curve ends at x = 1, so the quantity 100 lies past it and reads as the last value, 2,
  // while 0.25 lies inside and gives 0.5.
  g = steep;
  EXPECT_FLOAT_EQ(k->stats().currStat_toUsableValue(StatName::health), 2);
  EXPECT_FLOAT_EQ(k->stats().stat_toUsableValue(StatName::health, 0.25f), 0.5f);
  k->stats().set_statConversionCurves(identityCurves(100));
  EXPECT_FLOAT_EQ(k->stats().currStat_toUsableValue(StatName::health), 100);
}

TEST_F(CharacterStatsTest, LevelSelectsStartingValuesAndCurves) {
  auto curves = std::make_shared<CharStatsCurves>();
  VertexGraph start;
  // Levels count from 1 and the points of this curve from 0, so level 3 reads the point at x = 2
  // and starts with 300.
  for (int i = 0; i < 3; ++i) start.Insert({float(i), 100.0f * (i + 1)});
  curves->_health_statCurves._charLvl_toStartStat = start;
  // There are two conversion curves for three starting values: level 3 falls back on the second,
  // with slope 0.5, so 300 reads as 150.
  for (float slope : {1.0f, 0.5f}) {
    VertexGraph g;
    g.Insert({0, 0});
    g.Insert({1000, 1000 * slope});
    curves->_health_statCurves._charLvl_to_statCurves.push_back(g);
  }
  auto* k = make<FakeCharacter>("k");
  k->level = -1;  // not set yet: reads level 1
  k->initStats(curves);
  EXPECT_FLOAT_EQ(k->stats().getCurrent_stat(StatName::health), 100);
  k->level = 3;
  k->stats().ReInit();
  EXPECT_FLOAT_EQ(k->stats().getCurrent_stat(StatName::health), 300);
  EXPECT_FLOAT_EQ(k->stats().currStat_toUsableValue(StatName::health), 150) << "past the list: the last curve";
  k->level = 9;
  k->stats().ReInit();
  EXPECT_FLOAT_EQ(k->stats().getCurrent_stat(StatName::health), 300) << "past the last start: the last value";
}

// The remembered usable values follow whatever changes the curve a stat is read on: another
// level (through ReInit or Init) or another curve set, for the same quantity, for every kind of
// stat (health and movement speed are read every frame, the others by ticks).
TEST_F(CharacterStatsTest, UsableValuesFollowLevelAndCurveSetChangesAtTheSameQuantity) {
  auto twoLevels = std::make_shared<CharStatsCurves>();
  // Curves are set for haste, while the reading loop below asks for magical_haste: that kind is
  // read on the common haste curve.
  for (StatName s : {StatName::health, StatName::armor, StatName::haste, StatName::movement_speed}) {
    StatCurves& sc = *twoLevels->StatCurve_fromStatName(s);
    for (float slope : {1.0f, 0.5f}) {
      VertexGraph g;
      g.Insert({0, 0});
      g.Insert({1000, 1000 * slope});
      sc._charLvl_to_statCurves.push_back(g);
    }
  }
  // One change made to the same character. The expected value is 40 times the slope in force: 40
  // at slope 1, 20 at 0.5 and 80 at 2.
  struct Step {
    const char* what;
    int32_t level;
    bool viaInit;      // Init instead of ReInit
    bool identitySet;  // a fresh curve set of slope 2 instead
    float expected;    // the usable value of quantity 40
  };
  // The steps run in order on one character, and each expects a value other than the one before
  // it, so a remembered value that was not renewed fails at the next step.
  const Step steps[] = {
      {"level 1", 1, false, false, 40},    {"ReInit at level 2", 2, false, false, 20},
      {"ReInit at level 1", 1, false, false, 40}, {"Init at level 2", 2, true, false, 20},
      {"another curve set", 2, false, true, 80},
  };
  for (StatName s : {StatName::health, StatName::armor, StatName::magical_haste, StatName::movement_speed}) {
    auto* k = make<FakeCharacter>("k");
    k->initStats(twoLevels);
    for (const Step& st : steps) {
      k->level = st.level;
      if (st.identitySet) {
        // Working on a copy leaves twoLevels as it was for the next stat in the loop. The level
        // stays at 2 and no ReInit is called, so the new set alone has to bring the new value.
        auto steep = std::make_shared<CharStatsCurves>(*twoLevels);
        for (StatName p : {StatName::health, StatName::armor, StatName::haste, StatName::movement_speed})
          for (VertexGraph& g : steep->StatCurve_fromStatName(p)->_charLvl_to_statCurves) {
            VertexGraph twice;
            twice.Insert({0, 0});
            twice.Insert({1000, 2000});
            g = twice;
          }
        k->stats().set_statConversionCurves(steep);
      } else if (st.viaInit) {
        k->stats().Init(*k);
      } else {
        k->stats().ReInit();
      }
      // Read twice: the second read is the remembered one.
      EXPECT_FLOAT_EQ(k->stats().stat_toUsableValue(s, 40), st.expected) << statName_toString(s) << ", " << st.what;
      EXPECT_FLOAT_EQ(k->stats().stat_toUsableValue(s, 40), st.expected) << statName_toString(s) << ", " << st.what;
    }
  }
}

// The running values are 100 - 30 = 70, then 70 + 500 held at 100, then 100 - 1000 held at 0. Each
// pair of supply and commit has a frame of its own, and the commit leaves the pending change at 0.
TEST_F(CharacterStatsTest, CommitClampsToZeroAndTheRawMaximum) {
  supply(-30);
  c->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(health(), 70);
  at(2);
  supply(500);
  c->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(health(), 100);
  at(3);
  supply(-1000);
  c->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(health(), 0);
  EXPECT_FLOAT_EQ(c->stats().stats_changes()[StatName::health], 0);
}

TEST_F(CharacterStatsTest, CommitIsScaledByTheCombinedHealthCoefficient) {
  auto* r = make<Requestor>();
  c->stats().Set_tempChange_Coeff(r, StatName::health, 0.5f, -1);
  supply(-10);
  c->stats().INTERNAL_CommitChanges_andClear();
  // The change is scaled to -10 * 0.5 = -5. The stored quantity is read directly because health()
  // applies the coefficient as well and would give 47.5.
  EXPECT_FLOAT_EQ((*c->stats().current_stats())[StatName::health], 95);
}

// A commit in a frame without a fresh change leaves the pending amount where it is. It is not
// lost: once -5 arrives in frame 2, the next commit takes both, 100 - 10 - 5 = 85.
TEST_F(CharacterStatsTest, CommitTakesOnlyChangesOfItsOwnFrame) {
  supply(-10);
  at(2);  // the frame ended without a commit
  c->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(health(), 100) << "pending since an earlier frame: not committed by this frame";
  supply(-5);
  c->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(health(), 85);
}

// The listener hears what was committed, -10 * 2 = -20, not what arrived. A commit with nothing
// pending must stay silent, so the list holds one entry.
TEST_F(CharacterStatsTest, ListenersHearCommittedChangesAfterScaling) {
  std::vector<float> heard;
  c->stats().register_for_onStatChange_suffered(
      StatName::health, engine::Delegate<void(float)>::lambda(nullptr, [&](float v) { heard.push_back(v); }));
  auto* r = make<Requestor>();
  c->stats().Set_tempChange_Coeff(r, StatName::health, 2, -1);
  supply(-10);
  c->stats().INTERNAL_CommitChanges_andClear();
  at(2);
  c->stats().INTERNAL_CommitChanges_andClear();  // no change: no call
  EXPECT_EQ(heard, std::vector<float>{-20});
}

TEST_F(CharacterStatsTest, FullyAbsorbedHitRaisesOnlyTheDamageAbsorbRequest) {
  auto* r = make<Requestor>();
  c->stats().Add_a_statAbsorb(r, StatName::health, 50, -1);
  c->stats()._health_UIupdate = c->stats()._healingAbsorb_UIupdate = c->stats()._dmgAbsorb_UIupdate = false;
  supply(-20);
  // The shield of 50 takes all 20, so nothing is pending, no number floats up and the commit has
  // no change of health to redraw.
  EXPECT_FLOAT_EQ(c->stats().stats_changes()[StatName::health], 0);
  EXPECT_TRUE(c->stats()._dmgAbsorb_UIupdate);
  EXPECT_FALSE(c->stats()._healingAbsorb_UIupdate);
  EXPECT_FALSE(c->stats().INTERNAL_visualize_health_changes({0, 0, 0}).has_value());
  c->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(health(), 100);
  EXPECT_FALSE(c->stats()._health_UIupdate);
  // Without the absorb permission the shield is not used.
  supply(-20, false);
  c->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(health(), 80);
  EXPECT_TRUE(c->stats()._health_UIupdate);
  EXPECT_EQ(c->stats()._statsChanges_recentImpactDir, glm::vec3(1, 0, 0));
}

TEST_F(CharacterStatsTest, FloatingNumbersShowDamageOnMonstersAndHealingOnVillagersAndTheKnight) {
  struct Case {
    float h;
    CombatantKind kind;
    bool shown;
  } cases[] = {{-10, CombatantKind::Monster, true},   {10, CombatantKind::Monster, false},
               {-10, CombatantKind::Villager, false}, {10, CombatantKind::Villager, true},
               {-10, CombatantKind::Player, false},   {10, CombatantKind::Player, true},
               {0, CombatantKind::Monster, false},    {-10, CombatantKind::Other, false}};
  for (const Case& k : cases) {
    auto n = CharacterStats::floatingNumber_for(k.h, 10, k.kind, {});
    EXPECT_EQ(n.has_value(), k.shown) << k.h << " on kind " << int(k.kind);
    if (n) {
      EXPECT_EQ(n->isDamage, k.h < 0);
    }
  }
  // Halves round to the even neighbour.
  EXPECT_EQ(CharacterStats::floatingNumber_for(-1, 2.5f, CombatantKind::Monster, {})->number, 2);
  EXPECT_EQ(CharacterStats::floatingNumber_for(-1, 3.5f, CombatantKind::Monster, {})->number, 4);
}

// The number is taken from the pending change before the commit, so it shows 13 although the
// coefficient of 0.5 would make the committed loss 6.5.
TEST_F(CharacterStatsTest, FloatingNumberShowsTheUsableChangeBeforeCoefficientScaling) {
  auto* r = make<Requestor>();
  c->stats().Set_tempChange_Coeff(r, StatName::health, 0.5f, -1);
  supply(-13);
  auto n = c->stats().INTERNAL_visualize_health_changes({0, 5, 0});
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->number, 13);
  EXPECT_TRUE(n->isDamage);
  EXPECT_GT(n->position.y, 4.0f);
}

// The riser is handed nothing but the number, so the test's own vector is reached through this
// pointer, which is set for the length of one test.
std::vector<FloatingHealthNumber>* g_risen = nullptr;
void recordRisen(const FloatingHealthNumber& n) { g_risen->push_back(n); }

TEST_F(CharacterStatsTest, AShownFloatingNumberGoesToTheInstalledRiser) {
  std::vector<FloatingHealthNumber> risen;
  g_risen = &risen;
  CharacterStats::FloatingNumberRiser before = CharacterStats::setFloatingNumberRiser(&recordRisen);
  supply(-13);
  auto n = c->stats().INTERNAL_visualize_health_changes({0, 5, 0});
  // The earlier riser is put back before the assertions: a failing ASSERT returns at once and
  // would leave recordRisen installed with a pointer to a dead vector.
  CharacterStats::setFloatingNumberRiser(before);
  g_risen = nullptr;
  ASSERT_TRUE(n.has_value());
  ASSERT_EQ(risen.size(), 1u);
  EXPECT_EQ(risen[0].number, 13);
  EXPECT_TRUE(risen[0].isDamage);
  EXPECT_EQ(risen[0].position, n->position);
}

// An arriving change is added to the pending vector as it is unless a shield takes a part; only
// a change that came out different from what arrived raises a shield redraw (a change that is not
// a number compares different from itself, so it raises the healing one).
TEST_F(CharacterStatsTest, ArrivingChangesRaiseShieldRedrawsOnlyWhenTheyCameOutDifferent) {
  struct Case {
    const char* what;
    float shield;  // 0: none; positive absorbs damage, negative healing
    bool absorb;
    float h;
    float pending;
    bool dmgRedraw, healRedraw;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"damage without a shield", 0, true, -20, -20, false, false},
      {"healing without a shield", 0, true, 15, 15, false, false},
      {"damage fully absorbed", 50, true, -20, 0, true, false},
      {"damage partly absorbed", 5, true, -20, -15, true, false},
      {"damage without the permission", 50, false, -20, -20, false, false},
      {"healing past a damage shield", 50, true, 10, 10, false, false},
      {"healing absorbed by a healing shield", -10, true, 4, 0, false, true},
      {"not a number", 0, true, nan, nan, false, true},
  };
  int frame = 10;
  for (const Case& k : cases) {
    at(++frame);
    CharacterStats& s = c->stats();
    auto* r = make<Requestor>();
    // Shields of the case before are dropped so that they cannot take part of this change. The
    // flags are cleared after the new shield is added, since adding one can raise a redraw by
    // itself.
    s.Forget_ALL_statAbsorbs_by_allObjects();
    if (k.shield != 0) s.Add_a_statAbsorb(r, StatName::health, k.shield, -1);
    s._health_UIupdate = s._healingAbsorb_UIupdate = s._dmgAbsorb_UIupdate = false;
    supply(k.h, k.absorb);
    const float pending = s.stats_changes()[StatName::health];
    if (std::isnan(k.pending))
      EXPECT_TRUE(std::isnan(pending)) << k.what;
    else
      EXPECT_FLOAT_EQ(pending, k.pending) << k.what;
    EXPECT_EQ(s._dmgAbsorb_UIupdate, k.dmgRedraw) << k.what;
    EXPECT_EQ(s._healingAbsorb_UIupdate, k.healRedraw) << k.what;
    EXPECT_FALSE(s._health_UIupdate) << k.what;
    EXPECT_EQ(s._statsChanges_recentImpactDir, glm::vec3(1, 0, 0)) << k.what;
    s.INTERNAL_CommitChanges_andClear();
    if (std::isnan(k.pending)) s.ReInit();  // the commit took the NaN into the current health
  }
}

TEST_F(CharacterStatsTest, PercentOfMaximumUsesRawQuantitiesAndTreatsZeroMaximumAsOne) {
  supply(-25);
  c->stats().INTERNAL_CommitChanges_andClear();
  EXPECT_FLOAT_EQ(c->stats().stat_pcntOfMax(StatName::health), 0.75f);
  auto* zero = character(identityCurves(100, 0.3f));
  // Armor and its maximum both start at 0.3 here. Lowering the maximum to 0 leaves the quantity at
  // 0.3, and dividing by 1 in place of 0 gives 0.3.
  zero->stats().add_to_maxStat(StatName::armor, -0.3f);
  EXPECT_FLOAT_EQ(zero->stats().stat_pcntOfMax(StatName::armor), 0.3f);
}

TEST_F(CharacterStatsTest, MaximumAndPercentFollowTheCoefficientsWhileTheyLast) {
  CharacterStats& s = c->stats();
  auto* r = make<Requestor>();
  supply(-40);
  s.INTERNAL_CommitChanges_andClear();
  // The coefficient scales quantity and maximum alike: 60 becomes 30 and 100 becomes 50, so the
  // share stays at 0.6.
  s.Set_tempChange_Coeff(r, StatName::health, 0.5f, -1);
  EXPECT_FLOAT_EQ(s.get_statMaximum(StatName::health), 50);
  EXPECT_FLOAT_EQ(s.getCurrent_stat(StatName::health), 30);
  EXPECT_FLOAT_EQ(s.stat_pcntOfMax(StatName::health), 0.6f);
  EXPECT_FLOAT_EQ(s.get_statMaximum(StatName::magical_haste), 1) << "a stat without a coefficient of its own";
  s.Rmv_a_tempChange_Coeff(r, StatName::unknown);
  EXPECT_FLOAT_EQ(s.get_statMaximum(StatName::health), 100);
  EXPECT_FLOAT_EQ(s.stat_pcntOfMax(StatName::health), 0.6f);
  EXPECT_FLOAT_EQ(s.get_statMaximum(StatName::unknown), stats::kNoStatValue);
}

TEST_F(CharacterStatsTest, RedrawRequestsFollowTheOperations) {
  CharacterStats& s = c->stats();
  auto* r = make<Requestor>();
  auto clear = [&] { s._health_UIupdate = s._healingAbsorb_UIupdate = s._dmgAbsorb_UIupdate = false; };
  auto flags = [&] {
    return std::array<bool, 3>{s._health_UIupdate, s._healingAbsorb_UIupdate, s._dmgAbsorb_UIupdate};
  };
  clear();
  s.Add_a_tempChange(r, StatName::armor, 1, -1);
  EXPECT_EQ(flags(), (std::array<bool, 3>{false, false, false}));
  // Removal under `unknown` requests the health redraw even though the change was on armor.
  s.Rmv_a_tempChange(r, StatName::unknown);
  EXPECT_EQ(flags(), (std::array<bool, 3>{true, false, false}));
  clear();
  s.Add_a_statAbsorb(r, StatName::health, -5, -1);
  EXPECT_EQ(flags(), (std::array<bool, 3>{false, true, false}));
  clear();
  // Forgetting a shield redraws both kinds, although this one held back healing alone.
  s.Forget_a_statAbsorb(r, StatName::health);
  EXPECT_EQ(flags(), (std::array<bool, 3>{false, true, true}));
  clear();
  s.ReInit();
  EXPECT_EQ(flags(), (std::array<bool, 3>{true, true, true}));
}

// The test's shared pointer keeps the block alive after destroyImmediate. The block must then
// answer without its character: the level is the remembered one, no number is produced for the
// pending -10, and that change, never committed, leaves health at 100.
TEST_F(CharacterStatsTest, StatBlockOutlivesItsCharacterSafely) {
  std::shared_ptr<CharacterCombatData> data = c->data;
  supply(-10);
  world.destroyImmediate(&c->gameObject());
  EXPECT_EQ(data->_character_stats.level_1based(), 1) << "the level it was last set up with";
  EXPECT_FALSE(data->_character_stats.INTERNAL_visualize_health_changes({}).has_value());
  EXPECT_FLOAT_EQ(data->_character_stats.currStat_toUsableValue(StatName::health), 100);
}

}  // namespace
}  // namespace hw::test

/*
 * Steps a small combat world frame by frame and reads what is left of the global block and of each
 * ability's own cooldown. A use starts both, while swaps and interrupts can lengthen the global
 * one. The fixture reaches the controller through a brain whose owner supplies the haste; the last
 * test uses a bare controller that nothing counts down. Frames last 1/60 s and a global countdown
 * takes its first step inside the call that starts it, so many tolerances are one frame wide.
 */
#include "game/combat/abilities/AbilsCooldownController.h"

#include <gtest/gtest.h>

#include "BrainDoubles.h"

namespace hw::test {
namespace {

class CooldownTest : public ::testing::Test {
 protected:
  CooldownTest() {
    owner = w.character("owner");
    brain = w.brainFor(owner);
    // These frames let the brain and its owner start up before a test body touches the controller.
    w.run(2);
  }
  AbilsCooldownController& cd() { return brain->abilCooldowns(); }
  /// Frames until `done` holds (at most `limit`).
  template <class F>
  int framesUntil(F done, int limit = 2000) {
    // The condition is tested before each step, so one that already holds costs no frames. The
    // limit of 2000 is about 33 s, longer than any countdown awaited here. Callers ignore the
    // count, so a timeout shows only in their later expectations.
    int n = 0;
    while (!done() && n < limit) {
      w.run(1);
      ++n;
    }
    return n;
  }

  BrainWorld w;
  TestCharacter* owner = nullptr;
  TestAbilityBrain* brain = nullptr;
};

TEST_F(CooldownTest, AUseBlocksEverythingForFourTenthsAndStartsTheCatalogueCooldown) {
  std::vector<std::pair<float, float>> told;
  // The callback receives the seconds remaining and the fraction elapsed, so the first falls to 0
  // while the second climbs to 1.
  cd().onGlobalCdwn_progress().add(
      AbilsCooldownController::GlobalProgressCallback::DelegateType::lambda(nullptr, [&](float r, float p) {
        told.push_back({r, p});
      }));
  cd().Notify_willInvokeAbility(w.strike());
  EXPECT_TRUE(cd().isGlobalCooldown());
  EXPECT_FLOAT_EQ(cd().getAbilCooldown(w.strike()), 8.0f);
  EXPECT_TRUE(cd().isAbil_onCooldown(w.strike()));
  EXPECT_FALSE(cd().isAbil_onCooldown(w.ward()));

  const double start = w.time();
  framesUntil([&] { return !cd().isGlobalCooldown(); });
  // The first step runs inside the call, so 0.4 s of steps end one frame early.
  EXPECT_NEAR(w.time() - start, 0.4 - 1.0 / 60, 1.0 / 60 + 1e-6);

  ASSERT_GE(told.size(), 20u);
  // The first report follows one step: 0.4 - 1/60 is about 0.383.
  EXPECT_LT(told.front().first, 0.4f);
  EXPECT_GT(told.front().first, 0.37f);
  for (size_t i = 1; i < told.size(); ++i) {
    EXPECT_LE(told[i].first, told[i - 1].first);
    EXPECT_GE(told[i].second, told[i - 1].second);
  }
  EXPECT_FLOAT_EQ(told.back().first, 0.0f);
  EXPECT_FLOAT_EQ(told.back().second, 1.0f);
  EXPECT_FLOAT_EQ(cd().globalCooldownPcnt01(), 1.0f);
  // The ability's own cooldown ran down by the same time only.
  EXPECT_NEAR(cd().getAbilCooldown(w.strike()), 8.0f - (w.time() - start), 2.0 / 60);
}

TEST_F(CooldownTest, HasteScalesTheCountdown) {
  struct Row {
    float extraHaste;
    double expectedSeconds;
  };
  // Extra haste adds to a base of 1 and divides the 8 s: 8 / 1.25 = 6.4 and 8 / 2 = 4.
  for (Row row : {Row{0.0f, 8.0}, Row{0.25f, 6.4}, Row{1.0f, 4.0}}) {
    SCOPED_TRACE(row.extraHaste);
    owner->character_stats().Add_a_tempChange(StatRequestor(*brain), StatName::haste, row.extraHaste, -1);
    ASSERT_FLOAT_EQ(owner->character_stats().currStat_toUsableValue(StatName::haste), 1.0f + row.extraHaste);
    cd().Notify_willInvokeAbility(w.strike());
    const double start = w.time();
    framesUntil([&] { return !cd().isAbil_onCooldown(w.strike()); });
    EXPECT_NEAR(w.time() - start, row.expectedSeconds, 1.5 / 60);
    // A finished cooldown is removed from the table, not kept at zero.
    EXPECT_EQ(cd().cooldownEntryCount(), 0);
    // The change is taken back under the same requestor, so the next row starts from haste 1
    // again.
    owner->character_stats().Rmv_a_tempChange(StatRequestor(*brain), StatName::haste);
  }
}

TEST_F(CooldownTest, ASecondUseRestartsTheCooldownAtItsFullValue) {
  cd().Notify_willInvokeAbility(w.strike());
  // 120 frames are 2 s, leaving 6 of the 8. Unlike the global block, the ability's cooldown takes
  // no step inside the call, so it still reads exactly 8 right after a use.
  w.run(120);
  EXPECT_NEAR(cd().getAbilCooldown(w.strike()), 6.0f, 1e-3);
  cd().Notify_willInvokeAbility(w.strike());
  EXPECT_FLOAT_EQ(cd().getAbilCooldown(w.strike()), 8.0f);
  EXPECT_EQ(cd().cooldownEntryCount(), 1);
}

TEST_F(CooldownTest, ASwapGivesSevenSecondsUnlessMoreRemain) {
  cd().Notify_willInvokeAbility(w.strike());
  // Waiting until at most 0.2 s remain makes the swap's 7 s the larger value, so the swap takes
  // effect.
  framesUntil([&] { return cd().globalCooldown() <= 0.2f; });
  cd().OnPlayer_changed_Ability(&w.strike());
  EXPECT_FALSE(cd().isAbil_onCooldown(w.strike()));  // the unequipped ability's cooldown is dropped
  EXPECT_NEAR(cd().globalCooldown(), 7.0f, 1.0f / 60 + 1e-4);

  // 9 s exceed the 7 still running, so the penalty takes over and reads 8 after 60 frames. The
  // next swap offers only 7 and leaves it alone.
  cd().Notify_abilInterrupted(nullptr, 9.0f);
  w.run(60);
  EXPECT_NEAR(cd().globalCooldown(), 8.0f, 1.0f / 60 + 1e-3);
  cd().OnPlayer_changed_Ability(nullptr);
  w.run(60);
  EXPECT_NEAR(cd().globalCooldown(), 7.0f, 1.0f / 60 + 1e-3);  // the 8 s kept counting down
}

TEST_F(CooldownTest, AnInterruptPenaltyRestartsOnlyWhenNotShorterThanWhatRemains) {
  struct Row {
    float remaining, penalty;
    bool restarts;
  };
  for (Row row : {Row{0.35f, 0.3f, false}, Row{0.35f, 0.5f, true}, Row{0.35f, 0.35f, true}, Row{0.0f, 3.0f, true},
                  Row{5.0f, 3.0f, false}}) {
    SCOPED_TRACE(testing::Message() << row.remaining << " left, penalty " << row.penalty);
    // Setting the remainder directly overrides what the previous row left. No frame runs within a
    // row, so an unchanged countdown can be compared exactly.
    cd().set_globalCooldown(row.remaining);
    cd().Notify_abilInterrupted(&w.strike(), row.penalty);
    if (row.restarts)  // the first step of the new countdown ran inside the call
      EXPECT_NEAR(cd().globalCooldown(), row.penalty - 1.0f / 60, 1e-5);
    else
      EXPECT_FLOAT_EQ(cd().globalCooldown(), row.remaining);
  }
  // A restarted penalty counts down to the end.
  cd().Notify_abilInterrupted(nullptr, 10.0f);
  // The last row left 5 s, so the penalty of 10 restarts the countdown; its 600 frames fit within
  // the limit.
  framesUntil([&] { return !cd().isGlobalCooldown(); });
  EXPECT_FLOAT_EQ(cd().globalCooldown(), 0.0f);
}

TEST_F(CooldownTest, TheHistoryKeepsTheTenNewestNewestFirst) {
  const AbilityClass strike = w.strike().abilType();
  const AbilityClass ward = w.ward().abilType();
  // No time passes between the uses, so each is recorded although the abilities are still cooling
  // down. Of the twelve, uses 0 and 1 fall off the end.
  for (int i = 0; i < 12; ++i) cd().Notify_willInvokeAbility(i % 3 == 2 ? w.ward() : w.strike());
  const std::vector<AbilityClass> h = cd().history_of_UsedAbils_cpy();
  ASSERT_EQ(h.size(), 10u);
  // Uses 11 .. 2, newest first: use i is a ward when i % 3 == 2.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(h[static_cast<size_t>(k)], (11 - k) % 3 == 2 ? ward : strike) << k;
}

TEST_F(CooldownTest, AddToCooldownOnlyTouchesRunningCooldowns) {
  // With no entry for the ability, adding time creates none.
  cd().addToCooldown(w.ward(), 5.0f);
  EXPECT_FALSE(cd().isAbil_onCooldown(w.ward()));
  cd().Notify_willInvokeAbility(w.strike());
  cd().addToCooldown(w.strike(), 2.0f);
  EXPECT_FLOAT_EQ(cd().getAbilCooldown(w.strike()), 10.0f);
  // 10 - 100 falls below zero, which ends the cooldown and removes its entry.
  cd().addToCooldown(w.strike(), -100.0f);
  EXPECT_FALSE(cd().isAbil_onCooldown(w.strike()));
  EXPECT_EQ(cd().cooldownEntryCount(), 0);
}

TEST_F(CooldownTest, FiltersKeepTheReadyAbilitiesInOrder) {
  cd().Notify_willInvokeAbility(w.strike());
  const std::vector<const AbilityInfo*> all{&w.ward(), &w.strike(), &w.ward()};
  // The ward is listed twice and stays twice: the filter neither merges duplicates nor reorders.
  EXPECT_EQ(cd().filterList_notOnCooldown(all), (std::vector<const AbilityInfo*>{&w.ward(), &w.ward()}));
  EXPECT_EQ(cd().Abils_notOnCooldown(all).size(), 2u);
  // One entry against three abilities: the documented -1.
  EXPECT_EQ(cd().rndAbil_notOnCooldown(all), -1);
}

TEST_F(CooldownTest, TheCountdownLeavesCoreWithTheBrain) {
  // The count is read before the use and must end one lower, so the brain already had an update
  // registered at this point, and the use leaves none behind. The owner stays alive, so only the
  // brain's share goes.
  const int32_t before = Core::usualUpdates().count();
  cd().Notify_willInvokeAbility(w.strike());
  w.world.destroy(&brain->gameObject());
  w.run(2);
  EXPECT_EQ(Core::usualUpdates().count(), before - 1);
}

TEST(CooldownControllerAlone, WorksWithoutInitialisation) {
  BrainWorld w;
  // Declared after the world, the controller is destroyed first, while the catalogue entry it was
  // given still exists.
  AbilsCooldownController cd;
  cd.Notify_willInvokeAbility(w.strike());
  EXPECT_TRUE(cd.isAbil_onCooldown(w.strike()));
  EXPECT_TRUE(cd.isGlobalCooldown());  // readable, though nothing counts it down
  EXPECT_FALSE(cd.initialized());
}

}  // namespace
}  // namespace hw::test

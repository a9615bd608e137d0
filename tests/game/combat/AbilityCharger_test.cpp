/*
 * Drives an ability charger step by step in a test world and checks how a charge fills, launches
 * its use animation, completes, is countered or ends with its dying owner. The fixture's begin()
 * hands over callbacks that bump counters, w.run() advances the steps, and the tests then compare
 * those counters with the charger's progress, the owner's slot and the registration in
 * AbilityRuntime. The step counts rest on one sum: a two second charge at 60 steps a second takes
 * 120 steps, and the first of them already runs inside BeginCharging.
 */
#include "game/combat/abilities/AbilityCharger.h"

#include <gtest/gtest.h>

#include "BrainDoubles.h"
#include "game/combat/abilities/AbilityRuntime.h"

namespace hw::test {
namespace {

/// A monster with a charger, and counters for everything the charger calls.
class ChargerTest : public ::testing::Test {
 protected:
  ChargerTest() {
    monster = w.world.createObject("monster")->addComponent<SlotMonster>();
    charger = monster->gameObject().addComponent<AbilityCharger>();
    monster->SetAbilityCharger(charger);
    blocker = w.character("blocker");
    onCompleted.add(ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [this] { ++completed; }));
    onCountered.add(ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [this] { ++countered; }));
    w.run(2);
  }
  void begin(const AbilityInfo& info, float threshold = AbilityCharger::kDefaultUseAnimThreshold) {
    charger->BeginCharging(
        info, true, onCompleted, onCountered, [this](AbilityClass) { ++chargeAnims; },
        [this](AbilityClass) {
          // Progress is read inside the callback, because it has moved on or been reset by the
          // time run() returns.
          ++useAnims;
          useAnimProgress = charger->charge_pcnt_progress();
        },
        threshold);
  }
  // A world without an AbilityRuntime counts as not registered, so the positive check after
  // begin() is the one that shows the service is there.
  bool registered(const AbilityInfo& info) {
    AbilityRuntime* rt = w.world.service<AbilityRuntime>();
    return rt && rt->isAbilityCharging(info);
  }

  BrainWorld w;
  SlotMonster* monster = nullptr;
  AbilityCharger* charger = nullptr;
  TestCharacter* blocker = nullptr;
  ZeroArgFunctionPointer onCompleted, onCountered;
  int completed = 0, countered = 0, chargeAnims = 0, useAnims = 0;
  // Starts below the 0 to 1 range of progress, so a launch at exactly 0 can be told from no
  // launch.
  float useAnimProgress = -1;
};

TEST_F(ChargerTest, ATwoSecondChargeAtHasteOne) {
  begin(w.strike());
  EXPECT_TRUE(charger->isCharging());
  EXPECT_TRUE(registered(w.strike()));
  EXPECT_EQ(monster->slot.shown, &w.strike());
  EXPECT_EQ(chargeAnims, 1);
  w.run(59);  // with the step inside the start: 60 steps, 1 s
  EXPECT_NEAR(charger->charge_pcnt_progress(), 0.5f, 1e-4);
  EXPECT_EQ(useAnims, 0);
  // The 120th step fills the charge; the charge completes after its frame wait, in the next frame.
  w.run(60);
  EXPECT_FLOAT_EQ(charger->charge_pcnt_progress(), 1.0f);
  EXPECT_EQ(completed, 0) << "a filled charge completes one frame after the step that filled it";
  EXPECT_TRUE(charger->isCharging());
  w.run(1);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(useAnims, 1);
  EXPECT_GE(useAnimProgress, 0.85f);
  EXPECT_LT(useAnimProgress, 0.85f + 1.0f / 120 + 1e-4);  // the first step at or above the threshold
  EXPECT_EQ(countered, 0);
  EXPECT_FALSE(charger->isCharging());
  EXPECT_FALSE(registered(w.strike()));
  EXPECT_EQ(monster->slot.shown, nullptr);
  EXPECT_FLOAT_EQ(monster->slot.progress.back(), 1.0f);
  EXPECT_EQ(charger->abil_info(), nullptr);
  w.run(10);
  EXPECT_EQ(completed, 1);
}

TEST_F(ChargerTest, TheUseAnimationRunsExactlyOnce) {
  struct Row {
    const char* name;
    float threshold;
    float chargingTime;
    float expectedProgressAtLaunch;  // < 0: not checked
  };
  // A threshold of 0 launches before any progress is made, and one of 1.5, which progress can't
  // reach, still launches when the charge is full. A charging time of 0.001 s is shorter than one
  // step of 1/60 s, so progress jumps from 0 past 0.85 to 1, as it does with no charging time at
  // all.
  for (Row row : {Row{"threshold 0", 0.0f, 2.0f, 0.0f}, Row{"threshold 0.85", 0.85f, 2.0f, -1.0f},
                  Row{"threshold above 1", 1.5f, 2.0f, 1.0f}, Row{"one big step", 0.85f, 0.001f, 1.0f},
                  Row{"no charging time", 0.85f, 0.0f, 1.0f}}) {
    SCOPED_TRACE(row.name);
    // A copy for each row, so the changed charging time doesn't leak into the entry that
    // w.strike() returns. The 200 steps below outlast the longest charge of 120, so the charge is
    // over before the copy goes out of scope.
    AbilityInfo info = w.strike();
    info.chargingTime = row.chargingTime;
    useAnims = completed = 0;
    begin(info, row.threshold);
    w.run(200);
    EXPECT_EQ(useAnims, 1);
    EXPECT_EQ(completed, 1);
    if (row.expectedProgressAtLaunch >= 0) {
      EXPECT_FLOAT_EQ(useAnimProgress, row.expectedProgressAtLaunch);
    }
  }
}

TEST_F(ChargerTest, CounteringAtHalfProgress) {
  begin(w.strike());
  w.run(59);
  ASSERT_NEAR(charger->charge_pcnt_progress(), 0.5f, 1e-4);
  EXPECT_TRUE(charger->tryInterrupt_Charging(blocker, 1.0f));
  EXPECT_EQ(countered, 1);
  EXPECT_EQ(completed, 0);
  EXPECT_FLOAT_EQ(charger->charge_pcnt_progress(), 0.0f);
  EXPECT_EQ(monster->slot.shown, nullptr);
  EXPECT_FALSE(registered(w.strike()));
  // Another 120 steps would have filled a whole new charge, so a countered charge neither resumes
  // nor completes late.
  w.run(120);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(countered, 1);
  EXPECT_FALSE(charger->tryInterrupt_Charging(blocker, 1.0f));  // idle: calls nothing
  EXPECT_EQ(countered, 1);
}

TEST_F(ChargerTest, TheClassHookHearsOfTheFailure) {
  std::vector<std::pair<Character*, Character*>> told;
  // The registry hands out the existing entry; the hook is found whatever its letter case.
  engine::TypeInfo& strikeClass = engine::TypeRegistry::instance().add<TestStrike, CharacterAbility>("TestStrike");
  // The registry outlives this test while the lambda refers to the local list, which is why the
  // hook is replaced under the same name before the test ends.
  strikeClass.addHook<AbilityCharger::ChargingFailedHook>("chargingFAILED", [&](Character* o, Character* b) {
    told.push_back({o, b});
  });
  begin(w.strike());
  charger->tryInterrupt_Charging(blocker);
  begin(w.ward());  // a class without the hook
  charger->tryInterrupt_Charging(blocker);
  strikeClass.addHook<void(int)>("chargingfailed", [](int) {});  // leave no hook of that signature behind
  // Both charges were countered and counted, but the ward's class has no hook of its own, so only
  // the strike is told.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, monster);
  EXPECT_EQ(told[0].second, blocker);
  EXPECT_EQ(countered, 2);
}

TEST_F(ChargerTest, ADyingOwnerEndsTheChargeSilently) {
  begin(w.strike());
  w.run(10);
  monster->notify_will_die(false);
  w.run(1);
  EXPECT_FALSE(charger->isCharging());
  EXPECT_FALSE(registered(w.strike()));
  // Well past the 120 steps of a full charge, so a late completion would show up here.
  w.run(200);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(countered, 0);
}

TEST_F(ChargerTest, AChargeHoldsWhileTheGameIsPaused) {
  begin(w.strike());
  w.run(29);
  const float before = charger->charge_pcnt_progress();
  // The pause is set through a static call, not on this world, so it has to be lifted again before
  // the test ends.
  Core::PauseGame(true);
  w.run(30);
  EXPECT_FLOAT_EQ(charger->charge_pcnt_progress(), before);
  Core::PauseGame(false);
  w.run(1);
  EXPECT_GT(charger->charge_pcnt_progress(), before);
}

TEST_F(ChargerTest, KindHasteAddsToTheRate) {
  // "Test Strike" is magical: usable haste 1 plus magical haste 1 doubles the rate.
  monster->character_stats().Add_a_tempChange(StatRequestor(*charger), StatName::magical_haste, 1.0f, -1);
  begin(w.strike());
  // With the step inside the start this makes 30 steps, each worth 2/120 at the doubled rate: 30 *
  // 2 / 120 = 0.5.
  w.run(29);
  EXPECT_NEAR(charger->charge_pcnt_progress(), 0.5f, 1e-4);
}

TEST(ChargerColours, ByIntent) {
  EXPECT_EQ(AbilityCharger::outlineColour(AbilityIntent::Supportive), glm::vec4(0, 1, 0.9f, 1));
  EXPECT_EQ(AbilityCharger::outlineColour(AbilityIntent::Offensive), glm::vec4(1, 0.65f, 0, 1));
  // A value that is neither of the two intents falls back to opaque black.
  EXPECT_EQ(AbilityCharger::outlineColour(static_cast<AbilityIntent>(0)), glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(AbilityCharger::kindHaste(AbilityGist::Grim), StatName::grim_haste);
  EXPECT_EQ(AbilityCharger::kindHaste(AbilityGist::All), StatName::unknown);
}

}  // namespace
}  // namespace hw::test

/*
 * Drives an ability brain attached to a monster: interrupting charges and channelled abilities,
 * the cached ability list, animation hooks, the owner's death, aimed-spot followers and waits cut
 * short by incapacitation. The tests advance the game with w.run, counted in steps of 1/60 s. The
 * test brain returns preset answers and counts how often its hooks are called, which shows the
 * path an interruption took.
 */
#include "game/combat/abilities/AbilityBrain.h"

#include <gtest/gtest.h>

#include "BrainDoubles.h"
#include "engine/core/interface_handle.h"
#include "engine/core/transform.h"
#include "game/combat/Character_Incapacitations.h"

namespace hw::test {
namespace {

// The monster gets its charger before the brain is made for it, and two steps run before each test
// body begins.
class BrainTest : public ::testing::Test {
 protected:
  BrainTest() {
    monster = w.world.createObject("monster")->addComponent<SlotMonster>();
    charger = monster->gameObject().addComponent<AbilityCharger>();
    monster->SetAbilityCharger(charger);
    brain = w.brainFor(monster);
    blocker = w.character("blocker");
    w.run(2);
  }
  BrainWorld w;
  SlotMonster* monster = nullptr;
  AbilityCharger* charger = nullptr;
  TestAbilityBrain* brain = nullptr;
  TestCharacter* blocker = nullptr;
};

TEST_F(BrainTest, InterruptingACharge_countersIt_andPenalisesTheGlobalCooldown) {
  int countered = 0, completed = 0;
  ZeroArgFunctionPointer onCompleted, onCountered;
  onCompleted.add(ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [&] { ++completed; }));
  onCountered.add(ZeroArgFunctionPointer::DelegateType::lambda(nullptr, [&] { ++countered; }));
  charger->BeginCharging(w.strike(), true, onCompleted, onCountered, {}, {});
  w.run(10);
  ASSERT_TRUE(charger->isCharging());

  EXPECT_TRUE(brain->tryInterrupt_MyAbility(blocker, 3.0f));  // although the channelling hook says no
  EXPECT_FALSE(charger->isCharging());
  EXPECT_EQ(countered, 1);
  EXPECT_EQ(completed, 0);
  // The channelling hook is asked once and declines, yet the interruption succeeds because a
  // charge was running. The brain's own interrupted hook stays silent, as the charge reports
  // through its countered callback.
  EXPECT_EQ(brain->channelAsks, 1);
  EXPECT_EQ(brain->interruptedTold, 0);
  // The tolerance allows for one step of 1/60 s.
  EXPECT_NEAR(brain->abilCooldowns().globalCooldown(), 3.0f, 1.0f / 60 + 1e-5);
  // 200 steps are about 3.3 s, long enough to show that a countered charge doesn't complete later.
  w.run(200);
  EXPECT_EQ(completed, 0);
}

TEST_F(BrainTest, ALongerGlobalCooldownOutlastsThePenalty) {
  charger->BeginCharging(w.strike(), false, {}, {}, {}, {});
  // A cooldown of 5 s is already running, so the 3 s penalty must leave it alone instead of
  // shortening it.
  brain->abilCooldowns().Notify_abilInterrupted(nullptr, 5.0f);
  EXPECT_TRUE(brain->tryInterrupt_MyAbility(blocker, 3.0f));
  EXPECT_GT(brain->abilCooldowns().globalCooldown(), 4.9f);
}

TEST_F(BrainTest, WithoutAChargeTheChannellingHookDecides) {
  struct Row {
    bool channelAnswer;
    bool expected;
  };
  for (Row row : {Row{false, false}, Row{true, true}}) {
    SCOPED_TRACE(row.channelAnswer);
    // Reset for each row, so that a refused interruption can be shown to add no cooldown.
    brain->abilCooldowns().set_globalCooldown(0.0f);
    brain->channelAnswer = row.channelAnswer;
    brain->channelAsks = brain->interruptedTold = 0;
    EXPECT_EQ(brain->tryInterrupt_MyAbility(blocker, 2.0f), row.expected);
    EXPECT_EQ(brain->channelAsks, 1);
    EXPECT_EQ(brain->interruptedTold, row.expected ? 1 : 0);
    if (row.expected)
      EXPECT_NEAR(brain->abilCooldowns().globalCooldown(), 2.0f, 1.0f / 60 + 1e-5);
    else
      EXPECT_FLOAT_EQ(brain->abilCooldowns().globalCooldown(), 0.0f);
  }
}

TEST_F(BrainTest, TheUsableListIsAskedOnceUnlessEmpty) {
  EXPECT_TRUE(brain->abil_infos_copy().empty());
  EXPECT_TRUE(brain->abil_infos_copy().empty());
  // An empty answer isn't kept, so both calls reached the hook. The first filled answer raises the
  // count to 3, and later calls are served without asking.
  EXPECT_EQ(brain->asked, 2);  // an empty answer is asked again

  brain->usable = {&w.strike(), &w.ward()};
  std::vector<const AbilityInfo*> a = brain->abil_infos_copy();
  std::vector<const AbilityInfo*> b = brain->abil_infos_copy();
  EXPECT_EQ(brain->asked, 3);
  // Clearing one returned list must touch neither the other copy nor the brain's stored list.
  a.clear();
  EXPECT_EQ(b.size(), 2u);
  EXPECT_EQ(brain->abil_infos_copy().size(), 2u);
}

TEST_F(BrainTest, AnimationHooksFollowTheAbilityStateMachine) {
  engine::GameObject* rig = w.world.createObject("rig", &brain->gameObject());
  engine::InterfaceHandle<I_AbilityAnimationHooks> found = engine::findInterfaceInParent<I_AbilityAnimationHooks>(*rig);
  // The cast gives the address of the interface part of the brain, which may differ from the
  // address of the brain itself.
  ASSERT_EQ(found.get(), static_cast<I_AbilityAnimationHooks*>(brain));
  found.get()->OnAbilAnim_SM_enter(7);
  EXPECT_TRUE(brain->isPlaying_AbilAnimation());
  found.get()->OnAbilAnim_SM_exit(7);
  EXPECT_FALSE(brain->isPlaying_AbilAnimation());
  EXPECT_EQ(brain->animCalls, (std::vector<std::pair<char, int>>{{'+', 7}, {'-', 7}}));
}

TEST_F(BrainTest, TheDyingOwnerLetsItsDeathFinish) {
  brain->OnWillDie_soon();
  // With the owner not yet dying, the call has no effect; after notify_will_die the same call lets
  // the death finish.
  EXPECT_FALSE(brain->ready_for_finishDeath());
  monster->notify_will_die(false);
  brain->OnWillDie_soon();
  EXPECT_TRUE(brain->ready_for_finishDeath());
}

TEST_F(BrainTest, ThePlainFollowerPlacesTheMarkerAndStopsWhenItIsGone) {
  engine::GameObject* marker = w.world.createObject("marker");
  glm::vec3 goal{1, 0, 2};
  // The lambda captures the goal by reference, so later assignments are picked up at the next
  // step.
  brain->Toggle_updateAimedSpot(true, &marker->transform(), [&] { return goal; });
  EXPECT_EQ(marker->transform().position(), goal);  // the first step runs at once
  goal = {3, 0, 4};
  // The goal has already changed, but a paused step must leave the aimed spot at its old value
  // until the game resumes.
  Core::PauseGame(true);
  w.run(1);
  EXPECT_EQ(brain->GetAimedSpot(), glm::vec3(1, 0, 2));
  Core::PauseGame(false);
  w.run(1);
  EXPECT_EQ(brain->GetAimedSpot(), goal);
  EXPECT_EQ(marker->transform().position(), goal);
  w.world.destroy(marker);
  w.run(2);
  EXPECT_FALSE(brain->isFollowingAimedSpot());
}

TEST_F(BrainTest, TheLazyFollowerMovesAtMostItsSpeed) {
  engine::GameObject* marker = w.world.createObject("marker");
  brain->SetAimedSpot({0, 0, 0});
  brain->Toggle_updateAimedSpotLazy(
      true, &marker->transform(), [] { return glm::vec3(10, 0, 0); }, 6.0f);
  // One step runs inside the toggle call and ten here, so 11 × 6 / 60 = 1.1 m.
  w.run(10);
  // 11 steps of 1/60 s at 6 m/s.
  EXPECT_NEAR(brain->GetAimedSpot().x, 11 * 0.1f, 1e-3);
  EXPECT_NEAR(marker->transform().position().x, brain->GetAimedSpot().x, 1e-5);
  // The remaining 8.9 m take 89 steps. The exact comparison afterwards shows that the last step is
  // cut to land on the goal without overshooting.
  w.run(200);
  EXPECT_EQ(brain->GetAimedSpot(), glm::vec3(10, 0, 0));  // stops on the goal
  brain->Toggle_updateAimedSpotLazy(false, nullptr, {}, 0);
  EXPECT_FALSE(brain->isFollowingAimedSpot());
}

TEST_F(BrainTest, TheWaitEndsOnTheFirstHeldLockThatHasAnAction) {
  auto* incap = monster->gameObject().addComponent<Character_Incapacitations>();
  incap->_incapacit_stunned.Lock(blocker);
  incap->_incapacit_Silenced.Lock(blocker);
  int stunned = 0, silenced = 0;
  // Silenced is locked too but has no action here, so it is passed over and the stun ends the
  // wait, long before its 5 s are up.
  AbilityBrain::WaitSeconds_orIncapacitated onlyStun(w.time(), 5.0f, incap, {}, [&] { ++stunned; });
  EXPECT_FALSE(onlyStun.keepWaiting(w.time()));
  EXPECT_TRUE(onlyStun.had_incapacitation());
  EXPECT_EQ(stunned, 1);

  AbilityBrain::WaitSeconds_orIncapacitated both(
      w.time(), 5.0f, incap, [&] { ++silenced; }, [&] { ++stunned; });
  EXPECT_FALSE(both.keepWaiting(w.time()));
  EXPECT_EQ(silenced, 1);  // silenced is tested first
  EXPECT_EQ(stunned, 1);

  // Without any actions the held locks don't count, and only the time decides: still waiting at
  // 4.99 s, done at 5.
  AbilityBrain::WaitSeconds_orIncapacitated none(w.time(), 5.0f, incap);
  EXPECT_TRUE(none.keepWaiting(w.time() + 4.99));
  EXPECT_FALSE(none.keepWaiting(w.time() + 5.0));
  EXPECT_FALSE(none.had_incapacitation());
}

}  // namespace
}  // namespace hw::test

// The knight's ability brain: the use gate, what a use does, the movement holds, channels and
// interrupts, the history and the upgrade stages that reach an ability's parameters in play.
#include "game/player/PlayerAbilBrain.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "BrainField.h"
#include "engine/core/log.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"

namespace hw::test {
namespace {

class BrainTest : public ::testing::Test {
 protected:
  BrainTest() { f.run(2); }
  /// Runs until the global cooldown is over.
  void waitGlobal() {
    // At most 120 frames, about 2 s, so a cooldown that does not end cannot hang the test.
    for (int i = 0; i < 120 && f.brain->abilCooldowns().isGlobalCooldown(); ++i) f.run();
  }
  BrainField f;
};

TEST_F(BrainTest, SilencedDisorientedOrFearedForbidAUseStunnedOrRootedDoNot) {
  struct Row {
    const char* name;
    // A pointer to member, so one loop can drive five different locks of the same knight.
    PermissionsMultiLock Character_Incapacitations::*lock;
    bool allowed;
  };
  const Row rows[] = {{"silenced", &Character_Incapacitations::_incapacit_Silenced, false},
                      {"disoriented", &Character_Incapacitations::_incapacit_dissoriented, false},
                      {"feared", &Character_Incapacitations::_incapacit_feared, false},
                      {"stunned", &Character_Incapacitations::_incapacit_stunned, true},
                      {"rooted", &Character_Incapacitations::_incapacit_rooted, true}};
  int owner = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    (f.knight->incap()->*r.lock).Lock(LockOwner(&owner));
    // Asks the gate without using the ability, so no cooldown starts that could forbid the next
    // row. The lock is released after each row for the same reason: a silence left on would make
    // the stunned row fail.
    EXPECT_EQ(f.brain->isAllowedToAbil(f.info("Denial Stomp")), r.allowed);
    (f.knight->incap()->*r.lock).quit_the_lock(LockOwner(&owner));
  }
}

TEST_F(BrainTest, AUseStopsTheWalkStartsTheCooldownsAndSpawnsAtTheRightPalmGrip) {
  f.loco->SetNavDestin_viaTouch({-10, 0, 10});
  f.brain->useAbility(f.info("Denial Stomp"));
  EXPECT_TRUE(f.loco->stopMoveTouchPath_lock().isLocked()) << "even for an ability that lets the knight move";
  EXPECT_TRUE(f.brain->abilCooldowns().isGlobalCooldown());
  CharacterAbility* a = f.brain->abil_recentInstance();
  ASSERT_NE(a, nullptr);
  // No frame has run since the use, so this is the spawn position itself, before anything could
  // move the ability.
  EXPECT_LT(glm::distance(a->gameObject().transform().position(), f.grip->transform().position()), 1e-4f);
  EXPECT_EQ(f.brain->AbilInfo_recentlyCreated(), &f.info("Denial Stomp"));
  // Exactly one notice: the kind of event paired with the ability's class.
  ASSERT_EQ(f.gearNotices.size(), 1u);
  EXPECT_EQ(f.gearNotices[0].first, PlayerAbilBrain::abil_is_used);
  EXPECT_EQ(f.gearNotices[0].second, f.cls("DenialStomp"));
  EXPECT_EQ(f.brain->historySize(), 1u);
  // Refused while the global cooldown runs: nothing happens at all.
  f.brain->useAbility(f.info("Test Strike"));
  // The refused ability is a different one, so a recent entry that changed by mistake would show.
  EXPECT_EQ(f.brain->AbilInfo_recentlyCreated(), &f.info("Denial Stomp"));
  EXPECT_EQ(f.brain->historySize(), 1u);
}

TEST_F(BrainTest, TheHistoryKeepsTheLastUsesOldestFirstAcrossTheLimitAndARestartEmptiesIt) {
  std::vector<CharacterAbility*> used;
  auto useOnce = [&] {
    // Clearing the cooldowns lets the uses follow each other without running a frame.
    f.brain->abilCooldowns().ResetAll();
    f.brain->useAbility(f.info("Denial Stomp"));
    used.push_back(f.brain->abil_recentInstance());
    // A failed ASSERT inside a lambda leaves the lambda and not the test.
    ASSERT_NE(used.back(), nullptr);
  };
  const size_t limit = PlayerAbilBrain::kHistoryLimit;
  // Three uses past the limit, so the oldest entries must drop out one by one. With 11 kept, as a
  // later test expects, the 14th use leaves uses 4 to 14.
  for (size_t k = 0; k < limit + 3; ++k) {
    useOnce();
    const size_t kept = std::min(used.size(), limit);
    ASSERT_EQ(f.brain->historySize(), kept);
    // The expected history is the tail of everything used so far, oldest first, compared after
    // each use and not just at the end.
    const std::vector<CharacterAbility*> expected(used.end() - static_cast<std::ptrdiff_t>(kept), used.end());
    EXPECT_EQ(f.brain->usedAbilsHistory_past10(), expected) << "after use " << k + 1;
  }
  // Calls the brain's own restart handler directly; a later test reaches the same result through
  // Core.
  f.brain->OnSceneRestarted();
  EXPECT_EQ(f.brain->historySize(), 0u);
  EXPECT_TRUE(f.brain->usedAbilsHistory_past10().empty());
  used.clear();
  useOnce();
  // Compares the whole list, so a leftover entry or a stale starting point in the history would
  // show as a mismatch.
  EXPECT_EQ(f.brain->usedAbilsHistory_past10(), used) << "a restart's first use is the history's first";
}

TEST_F(BrainTest, TheAnimationIdsFollowTheClassNames) {
  EXPECT_EQ(Module_Movement_and_Anim::AbilType_to_anim_IDint("Apathy"), 1);
  EXPECT_EQ(Module_Movement_and_Anim::AbilType_to_anim_IDint("RhythmOfFury"), 10);
  EXPECT_EQ(Module_Movement_and_Anim::AbilType_to_anim_IDint("DenialStomp"), 11);
  // 0 is the answer for a class name that has no animation id.
  EXPECT_EQ(Module_Movement_and_Anim::AbilType_to_anim_IDint("TestStrike"), 0);
  EXPECT_EQ(Module_Movement_and_Anim::AbilType_to_anim_IDint("denialstomp"), 0) << "exact names only";
}

TEST_F(BrainTest, ANoMoveAbilityHoldsTheKnightForItsDurationOfGameTime) {
  const double t0 = f.world.clock().time;
  f.brain->useAbility(f.info("Test Strike"));
  EXPECT_TRUE(f.loco->stopMoving_lock().isLocked());
  // A plain ability that forbids movement leaves turning free, unlike a channel, which holds both
  // locks.
  EXPECT_FALSE(f.loco->stopRotating_lock().isLocked());
  while (f.loco->stopMoving_lock().isLocked() && f.world.clock().time < t0 + 3) f.run();
  // The lock can be seen to open only at a frame's end, so the 0.8 s hold is allowed one and a
  // half frames of error. The loop above gives up after 3 s, which would fail here.
  EXPECT_NEAR(f.world.clock().time - t0, 0.8, 1.5 / 60);
}

TEST_F(BrainTest, AChannelHoldsBothLocksUntilItEndsAndEndsInTheFrameItIsFull) {
  f.brain->useAbility(f.info("Test Channel"));
  auto* ch = dynamic_cast<TestChannel*>(f.brain->abil_recentInstance());
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(f.gearNotices.back().first, PlayerAbilBrain::abil_channeling_started);
  EXPECT_TRUE(f.loco->stopMoving_lock().isLocked());
  EXPECT_TRUE(f.loco->stopRotating_lock().isLocked());
  f.runSeconds(2);  // longer than the entry's 0.5 s: a channel holds until it ends
  EXPECT_TRUE(f.loco->stopMoving_lock().isLocked());
  // Capturing starts after the long hold, so the count covers just the frame in which the channel
  // fills up.
  engine::LogCapture log;
  ch->progress = 1;
  f.run();
  EXPECT_EQ(log.count("try_complete_ChanelledAbil"), 1);
  EXPECT_EQ(ch->stopCalls, 1);
  EXPECT_TRUE(f.brain->chanelledAbil_askedToStop());
  EXPECT_FALSE(f.loco->stopMoving_lock().isLocked());
  EXPECT_FALSE(f.loco->stopRotating_lock().isLocked());
  EXPECT_EQ(f.gearNotices.back().first, PlayerAbilBrain::abil_channeling_ended);
  // The progress still stands at 1 in these frames, so a brain that did not remember having ended
  // the channel would stop it again.
  f.run(3);
  EXPECT_EQ(ch->stopCalls, 1) << "told once";
}

TEST_F(BrainTest, AChannelWhoseAbilityIsGoneWithoutEndingReleasesTheHoldsInTheNextFrame) {
  f.brain->useAbility(f.info("Test Channel"));
  auto* ch = dynamic_cast<TestChannel*>(f.brain->abil_recentInstance());
  ASSERT_NE(ch, nullptr);
  f.run(3);
  ASSERT_TRUE(f.loco->stopMoving_lock().isLocked());
  EXPECT_EQ(ch->stopCalls, 0);
  // The ability object is about to disappear, so a handle is kept to prove that it is gone; ch
  // must not be used after that.
  const engine::Handle<TestChannel> kept(ch);
  ch->KillAbility(0, true);  // gone without being told to stop (as by a restart)
  f.run(2);
  ASSERT_EQ(kept.get(), nullptr);
  // The flag reads true although the channel was never told to stop: the brain treats a vanished
  // ability as an ended channel, which is what frees the two locks.
  EXPECT_TRUE(f.brain->chanelledAbil_askedToStop());
  EXPECT_FALSE(f.loco->stopMoving_lock().isLocked());
  EXPECT_FALSE(f.loco->stopRotating_lock().isLocked());
}

TEST_F(BrainTest, AnInterruptForcesTheChannelToEndAndTellsTheGear) {
  f.brain->useAbility(f.info("Test Channel"));
  auto* ch = dynamic_cast<TestChannel*>(f.brain->abil_recentInstance());
  ASSERT_NE(ch, nullptr);
  // The progress was never raised to 1, so the stop counted below comes from the interrupt and not
  // from completion.
  EXPECT_TRUE(f.brain->tryInterrupt_MyAbility(nullptr, 0.5f));
  EXPECT_EQ(ch->stopCalls, 1);
  EXPECT_EQ(f.gearNotices.back().first, PlayerAbilBrain::abil_got_interrupted);
}

TEST_F(BrainTest, AnInterruptBeforeAnyUseReturnsFalseAndTellsTheGearNothing) {
  EXPECT_FALSE(f.brain->onTryInterrupt_MyChanneling(nullptr, 1));
  // With no ability used yet there is nothing to report, unlike the next test, where a plain
  // ability does produce a notice.
  EXPECT_TRUE(f.gearNotices.empty());
}

TEST_F(BrainTest, ANonChannelledAbilityIsNeverInterruptedThroughTheBrain) {
  f.brain->useAbility(f.info("Test Strike"));
  // The result tells whether a channel was interrupted; it does not tell whether the gear was
  // notified, as the next check shows.
  EXPECT_FALSE(f.brain->onTryInterrupt_MyChanneling(nullptr, 1));
  EXPECT_EQ(f.gearNotices.back().first, PlayerAbilBrain::abil_got_interrupted) << "the gear hears of it anyway";
}

TEST_F(BrainTest, TheHistoryNeverHoldsMoreThanElevenUses) {
  for (int i = 0; i < 15; ++i) {
    // Waits out the real global cooldown, where the earlier history test resets it; without the
    // wait the uses would be refused.
    waitGlobal();
    f.brain->useAbility(f.info("Denial Stomp"));
  }
  // A literal number, so a change of the limit constant is noticed here, while the earlier test
  // follows the constant.
  EXPECT_EQ(f.brain->historySize(), 11u);
  Core::Restart_CurrentScenes();
  EXPECT_EQ(f.brain->historySize(), 0u);
}

TEST_F(BrainTest, TheEquippedNamesGiveTheCatalogueEntriesInSlotOrder) {
  std::vector<const AbilityInfo*> list(20, &f.info("Test Strike"));  // a kept list: emptied first
  f.brain->tell_which_abilities_i_can_use(list);
  // The 20 stale entries are gone and eight slots remain: a front and a back for each of four
  // buttons.
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0], &f.info("Test Strike"));
  EXPECT_EQ(list[2], &f.info("Denial Stomp"));
  // An empty slot stays in the list as null, so the index of every later entry still equals its
  // slot number.
  EXPECT_EQ(list[3], nullptr);
  EXPECT_EQ(list[5], nullptr) << "a name the catalogue lacks";
}

// Upgrade stages in play --------------------------------------------------------------------------

class UpgradesInPlayTest : public BrainTest {
 protected:
  // Resets and reloads the defaults before stepping up, so d counts from the default level and
  // rows of a table do not add up.
  void setDifficulty(int d) {
    SceneDifficulty::ResetClassWide_forTests();
    SceneDifficulty::Load_DefaultDifficulties();
    for (int i = 0; i < d; ++i) SceneDifficulty::increment_classicDifficulty("Suspense Fields", false);
  }
  // Asks the brain for the summed stage values directly, without using the ability, so no cooldown
  // or default value is involved.
  AbilityParamTable extras() {
    AbilityParamTable t;
    f.brain->internal_fill_ExtraParams_forAbility(t, f.cls("DenialStomp"));
    return t;
  }
};

TEST_F(UpgradesInPlayTest, TheStagesThatApplyAreMinOfBoughtAndDifficulty) {
  struct Row {
    const char* name;
    // The index of the last stage bought, not a count: 2 means three stages, -1 means none, and no
    // value means that nothing is saved.
    std::optional<int32_t> bought;
    int difficulty;
    float radius, numTargs, dmg;  // the stage sums; 0 where nothing adds
  };
  // Denial Stomp: stage 0 "_radius" +0.5 "_numTargs" +1; stage 1 "_dmg" +8 "_radius" +0.5 "_numTargs" +1;
  // stage 2 "_dmg" +8 (and push, slow); stage 3 "_radius" +0.5 "_numTargs" +1; stage 4 "_dmg" +8.
  const Row rows[] = {
      {"no progress saved counts as none bought", std::nullopt, 4, 0, 0, 0},
      {"none bought", -1, 4, 0, 0, 0},
      {"three bought at difficulty 0: stage 0 only", 2, 0, 0.5f, 1, 0},
      {"four bought at difficulty 1: stages 0 and 1", 3, 1, 1.0f, 2, 8},
      {"four bought at difficulty 4: stages 0 to 3", 3, 4, 1.5f, 3, 16},
      {"all bought at difficulty 4", 4, 4, 1.5f, 3, 24},
      {"an index past the last stage is clamped", 9, 4, 1.5f, 3, 24},
  };
  // Stages 0 up to the smaller of bought and difficulty apply. Bought 3 at difficulty 1 gives
  // stages 0 and 1: radius 0.5 + 0.5 = 1, targets 1 + 1 = 2, damage 8.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Emptied for each row, so the row with no saved progress really finds no entry.
    f.bought.clear();
    if (r.bought) f.bought["Denial Stomp"] = *r.bought;
    setDifficulty(r.difficulty);
    const AbilityParamTable t = extras();
    // A parameter that no applied stage adds is missing from the table, so it is read as 0 here.
    auto val = [&t](const char* k) { return t.count(k) ? t.at(k) : 0.0f; };
    EXPECT_FLOAT_EQ(val("_radius"), r.radius);
    EXPECT_FLOAT_EQ(val("_numTargs"), r.numTargs);
    EXPECT_FLOAT_EQ(val("_dmg"), r.dmg);
  }
}

TEST_F(UpgradesInPlayTest, AllStagesAtDifficultyFourSumAsTheTableSays) {
  f.bought["Denial Stomp"] = 4;
  setDifficulty(4);
  const AbilityParamTable t = extras();
  // Radius comes from stages 0, 1 and 3 (3 x 0.5) and damage from stages 1, 2 and 4 (3 x 8).
  EXPECT_FLOAT_EQ(t.at("_radius"), 1.5f);
  EXPECT_FLOAT_EQ(t.at("_numTargs"), 3);
  EXPECT_FLOAT_EQ(t.at("_dmg"), 24);
  // Push and slow come from stage 2 alone. at() throws on a missing key, so an absent parameter
  // fails the test and is not taken for 0.
  EXPECT_FLOAT_EQ(t.at("_pushAmountPcnt"), 0.75f);
  EXPECT_FLOAT_EQ(t.at("_slowPcnt"), 0.5f);
  EXPECT_FLOAT_EQ(t.at("_slowDur"), 0.75f);
}

TEST_F(UpgradesInPlayTest, TheAbilityReadsItsDefaultPlusTheAppliedStages) {
  // Bought is the smaller number this time, min(1, 3) = 1, so stages 0 and 1 apply.
  f.bought["Denial Stomp"] = 1;
  setDifficulty(3);
  f.brain->useAbility(f.info("Denial Stomp"));
  CharacterAbility* a = f.brain->abil_recentInstance();
  ASSERT_NE(a, nullptr);
  // The default 3 plus 0.5 from each of the two stages; the damage below is the default 10 plus 8
  // from stage 1.
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*a, "_radius"), 3 + 1.0f);
  EXPECT_FLOAT_EQ(CharacterAbility::getParameter_value(*a, "_dmg"), 10 + 8.0f);
  EXPECT_TRUE(CharacterAbility::hasParameter_value(*a, "_numTargs"))
      << "a stage-only parameter exists while it applies";
}

}  // namespace
}  // namespace hw::test

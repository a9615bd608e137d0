// The knight: the access point found on first use, the list of knights, the death hand-over and
// the scene restart, the autopilot dash.
#include "game/player/PlayerCharacter.h"

#include <gtest/gtest.h>

#include <bit>

#include "KnightField.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/ui/text.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/foundation/GameInterfaces.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/PlayerHUD_Panel.h"

namespace hw::test {
namespace {

// Shared by all the tests below; the autopilot fixture derives from it. The field is built anew
// for each test.
class KnightTest : public ::testing::Test {
 protected:
  /// One fatal tick from a hand-made ability.
  void killKnight() {
    // The blow shows its effect in the frames that follow, so callers run some before they look at
    // the knight's health or death.
    TestStrike* s = f.ability(f.knight, -1000);
    f.knight->GlueAbility(*s, 0, 1);
  }
  KnightField f;
};

TEST_F(KnightTest, TheFirstCallerFindsTheKnightBeforeItsFirstFrameAndTheListHoldsItOnce) {
  EXPECT_EQ(PlayerCharacter::instance(), f.knight);
  // Asked twice, because the first call searches and the second must give the same knight.
  EXPECT_EQ(PlayerCharacter::instance(), f.knight);
  f.run(3);
  // The knight was found before its frames ran; starting up afterwards must not enter it a second
  // time.
  ASSERT_EQ(PlayerCharacter::ST_allPlayers_copy().size(), 1u);
  EXPECT_EQ(PlayerCharacter::ST_allPlayers_copy()[0], f.knight);
  ASSERT_EQ(PlayerCharacter::ST_allPlayers().size(), 1u);
  EXPECT_EQ(PlayerCharacter::ST_allPlayers()[0].get(), f.knight);
  EXPECT_EQ(f.knight->Level_1based(), 1);
}

TEST_F(KnightTest, AKnightThatIsNotLocalIsNotTakenAsTheInstance) {
  // Cleared before the first call to instance(), so the search meets a knight it has to pass over.
  // The list does not look at the flag and still holds it.
  f.knight->_isLocalPlayer = false;
  EXPECT_EQ(PlayerCharacter::instance(), nullptr);
  EXPECT_EQ(PlayerCharacter::ST_allPlayers_copy().size(), 1u);
}

TEST_F(KnightTest, TheFrameRateLabelIsBoundWhenFoundAndNotRefreshedWhilePaused) {
  // The label must exist before instance() is first called, since finding the knight is also what
  // binds the label.
  engine::GameObject* label = f.world.createObject("fps debug text");
  auto* text = label->addComponent<engine::ui::Text>();
  ASSERT_EQ(PlayerCharacter::instance(), f.knight);
  EXPECT_EQ(f.knight->fpsCounter(), text);
  f.run(3);
  // 1 / the frame's duration, in the shortest form that reads back as the same 32-bit float.
  EXPECT_EQ(text->text(), "FPS: 59.999996");
  // The emptied text acts as a marker: any refresh during the pause would fill it again.
  text->setText("");
  Core::PauseGame(true);
  f.run(3);
  EXPECT_EQ(text->text(), "");
  // The pause is set through a static call, so it is taken back rather than left for the next
  // test.
  Core::PauseGame(false);
}

TEST_F(KnightTest, WithoutALabelTheKnightRunsWithNone) {
  ASSERT_EQ(PlayerCharacter::instance(), f.knight);
  f.run(3);
  EXPECT_EQ(f.knight->fpsCounter(), nullptr);
}

TEST_F(KnightTest, DeathHandsOverOnceAtTheFirstFrameAtOrAfterTwoAndAHalfSeconds) {
  auto* manager = f.world.createObject("death")->addComponent<TestDeathManager>();
  // Set before the blow, so the hand-over has a receiver when the time comes.
  f.knight->set_deathManager(manager);
  f.run(2);
  killKnight();
  // -1 means that no death has been seen yet; the loop gives the blow at most ten frames to take
  // effect.
  double zeroTime = -1;
  for (int i = 0; i < 10 && zeroTime < 0; ++i) {
    f.run();
    if (f.knight->is_will_die()) zeroTime = f.world.clock().time;
  }
  ASSERT_GE(zeroTime, 0) << "zero health announces the death";
  EXPECT_TRUE(f.knight->isDeathSequenceRunning());
  // 2.4 s is still short of the 2.5 s and 0.3 s more passes it, so the launch must fall between
  // the two checks.
  f.runSeconds(2.4);
  EXPECT_TRUE(manager->launches.empty());
  f.runSeconds(0.3);
  ASSERT_EQ(manager->launches.size(), 1u);
  EXPECT_GE(manager->launches[0], zeroTime + 2.5 - 1e-6);
  // The launch waits for a frame at or after the mark, so it may come late by up to two frames,
  // about 0.033 s.
  EXPECT_LT(manager->launches[0], zeroTime + 2.5 + 2.0 / 60);
  // Long enough for a second full delay, which would show up as a second launch.
  f.runSeconds(3);
  EXPECT_EQ(manager->launches.size(), 1u);
  EXPECT_TRUE(f.knight->is_will_die());
}

TEST_F(KnightTest, ZeroHealthAgainWhileTheDeathRunsOnlyLogs) {
  f.run(2);
  killKnight();
  f.run(3);
  ASSERT_TRUE(f.knight->isDeathSequenceRunning());
  // The capture starts after the first death is under way, so what it counts comes from the second
  // one.
  engine::LogCapture log;
  // Healed above zero and killed again: the latch reports zero health a second time.
  TestStrike* heal = f.ability(f.knight, +500);
  heal->adjust = false;
  f.knight->GlueAbility(*heal, 0, 1);
  f.run(2);
  killKnight();
  f.run(3);
  EXPECT_EQ(log.count("DeathSequence was invoked once again on PlayerCharacter"), 1);
}

TEST_F(KnightTest, ASceneRestartAfterDeathBringsTheKnightBackWholeAndAtTheStart) {
  f.run(2);
  killKnight();
  // Past the 2.5 s delay, so the restart meets a death sequence that has run its course.
  f.runSeconds(3);
  ASSERT_TRUE(f.knight->is_will_die());
  // A handle reads as null once its object is gone, which the raw pointer in the field could not
  // show.
  engine::Handle<TestKnight> kept(f.knight);
  Core::Restart_CurrentScenes();
  f.run(2);
  ASSERT_TRUE(kept.get()) << "the knight is not destroyed";
  EXPECT_FALSE(f.knight->is_will_die());
  // 1 is the full share of the maximum, so the health lost to the blow is back.
  EXPECT_FLOAT_EQ(f.knight->character_stats().stat_pcntOfMax(StatName::health), 1);
  EXPECT_EQ(PlayerCharacter::ST_allPlayers_copy().size(), 1u);
  EXPECT_LT(flatDistance(f.knightPos(), KnightField::kStart), 0.05f);
  EXPECT_FALSE(f.loco->ready_for_finishDeath);
}

TEST_F(KnightTest, ADestroyedKnightLeavesTheListAndTheNextCallSearchesAgain) {
  // The first call makes the knight known, so the last check proves that the remembered one is not
  // handed out after its destruction.
  ASSERT_EQ(PlayerCharacter::instance(), f.knight);
  f.world.destroy(&f.knight->gameObject());
  f.run();
  EXPECT_TRUE(PlayerCharacter::ST_allPlayers_copy().empty());
  EXPECT_TRUE(PlayerCharacter::ST_allPlayers().empty());
  EXPECT_EQ(PlayerCharacter::instance(), nullptr);
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

TEST_F(KnightTest, TheLowerLayersReachTheKnightsCameraThroughTheAccessPoint) {
  ASSERT_NE(LocalPlayer_Access::playerCamera, nullptr) << "installed with the player types";
  EXPECT_EQ(LocalPlayer_Access::camera(), f.cam);
  f.world.destroy(&f.knight->gameObject());
  f.run();
  // With the knight gone the access point answers null instead of its old camera.
  EXPECT_EQ(LocalPlayer_Access::camera(), nullptr);
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

TEST_F(KnightTest, TheHudPanelBindsItsHealthBarToTheKnightWhenCreated) {
  // Created inactive, so that the bar can be assigned to the panel before activation runs the
  // panel's start-up code. On an active object the panel would start without its bar.
  engine::GameObject* go = f.world.createObject("hud panel", nullptr, false);
  auto* bar = go->addComponent<Healthbar_UI_2D>();
  auto* panel = go->addComponent<PlayerHUD_Panel>();
  panel->_healthbar_UI_2D = bar;
  go->setActive(true);
  // No frame is run first: the binding is complete when setActive returns.
  EXPECT_EQ(bar->OWNER_char(), f.knight);
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

/// The autopilot dash: monsters (characters with a collider on the "Monster" layer) around the
/// knight, which stands on the course's start point from its first frame.
class AutopilotDashTest : public KnightTest {
 protected:
  TestCharacter* monster(const std::string& name, glm::vec3 at) {
    TestCharacter* m = f.character(name);
    m->transform().setPosition(at);
    // The mask has the layer's bit set, while setLayer wants the bit's index: a mask of 8 (binary
    // 1000) gives layer 3.
    m->gameObject().setLayer(static_cast<int>(std::countr_zero(QuickLayerMask::get().monster)));
    m->gameObject().addComponent<engine::physics::SphereCollider>()->radius = 0.4f;
    return m;
  }
  // Two frames start the new characters; the sync then hands their positions to the physics world,
  // where the sphere search looks for them. Call it after placing monsters and before a dash.
  void settle() {
    f.run(2);
    f.physics.syncTransforms();
  }
  // The constant rather than the current position, so monsters can be placed before the knight's
  // first frame has put it there.
  glm::vec3 knightAt() const { return KnightField::kStart; }
};

TEST_F(AutopilotDashTest, ItDashesToTheNearestMonsterWithinTheRadius) {
  // The distances are 6, 4 and 20 m. The nearest is created second, so taking the first one found
  // would fail.
  TestCharacter* far = monster("far", knightAt() + glm::vec3(0, 0, 6));
  TestCharacter* near = monster("near", knightAt() + glm::vec3(-4, 0, 0));
  monster("beyond", knightAt() + glm::vec3(0, 0, 20));
  settle();
  ASSERT_TRUE(f.knight->TryDashTo_NearestEnemy(f.knight->_autopilot_searchRadius));
  EXPECT_TRUE(f.loco->isDashing());
  EXPECT_EQ(f.loco->dashTarget(), near);
  EXPECT_NE(f.loco->dashTarget(), far);
  EXPECT_FALSE(f.knight->TryDashTo_NearestEnemy(11)) << "refused while a dash runs";
}

TEST_F(AutopilotDashTest, ItRefusesWithNobodyInTheSphereAndWhileAStopLockIsHeld) {
  monster("beyond", knightAt() + glm::vec3(0, 0, 20));
  settle();
  EXPECT_FALSE(f.knight->TryDashTo_NearestEnemy(11)) << "nobody within 11 m";
  EXPECT_FALSE(f.loco->isDashing());
  // Now somebody is within reach, so the refusals below can come only from the locks.
  monster("near", knightAt() + glm::vec3(0, 0, 4));
  settle();
  int owner = 0;
  // The locks are taken one at a time, which shows that either is enough to refuse. The address of
  // owner identifies the holder, so the same address must be used to release.
  for (PermissionsMultiLock* lock : {&f.loco->stopMoving_lock(), &f.loco->stopRotating_lock()}) {
    lock->Lock(LockOwner(&owner));
    EXPECT_FALSE(f.knight->TryDashTo_NearestEnemy(11));
    lock->quit_the_lock(LockOwner(&owner));
  }
  EXPECT_FALSE(f.loco->isDashing());
  // The same call succeeds once both locks are free, so the monster was reachable all along.
  EXPECT_TRUE(f.knight->TryDashTo_NearestEnemy(11)) << "free again";
}

}  // namespace
}  // namespace hw::test

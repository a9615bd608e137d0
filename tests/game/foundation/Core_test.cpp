/*
 * Checks the life of the frame driver: pausing, frame counting, start-up and replacement by a new
 * Core. Core holds the frame counter and CoreLate accompanies it, while the callback groups and
 * the pause flag belong to a class-wide owner and outlive a single Core. A callback registered for
 * update joins its group in the late phase, so it first runs one frame later; the expected counts
 * rest on this. Most tests take a ready world from GameWorld, but the start-up and class-wide
 * tests build their own pieces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/core/sequence.h"
#include "game/foundation/Core.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

// Keeps every value it is told, so a test can see how often it was called as well as with what.
struct PauseListener : engine::Component {
  std::vector<bool> heard;
  void onPause(bool p) { heard.push_back(p); }
};

TEST(Core, PauseSetsTimeScaleFlagAndTellsListenersInOrder) {
  test::GameWorld w;
  auto* go = w.world.createObject("l");
  auto* a = go->addComponent<PauseListener>();
  auto* b = go->addComponent<PauseListener>();
  Core::register_OnPaused(engine::Delegate<void(bool)>(a, &PauseListener::onPause));
  Core::register_OnPaused(engine::Delegate<void(bool)>(b, &PauseListener::onPause));
  Core::register_OnPaused(engine::Delegate<void(bool)>(b, &PauseListener::onPause));  // twice: runs twice

  Core::PauseGame(true);
  EXPECT_FLOAT_EQ(w.world.clock().timeScale, 0.0001f);
  EXPECT_TRUE(Core::isPaused());
  EXPECT_EQ(a->heard, (std::vector<bool>{true}));
  EXPECT_EQ(b->heard, (std::vector<bool>{true, true}));

  // Removes a single copy, so b hears the resume once where it heard the pause twice. The
  // per-frame groups differ: there one removal drops all copies of a callback.
  Core::unregister_OnPaused(engine::Delegate<void(bool)>(b, &PauseListener::onPause));  // most recent copy
  Core::PauseGame(false);
  EXPECT_FLOAT_EQ(w.world.clock().timeScale, 1.0f);
  EXPECT_FALSE(Core::isPaused());
  EXPECT_EQ(b->heard, (std::vector<bool>{true, true, false}));
}

// All three waits note the unscaled clock when they resume, which makes them comparable whatever
// clock they wait on. A value of -1 means the wait has not ended.
struct Waiter : engine::Component {
  double gameDone = -1, unscaledDone = -1, realDone = -1;
  engine::Sequence game() {
    co_await engine::WaitSeconds{0.5f};
    gameDone = world().clock().unscaledTime;
  }
  engine::Sequence unscaled() {
    co_await engine::WaitUnscaledSeconds{0.5f};
    unscaledDone = world().clock().unscaledTime;
  }
  engine::Sequence real() {
    co_await engine::WaitRealtimeSeconds{0.5f};
    realDone = world().clock().unscaledTime;
  }
};

TEST(Core, PausedGameTimeWaitsStretchTenThousandFoldOthersDoNot) {
  test::GameWorld w;
  // Pausing comes before the waits start, so the whole game-time wait runs at the scale of 0.0001:
  // 0.5 / 0.0001 = 5,000 unscaled seconds.
  Core::PauseGame(true);
  auto* waiter = w.world.createObject("w")->addComponent<Waiter>();
  waiter->startSequence(waiter->game());
  waiter->startSequence(waiter->unscaled());
  waiter->startSequence(waiter->real());
  w.driver.runFor(1.0);
  // A wait can only end on a frame, so it may overshoot by up to one step of 1/60 s.
  EXPECT_NEAR(waiter->unscaledDone, 0.5, 1.0 / 60 + 1e-9);
  EXPECT_NEAR(waiter->realDone, 0.5, 1.0 / 60 + 1e-9);
  EXPECT_LT(waiter->gameDone, 0);  // still waiting: 0.5 s of game time is 5,000 s unscaled
  w.driver.runFor(5000.0);
  EXPECT_NEAR(waiter->gameDone, 5000.0, 1.0 / 60 + 1e-6);
}

TEST(Core, CallbackGroupsKeepRunningWhilePaused) {
  test::GameWorld w;
  struct Counter : engine::Component {
    int n = 0;
    void tick() { ++n; }
  };
  auto* c = w.world.createObject("c")->addComponent<Counter>();
  Core::registerForUpdate(Callback0(c, &Counter::tick));
  Core::PauseGame(true);
  w.run(4);
  // The first of the four frames only takes the callback into the group, which leaves three runs.
  // Pausing slows the clock but skips no frames.
  EXPECT_EQ(c->n, 3);
}

TEST(Core, FrameCounterCountsFromOneInTheFirstFrame) {
  test::GameWorld w;
  EXPECT_EQ(w.frame(), 0);
  w.run(3);
  EXPECT_EQ(w.frame(), 3);
}

// Start-up services are plain function pointers and cannot carry state, so their records live at
// namespace scope. The template gives each slot a function of its own.
int g_initCalls[4];
int g_initOrder[4];
int g_initSeq = 0;
template <int N>
void recordInit() {
  g_initCalls[N]++;
  g_initOrder[N] = g_initSeq++;
}

// The services are set in the order 3, 0, 2, 1 and must still run as 0, 1, 2, 3, so the step
// decides the order, not the registration. They have to be set before the Core is added, since
// adding it runs them.
TEST(Core, CreationRunsTheFourStartUpServicesInOrderOnceAndADuplicateRunsNone) {
  // The counts start at zero in every run of the test (a repeated run in one process included).
  std::fill(std::begin(g_initCalls), std::end(g_initCalls), 0);
  std::fill(std::begin(g_initOrder), std::end(g_initOrder), 0);
  g_initSeq = 0;
  CoreClassWide classWide;
  Core::setStartupInit(Core::StartupStep::SceneDifficulty, &recordInit<3>);
  Core::setStartupInit(Core::StartupStep::Settings, &recordInit<0>);
  Core::setStartupInit(Core::StartupStep::SceneProgress, &recordInit<2>);
  Core::setStartupInit(Core::StartupStep::AbilityCatalogue, &recordInit<1>);
  engine::World world;
  engine::FixedStepDriver driver(world);
  // The Core starts below a parent so that its move to the root can be seen.
  auto* parent = world.createObject("scene root");
  auto* first = world.createObject("Core", parent);
  Core* core = first->addComponent<Core>();
  first->addComponent<CoreLate>();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_initCalls[i], 1);
    EXPECT_EQ(g_initOrder[i], i);
  }
  EXPECT_EQ(first->parent(), nullptr);  // moved to the root
  EXPECT_TRUE(first->keptAcrossLoads());

  auto* second = world.createObject("Core 2");
  Core* dup = second->addComponent<Core>();
  // Added after the duplicate Core has already given itself up; it must go too, although its
  // object stays.
  CoreLate* dupLate = second->addComponent<CoreLate>();
  EXPECT_EQ(Core::instance(), core);
  EXPECT_TRUE(dup->willSelfDestruct());
  EXPECT_FALSE(dup->alive());
  EXPECT_FALSE(dupLate->alive());
  EXPECT_TRUE(second->alive());  // only the components go
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_initCalls[i], 1);
  driver.runFrames(2);
  EXPECT_EQ(core->frameIx(), 2);  // the duplicate adds no frames
}

TEST(Core, DestroyedCoreReadsAbsentAndTakesItsCompanionAlong) {
  test::GameWorld w;
  w.run(1);
  CoreLate* late = CoreLate::instance();
  ASSERT_NE(late, nullptr);
  w.world.destroy(&w.core());
  // The instance reads as absent right after the destroy request, before another frame runs. The
  // companion is checked only after the next frame.
  EXPECT_EQ(Core::instance(), nullptr);
  w.run(1);
  EXPECT_EQ(CoreLate::instance(), nullptr);
  EXPECT_FALSE(w.coreObject->getComponent<CoreLate>());
  w.run(2);  // frames without a Core do nothing and do not crash
}

// The callback is registered once, under the first Core. Since the groups are not part of the
// Core, it goes on under the next one without registering again.
TEST(Core, ANewCoreBecomesTheInstanceAndCountsFromZeroWhileGroupsStay) {
  test::GameWorld w;
  struct Counter : engine::Component {
    int n = 0;
    void tick() { ++n; }
  };
  auto* c = w.world.createObject("c")->addComponent<Counter>();
  Core::registerForUpdate(Callback0(c, &Counter::tick));
  w.run(3);
  int before = c->n;
  w.world.destroyImmediate(&w.core());
  auto* next = w.world.createObject("Core next");
  Core* core2 = next->addComponent<Core>();
  next->addComponent<CoreLate>();
  EXPECT_EQ(Core::instance(), core2);
  EXPECT_EQ(core2->frameIx(), 0);
  w.run(2);
  EXPECT_EQ(core2->frameIx(), 2);
  // Already a member of the group, the callback runs in both frames, with no joining delay.
  EXPECT_EQ(c->n, before + 2);
}

}  // namespace
}  // namespace hw

namespace hw {
namespace {

// How the old scene's driver goes away while the next scene's Core and CoreLate are created.
enum class OldCoreGoes { ComponentAtFrameEnd, ObjectAtFrameEnd, ComponentAtOnce, ObjectAtOnce };

class SceneSwitch : public ::testing::TestWithParam<OldCoreGoes> {};

// With the two frame-end ways, the old Core is still waiting for its removal when the new pair is
// created. The new pair must neither be taken for duplicates nor be swept away with the old one,
// so the instances are checked again after the frames.
TEST_P(SceneSwitch, TheNextScenesCoreAndCoreLateTakeOverAndTheLatePhaseKeepsRunning) {
  test::GameWorld w;
  struct Counter : engine::Component {
    int updates = 0, lates = 0;
    void update() { ++updates; }
    void late() { ++lates; }
  };
  w.run(2);
  Core* old = &w.core();
  switch (GetParam()) {
    case OldCoreGoes::ComponentAtFrameEnd:
      w.world.destroy(old);
      break;
    case OldCoreGoes::ObjectAtFrameEnd:
      w.world.destroy(w.coreObject);
      break;
    case OldCoreGoes::ComponentAtOnce:
      w.world.destroyImmediate(old);
      break;
    case OldCoreGoes::ObjectAtOnce:
      w.world.destroyImmediate(w.coreObject);
      break;
  }
  auto* next = w.world.createObject("Core of the next scene");
  Core* core2 = next->addComponent<Core>();
  CoreLate* late2 = next->addComponent<CoreLate>();
  EXPECT_EQ(Core::instance(), core2);
  EXPECT_EQ(CoreLate::instance(), late2);

  auto* c = w.world.createObject("c")->addComponent<Counter>();
  Core::registerForUpdate(Callback0(c, &Counter::update));
  Core::register_forLateUpdate(Callback0(c, &Counter::late));
  // If the late phase had stopped with the old CoreLate, the callbacks would never join and both
  // counts would stay 0. Three frames minus the joining one give 2.
  w.run(3);  // the registrations join in the late phase of the first of these frames
  EXPECT_TRUE(late2->alive());
  EXPECT_EQ(CoreLate::instance(), late2);
  EXPECT_EQ(c->updates, 2);
  EXPECT_EQ(c->lates, 2);
}

INSTANTIATE_TEST_SUITE_P(EveryWayTheOldOneGoes, SceneSwitch,
                         ::testing::Values(OldCoreGoes::ComponentAtFrameEnd, OldCoreGoes::ObjectAtFrameEnd,
                                           OldCoreGoes::ComponentAtOnce, OldCoreGoes::ObjectAtOnce));

TEST(Core, PauseWithoutALiveCoreStillScalesTheTimeOfTheOwnersWorld) {
  test::GameWorld w;
  w.world.destroyImmediate(w.coreObject);
  ASSERT_EQ(Core::instance(), nullptr);
  // The pause has to reach the clock through the class-wide owner's world, as there is no Core to
  // ask.
  Core::PauseGame(true);
  EXPECT_FLOAT_EQ(w.world.clock().timeScale, 0.0001f);
  EXPECT_TRUE(Core::isPaused());
  Core::PauseGame(false);
  EXPECT_FLOAT_EQ(w.world.clock().timeScale, 1.0f);
}

TEST(CoreClassWide, EachOwnerStartsEmptyAndTheEnclosingOneComesBackWhenItGoes) {
  CoreClassWide outer;
  Core::PauseGame(true);
  // The plus sign turns the lambda into a plain function pointer, giving a callback without a
  // target.
  auto fn = +[] {};
  Core::registerForUpdate(Callback0(fn));
  // No world runs frames here, so the pending registration is moved into the group by hand; until
  // then it would not show in count().
  Core::usualUpdates().rmvAndInsert_ifNeeded();
  ASSERT_EQ(Core::usualUpdates().count(), 1);
  {
    // Owners nest like scopes: the inner one hides the outer state with an empty one, and its end
    // brings back the pause flag and the registered callback.
    CoreClassWide inner;
    EXPECT_FALSE(Core::isPaused());
    EXPECT_EQ(Core::usualUpdates().count(), 0);
    EXPECT_EQ(Core::usualUpdates().pendingAdditions(), 0);
  }
  EXPECT_TRUE(Core::isPaused());
  EXPECT_EQ(Core::usualUpdates().count(), 1);
}

}  // namespace
}  // namespace hw

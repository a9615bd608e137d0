/*
 * Traces in which frame each lifecycle step of a Monobehoover runs. Steps writes entries such as
 * "start@4" to a log, and comparing whole logs fixes order and count together. Steps are triggered
 * by the engine, by an InactiveChildren_Initializer on a parent object, or by direct calls, and
 * the start and destroy steps must run once at most whichever trigger comes first. GameWorld
 * advances the frames whose numbers appear in the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/Monobehoover.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

std::vector<std::string>* g_log = nullptr;  // where new Steps components write

// The log pointer is taken from g_log during construction, because on an active object the awake
// step runs before addComponent returns. Tests that set the field afterwards therefore see no
// awake entry.
struct Steps : Monobehoover {
  std::vector<std::string>* log = g_log;
  void note(const char* step) {
    if (log)
      log->push_back(std::string(step) + "@" + std::to_string(Core::instance() ? Core::instance()->frameIx() : -1));
  }
  void Awake_callback() override { note("awake"); }
  void Start_FirstUpdate() override { note("start"); }
  void Update_callback() override { note("update"); }
  void OnDestroy_callback() override { note("destroy"); }
};

// Creates a Steps component during the usual pass of frame `frame` and returns it through `out`.
struct Spawner : engine::Component {
  std::function<void()> atFrame3;
  void tick() {
    if (Core::instance()->frameIx() == 3 && atFrame3) atFrame3();
  }
};

TEST(Monobehoover, CreatedInFrameNAwakesInNAndStartsThenUpdatesInNPlusOne) {
  std::vector<std::string> log;
  test::GameWorld w;
  auto* host = w.world.createObject("spawner")->addComponent<Spawner>();
  Core::registerForUpdate(Callback0(host, &Spawner::tick));
  g_log = &log;
  host->atFrame3 = [&] { w.world.createObject("s")->addComponent<Steps>(); };
  w.run(5);
  // The log is a local of this test, so the global pointer is cleared before later components
  // could copy it.
  g_log = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"awake@3", "start@4", "update@4", "update@5"}));
}

TEST(Monobehoover, CreatedAndDestroyedInOneFrameAwakesAndDestroysButNeverUpdates) {
  test::GameWorld w;
  w.run(1);
  std::vector<std::string> log;
  auto* go = w.world.createObject("s", nullptr, false);  // inactive: awake waits for activation
  auto* s = go->addComponent<Steps>();
  s->log = &log;
  // Pending additions are counted along with active ones, since a new registration first waits
  // among them; the sum must return to this value, or a registration was left behind.
  int before = Core::usualUpdates().count() + Core::usualUpdates().pendingAdditions();
  go->setActive(true);
  // Awake has already run inside setActive, still in frame 1, while the destroy step waits for the
  // next frame and is logged in 2.
  w.world.destroy(go);
  w.run(3);
  EXPECT_EQ(log, (std::vector<std::string>{"awake@1", "destroy@2"}));
  EXPECT_EQ(Core::usualUpdates().count() + Core::usualUpdates().pendingAdditions(), before);
}

TEST(Monobehoover, KeepsUpdatingWhileItsObjectIsInactive) {
  std::vector<std::string> log;
  test::GameWorld w;
  auto* go = w.world.createObject("s");
  go->addComponent<Steps>()->log = &log;
  w.run(2);
  go->setActive(false);
  w.run(1);
  EXPECT_EQ(log.back(), "update@3");
}

TEST(Monobehoover, InactiveChildStartedAndDestroyedByParentRunsEachStepOnce) {
  std::vector<std::string> log;
  test::GameWorld w;
  auto* parentGo = w.world.createObject("parent");
  auto* childGo = w.world.createObject("child", parentGo, false);
  auto* child = childGo->addComponent<Steps>();
  child->log = &log;
  // The inactive child gets no steps from the engine yet, so the start step in the log can only
  // come from this initializer.
  auto* init = parentGo->addComponent<InactiveChildren_Initializer>();
  init->_Init_orDestroy_those.push_back(child);
  w.run(2);  // the initializer's first update is in frame 1... its update joins at frame 1's late phase
  EXPECT_EQ(log, (std::vector<std::string>{"start@2"}));
  childGo->setActive(true);  // the engine creates it now: awake after start, no second start
  w.run(2);
  // Awake runs after frame 2 has finished, so the update is taken in during frame 3 and first
  // called in frame 4.
  EXPECT_EQ(log, (std::vector<std::string>{"start@2", "awake@2", "update@4"}));
  w.world.destroy(parentGo);  // destroys the child too: its destroyed step runs once
  w.run(2);
  EXPECT_EQ(log, (std::vector<std::string>{"start@2", "awake@2", "update@4", "destroy@5"}));
}

// A child that is still inactive when its initializer goes down was never created by the engine:
// only the initializer can run its destroyed step.
enum class InitializerGoes { Object, Component, Scene };
class StillInactiveChild : public ::testing::TestWithParam<InitializerGoes> {};

TEST_P(StillInactiveChild, GetsItsDestroyedStepFromTheInitializer) {
  std::vector<std::string> log;
  test::GameWorld w;
  // The objects must belong to a scene that can be unloaded, so this one is made active before
  // they are created.
  engine::Scene* level = w.world.createScene("level");
  w.world.setActiveScene(level);
  auto* parentGo = w.world.createObject("parent");
  auto* child = w.world.createObject("child", parentGo, false)->addComponent<Steps>();
  child->log = &log;
  auto* init = parentGo->addComponent<InactiveChildren_Initializer>();
  init->_Init_orDestroy_those.push_back(child);
  w.run(2);
  ASSERT_EQ(log, (std::vector<std::string>{"start@2"}));
  switch (GetParam()) {
    case InitializerGoes::Object:
      w.world.destroy(parentGo);
      break;
    case InitializerGoes::Component:
      w.world.destroy(init);
      break;
    case InitializerGoes::Scene:
      w.world.unloadScene(level);
      break;
  }
  w.run(2);
  // One start and one destroy entry: the child's destroy step ran, and only once. Its frame is
  // left open because the three ways down need not take the same number of frames.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].rfind("destroy@", 0), 0u) << log[1];
}

INSTANTIATE_TEST_SUITE_P(EveryWay, StillInactiveChild,
                         ::testing::Values(InitializerGoes::Object, InitializerGoes::Component,
                                           InitializerGoes::Scene));

TEST(Monobehoover, InitializerStopsAtTheFirstEmptyEntry) {
  std::vector<std::string> log;
  test::GameWorld w;
  auto* parentGo = w.world.createObject("parent");
  auto* a = w.world.createObject("a", parentGo, false)->addComponent<Steps>();
  auto* gone = w.world.createObject("gone", parentGo, false)->addComponent<Steps>();
  auto* c = w.world.createObject("c", parentGo, false)->addComponent<Steps>();
  a->log = &log;
  c->log = &log;
  auto* init = parentGo->addComponent<InactiveChildren_Initializer>();
  // Order matters: a comes before the entry that is about to be emptied and is started, while c
  // comes after it and is never reached.
  init->_Init_orDestroy_those = {a, gone, c};
  w.world.destroy(gone);
  w.run(2);
  EXPECT_TRUE(a->startInvoked());
  EXPECT_FALSE(c->startInvoked());
}

TEST(Monobehoover, StartAndDestroyStepsRunAtMostOnceWhoeverTriggersThem) {
  std::vector<std::string> log;
  test::GameWorld w;
  auto* go = w.world.createObject("s");
  auto* s = go->addComponent<Steps>();
  s->log = &log;
  // The start step runs here by hand in frame 0. Neither the parent's call below nor the regular
  // first update may run it again, so the log holds a single start.
  s->tryInvoke_StartFirstUpdate();
  s->InitByParent_DuringStart();
  w.run(2);
  // This call logs the destroy step at once, and the real destruction that follows must add no
  // second entry.
  s->OnDestroyByParent();
  w.world.destroy(go);
  w.run(2);
  EXPECT_EQ(log, (std::vector<std::string>{"start@0", "update@2", "destroy@2"}));
}

}  // namespace
}  // namespace hw

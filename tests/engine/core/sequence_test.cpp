#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct Host : Component {
  std::vector<std::string> log;
  bool flag = false;
  void note(const std::string& s) { log.push_back(s + "@" + std::to_string(world().clock().frameCount)); }

  Sequence steps() {
    note("first");
    co_await NextFrame{};
    note("next");
    co_await WaitFrames{3};
    note("frames");
    co_await EndOfFrame{};
    note("end");
  }
  Sequence waitFlag() {
    co_await WaitUntil{[this] { return flag; }};
    note("flag");
  }
  Sequence child() {
    co_await WaitSeconds{0.1f};
    note("child");
  }
  Sequence parent() {
    co_await child();
    note("parent");
  }
  Sequence forever() {
    struct Guard {
      Host* h;
      ~Guard() { h->log.push_back("unwound"); }
    } g{this};
    for (;;) co_await NextFrame{};
  }
};

TEST(Sequence, FirstStepRunsInsideTheStartCallAndWaitsResumeLater) {
  World world;
  FixedStepDriver driver(world);
  auto* h = world.createObject("h")->addComponent<Host>();
  driver.runFrames(1);
  h->startSequence(h->steps());
  EXPECT_EQ(h->log, std::vector<std::string>{"first@1"});
  driver.runFrames(6);
  EXPECT_EQ(h->log, (std::vector<std::string>{"first@1", "next@2", "frames@5", "end@5"}));
}

TEST(Sequence, WaitUntilIsAskedOncePerFrame) {
  World world;
  FixedStepDriver driver(world);
  auto* h = world.createObject("h")->addComponent<Host>();
  h->startSequence(h->waitFlag());
  driver.runFrames(3);
  EXPECT_TRUE(h->log.empty());
  h->flag = true;
  driver.runFrames(1);
  EXPECT_EQ(h->log, std::vector<std::string>{"flag@4"});
}

TEST(Sequence, AwaitingASequenceWaitsUntilItEnds) {
  World world;
  FixedStepDriver driver(world);
  auto* h = world.createObject("h")->addComponent<Host>();
  h->startSequence(h->parent());
  driver.runFor(0.25);
  ASSERT_EQ(h->log.size(), 2u);
  EXPECT_EQ(h->log[0].substr(0, 6), "child@");
  EXPECT_EQ(h->log[1].substr(0, 7), "parent@");
}

TEST(Sequence, EndsWithItsHostOnDestructionOrDeactivationAndUnwindsLocals) {
  World world;
  FixedStepDriver driver(world);
  GameObject* go = world.createObject("h");
  auto* h = go->addComponent<Host>();
  SequenceHandle s = h->startSequence(h->forever());
  driver.runFrames(2);
  EXPECT_TRUE(world.sequences().running(s));
  go->setActive(false);
  EXPECT_FALSE(world.sequences().running(s));
  EXPECT_EQ(h->log, std::vector<std::string>{"unwound"});
  EXPECT_FALSE(h->startSequence(h->forever()));  // inactive host: not started
  go->setActive(true);
  SequenceHandle s2 = h->startSequence(h->forever());
  world.destroy(h);
  EXPECT_FALSE(world.sequences().running(s2));
  EXPECT_EQ(world.sequences().count(), 0u);
}

TEST(Sequence, StopByHandleAndStopAll) {
  World world;
  FixedStepDriver driver(world);
  auto* h = world.createObject("h")->addComponent<Host>();
  SequenceHandle a = h->startSequence(h->forever());
  SequenceHandle b = h->startSequence(h->forever());
  h->stopSequence(a);
  EXPECT_FALSE(world.sequences().running(a));
  EXPECT_TRUE(world.sequences().running(b));
  h->stopAllSequences();
  EXPECT_FALSE(world.sequences().running(b));
  driver.runFrames(1);
}

struct SelfDestroyer : Component {
  Sequence run() {
    co_await NextFrame{};
    world().destroy(&gameObject());  // ends this very sequence while it runs
    co_await NextFrame{};
    ADD_FAILURE() << "resumed after its host was destroyed";
  }
};

TEST(Sequence, DestroyingTheHostFromInsideTheSequenceIsSafe) {
  World world;
  FixedStepDriver driver(world);
  auto* s = world.createObject("s")->addComponent<SelfDestroyer>();
  s->startSequence(s->run());
  driver.runFrames(4);
  EXPECT_EQ(world.sequences().count(), 0u);
}

}  // namespace
}  // namespace engine

#include <gtest/gtest.h>

#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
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

// A runner, once made, leaves every pooled size class with free blocks: the first frame of any
// pooled size takes one of them. Sizes past the largest class are not pooled.
TEST(SequenceFramePool, AMadeRunnerLeavesEverySizeClassWithFreeBlocks) {
  Clock clock;
  SequenceRunner runner(clock);
  for (std::size_t size : {1u, 64u, 65u, 700u, 1500u, 2048u}) {
    SCOPED_TRACE(size);
    const std::size_t before = SequenceFramePool::freeBlocks(size);
    ASSERT_GE(before, 1u);
    void* p = SequenceFramePool::allocate(size);
    EXPECT_EQ(SequenceFramePool::freeBlocks(size), before - 1);
    SequenceFramePool::release(p, size);
    EXPECT_EQ(SequenceFramePool::freeBlocks(size), before);
  }
  EXPECT_EQ(SequenceFramePool::freeBlocks(2049), 0u);
}

// Pooled blocks start on cache lines (a small frame then takes one line), also the ones carved
// from a new slab and the ones a class lends from a larger one.
TEST(SequenceFramePool, PooledBlocksStartOnCacheLines) {
  Clock clock;
  SequenceRunner runner(clock);
  std::vector<std::pair<void*, std::size_t>> live;
  for (std::size_t size : {1u, 64u, 65u, 130u, 700u, 2048u}) {
    for (int i = 0; i < 300; ++i) live.emplace_back(SequenceFramePool::allocate(size), size);  // past a slab's worth
  }
  int offLine = 0;
  for (const auto& [p, size] : live)
    if (reinterpret_cast<std::uintptr_t>(p) % 64 != 0) ++offLine;
  for (const auto& [p, size] : live) SequenceFramePool::release(p, size);
  EXPECT_EQ(offLine, 0);
}

// The frame pool hands out blocks that are aligned, large enough, never shared by two live frames,
// and reused after release (in any mix of size classes, also past the largest pooled class).
TEST(SequenceFramePool, LiveBlocksNeverOverlapAndReleasedOnesComeBack) {
  std::mt19937 rng(9);
  std::uniform_int_distribution<std::size_t> size(1, 2300);
  struct Block {
    unsigned char* p;
    std::size_t size;
    unsigned char mark;
  };
  std::vector<Block> live;
  int overlapping = 0, misaligned = 0, damaged = 0;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 700; ++i) {
      const std::size_t n = size(rng);
      auto* p = static_cast<unsigned char*>(SequenceFramePool::allocate(n));
      if (reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) != 0) ++misaligned;
      const auto mark = static_cast<unsigned char>(i % 251 + 1);
      std::memset(p, mark, n);  // the whole size is usable
      for (const Block& b : live)
        if (p < b.p + b.size && b.p < p + n) ++overlapping;
      live.push_back({p, n, mark});
    }
    for (const Block& b : live)
      for (std::size_t k = 0; k < b.size; ++k)
        if (b.p[k] != b.mark) {
          ++damaged;
          break;
        }
    // Release every other block, then all of them in the last round.
    std::vector<Block> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
      if (round < 2 && i % 2 == 0) {
        kept.push_back(live[i]);
        continue;
      }
      SequenceFramePool::release(live[i].p, live[i].size);
    }
    live.swap(kept);
  }
  EXPECT_EQ(misaligned, 0);
  EXPECT_EQ(overlapping, 0);
  EXPECT_EQ(damaged, 0);
  EXPECT_TRUE(live.empty());
  // A released block of a pooled class is what the next request of that class gets.
  void* a = SequenceFramePool::allocate(200);
  SequenceFramePool::release(a, 200);
  EXPECT_EQ(SequenceFramePool::allocate(193), a);
  SequenceFramePool::release(a, 193);
}

// A class with no free block takes one of the nearest larger class that has one, rather than a
// new slab, and the block goes back to that class when released. Only when every class that could
// serve the size is empty does the pool take a slab, and then for the size's own class.
TEST(SequenceFramePool, AnEmptyClassBorrowsTheNearestLargerFreeBlockBeforeTakingASlab) {
  Clock clock;
  SequenceRunner runner(clock);
  constexpr std::size_t kSize = 300;  // the class of 257..320 bytes
  constexpr std::size_t kNext = 384;  // the class above it
  constexpr std::size_t kAfterNext = 448;
  std::vector<std::pair<void*, std::size_t>> held;
  auto drain = [&held](std::size_t size) {
    while (SequenceFramePool::freeBlocks(size) > 0) held.emplace_back(SequenceFramePool::allocate(size), size);
  };
  drain(kSize);
  drain(kNext);
  ASSERT_GT(SequenceFramePool::freeBlocks(kAfterNext), 0u);
  const std::size_t slabs = SequenceFramePool::slabs();
  const std::size_t afterNext = SequenceFramePool::freeBlocks(kAfterNext);

  auto* lent = static_cast<unsigned char*>(SequenceFramePool::allocate(kSize));
  EXPECT_EQ(SequenceFramePool::slabs(), slabs);
  EXPECT_EQ(SequenceFramePool::freeBlocks(kAfterNext), afterNext - 1) << "not the nearest class with a free block";
  std::memset(lent, 0x5a, kSize);
  for (const auto& [p, size] : held) EXPECT_FALSE(lent < static_cast<unsigned char*>(p) + size && p < lent + kSize);
  SequenceFramePool::release(lent, kSize);
  EXPECT_EQ(SequenceFramePool::freeBlocks(kSize), 0u);
  EXPECT_EQ(SequenceFramePool::freeBlocks(kAfterNext), afterNext) << "not given back to the class it came from";

  // Every class from the size's up empty: a slab for the size's own class.
  for (std::size_t size = kAfterNext; size <= 2048; size += 64) drain(size);
  void* carved = SequenceFramePool::allocate(kSize);
  EXPECT_EQ(SequenceFramePool::slabs(), slabs + 1);
  EXPECT_GT(SequenceFramePool::freeBlocks(kSize), 0u);
  EXPECT_EQ(SequenceFramePool::freeBlocks(kNext), 0u);
  SequenceFramePool::release(carved, kSize);
  for (const auto& [p, size] : held) SequenceFramePool::release(p, size);
  EXPECT_EQ(SequenceFramePool::slabs(), slabs + 1);
}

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

struct Waiter : Component {
  std::vector<std::string>* log = nullptr;
  Sequence gameSeconds(std::string name, float s) {
    co_await WaitSeconds{s};
    log->push_back(name + "@" + std::to_string(world().clock().frameCount));
  }
  Sequence unscaledSeconds(std::string name, float s) {
    co_await WaitUnscaledSeconds{s};
    log->push_back(name + "@" + std::to_string(world().clock().frameCount));
  }
  Sequence frames(std::string name, int n) {
    co_await WaitFrames{n};
    log->push_back(name + "@" + std::to_string(world().clock().frameCount));
  }
  Sequence nextFrame(std::string name) {
    co_await NextFrame{};
    log->push_back(name + "@" + std::to_string(world().clock().frameCount));
  }
  SequenceHandle target;
  Sequence waitForTarget(std::string name) {
    co_await NextFrame{};
    co_await WaitForSequence{target};
    log->push_back(name + "@" + std::to_string(world().clock().frameCount));
  }
  Sequence waitFor(std::string name, SequenceHandle other) {
    co_await WaitForSequence{other};
    log->push_back(name + "@" + std::to_string(world().clock().frameCount));
  }
};

TEST(Sequence, WaitsDueInTheSameFrameResumeInTheOrderTheSequencesStarted) {
  World world;
  FixedStepDriver driver(world);  // 1/60 s frames
  std::vector<std::string> log;
  auto* w = world.createObject("w")->addComponent<Waiter>();
  w->log = &log;
  driver.runFrames(1);
  // Started in this order, all due in frame 4; the later deadlines must not overtake.
  w->startSequence(w->gameSeconds("long", 0.045f));
  w->startSequence(w->frames("frames", 3));
  w->startSequence(w->gameSeconds("short", 0.035f));
  w->startSequence(w->unscaledSeconds("unscaled", 0.04f));
  driver.runFrames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"long@4", "frames@4", "short@4", "unscaled@4"}));
}

TEST(Sequence, TimedWaitsFollowTheirOwnClock) {
  struct Case {
    const char* name;
    float timeScale;
    bool gameResumes;
  };
  for (const Case& c : {Case{"running", 1.0f, true}, Case{"paused", 0.0f, false}, Case{"slowed", 0.25f, false}}) {
    SCOPED_TRACE(c.name);
    World world;
    FixedStepDriver driver(world);
    std::vector<std::string> log;
    auto* w = world.createObject("w")->addComponent<Waiter>();
    w->log = &log;
    world.clock().timeScale = c.timeScale;
    w->startSequence(w->gameSeconds("game", 0.5f));
    w->startSequence(w->unscaledSeconds("unscaled", 0.5f));
    driver.runFor(0.6);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().substr(0, 8), "unscaled");
    EXPECT_EQ(log.size(), c.gameResumes ? 2u : 1u);
  }
}

TEST(Sequence, AWaiterLaterInStartOrderSeesAnEndInTheSamePhaseAnEarlierOneTheNext) {
  World world;
  FixedStepDriver driver(world);
  std::vector<std::string> log;
  auto* w = world.createObject("w")->addComponent<Waiter>();
  w->log = &log;
  driver.runFrames(1);
  w->startSequence(w->waitForTarget("early"));  // starts first, learns its target a frame later
  w->target = w->startSequence(w->frames("target", 3));
  w->startSequence(w->waitFor("late", w->target));
  driver.runFrames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"target@4", "late@4", "early@5"}));
}

// One sequence going through waits of every kind in a row: each wait is decided by itself, never
// by what the wait before it left behind (its kind, the frame it began in, the sequence it named).
struct Switcher : Component {
  std::vector<std::string> log;
  SequenceHandle first, second;
  void note(const char* s) { log.push_back(std::string(s) + "@" + std::to_string(world().clock().frameCount)); }
  Sequence frames(int n) { co_await WaitFrames{n}; }
  Sequence program() {
    first = startSequence(frames(2));   // ends in frame 3
    second = startSequence(frames(5));  // ends in frame 6
    co_await NextFrame{};
    note("next");
    co_await WaitForSequence{first};  // both started after this one: it sees their end a frame later
    note("first");
    co_await WaitForSequence{second};  // the one before named a sequence that has ended
    note("second");
    co_await WaitUntil{[this] { return world().clock().frameCount >= 10; }};
    note("until");
    co_await WaitFrames{2};
    note("frames");
    co_await std::suspend_always{};  // an awaiter the runner does not know: the next frame
    note("unknown");
    co_await WaitSeconds{0.04f};
    note("seconds");
    co_await EndOfFrame{};
    note("end");
    co_await WaitUntil{[this] { return world().clock().frameCount % 4 == 0; }};
    note("until");
    co_await NextFrame{};
    note("next");
  }
};

TEST(Sequence, EachWaitOfASequenceIsDecidedByItselfNotByTheOneBefore) {
  World world;
  FixedStepDriver driver(world);  // 1/60 s frames
  auto* h = world.createObject("h")->addComponent<Switcher>();
  driver.runFrames(1);
  const SequenceHandle s = h->startSequence(h->program());
  driver.runFrames(22);
  EXPECT_EQ(h->log, (std::vector<std::string>{"next@2", "first@4", "second@7", "until@10", "frames@12", "unknown@13",
                                              "seconds@16", "end@16", "until@20", "next@21"}));
  EXPECT_FALSE(world.sequences().running(s));
}

// A chain of sequences, each starting the next inside its own first step: the inner ones queue
// before the outer ones, so the queue holds them against their start order (a short chain is put
// right by moving a few entries, a long one by sorting). Every frame they must still resume
// outer first; a frame later the same again, from the list their own walk filled.
struct Nester : Component {
  std::vector<int>* log = nullptr;
  Sequence link(int id, int depth) {
    if (depth > 1) startSequence(link(id + 1, depth - 1));
    for (int step = 0; step < 3; ++step) {
      co_await NextFrame{};
      log->push_back(id);
    }
  }
};

TEST(Sequence, SequencesStartedInsideAnotherOnesStepResumeInStartOrder) {
  for (int depth : {2, 5, 300}) {
    SCOPED_TRACE(depth);
    World world;
    FixedStepDriver driver(world);
    std::vector<int> log;
    auto* n = world.createObject("n")->addComponent<Nester>();
    n->log = &log;
    driver.runFrames(1);
    // One chain, and a frame later a second one while the first waits among the earlier started.
    n->startSequence(n->link(0, depth));
    driver.runFrame();
    n->startSequence(n->link(1000, depth));
    driver.runFrames(4);
    std::vector<int> want;
    for (int frame = 0; frame < 4; ++frame)
      for (int base : {0, 1000})
        if ((base == 0 && frame < 3) || (base == 1000 && frame >= 1))
          for (int i = 0; i < depth; ++i) want.push_back(base + i);
    EXPECT_EQ(log, want);
  }
}

TEST(Sequence, AnEndedSequencesHandleNeverMatchesALaterOne) {
  World world;
  FixedStepDriver driver(world);
  std::vector<std::string> log;
  auto* w = world.createObject("w")->addComponent<Waiter>();
  w->log = &log;
  SequenceHandle a = w->startSequence(w->gameSeconds("a", 100));
  w->stopSequence(a);
  SequenceHandle b = w->startSequence(w->gameSeconds("b", 0.01f));  // may take a's place
  EXPECT_NE(a, b);
  EXPECT_FALSE(world.sequences().running(a));
  EXPECT_TRUE(world.sequences().running(b));
  w->stopSequence(a);  // stopping the old handle leaves the new sequence alone
  EXPECT_TRUE(world.sequences().running(b));
  driver.runFrames(2);
  EXPECT_EQ(log, std::vector<std::string>{"b@1"});
  EXPECT_EQ(world.sequences().count(), 0u);
}

TEST(Sequence, ManySequencesStoppedInLongWaitsLeaveNothingBehind) {
  World world;
  FixedStepDriver driver(world);
  std::vector<std::string> log;
  auto* w = world.createObject("w")->addComponent<Waiter>();
  w->log = &log;
  for (int round = 0; round < 50; ++round) {
    std::vector<SequenceHandle> started;
    for (int i = 0; i < 40; ++i) started.push_back(w->startSequence(w->gameSeconds("x", 1000)));
    for (SequenceHandle h : started) w->stopSequence(h);
    driver.runFrames(1);
  }
  SequenceHandle last = w->startSequence(w->gameSeconds("last", 0.01f));
  driver.runFrames(2);
  EXPECT_FALSE(world.sequences().running(last));
  EXPECT_EQ(log, std::vector<std::string>{"last@51"});
  EXPECT_EQ(world.sequences().count(), 0u);
}

struct Counted : Component {
  int* unwound = nullptr;
  Sequence forever() {
    struct Guard {
      int* n;
      ~Guard() { ++*n; }
    } g{unwound};
    for (;;) co_await NextFrame{};
  }
  Sequence brief() { co_await WaitFrames{2}; }
};

TEST(Sequence, StoppingAllOnAHostEndsExactlyItsOwnAmongManyHosts) {
  World world;
  FixedStepDriver driver(world);
  constexpr int kHosts = 1200;  // enough to grow the runner's host table (made for 256) several times
  std::vector<int> unwound(kHosts, 0);
  std::vector<Counted*> hosts;
  std::vector<std::vector<SequenceHandle>> started(kHosts);
  for (int i = 0; i < kHosts; ++i) {
    auto* h = world.createObject("h")->addComponent<Counted>();
    h->unwound = &unwound[size_t(i)];
    hosts.push_back(h);
  }
  for (int round = 0; round < 3; ++round)  // interleaved starts: each host's sequences lie apart
    for (int i = 0; i < kHosts; ++i) {
      started[size_t(i)].push_back(hosts[size_t(i)]->startSequence(hosts[size_t(i)]->forever()));
      hosts[size_t(i)]->startSequence(hosts[size_t(i)]->brief());  // ends by itself
    }
  driver.runFrames(3);  // the brief ones have ended
  EXPECT_EQ(world.sequences().count(), size_t(3 * kHosts));
  // Stop by handle on some, then all on every host in a scrambled order.
  for (int i = 0; i < kHosts; i += 7) hosts[size_t(i)]->stopSequence(started[size_t(i)][1]);
  size_t live = world.sequences().count();
  for (int k = 0; k < kHosts; ++k) {
    const int i = (k * 113) % kHosts;
    const size_t own = (i % 7 == 0) ? 2 : 3;
    hosts[size_t(i)]->stopAllSequences();
    live -= own;
    ASSERT_EQ(world.sequences().count(), live) << "host " << i;
    EXPECT_EQ(unwound[size_t(i)], 3) << "host " << i;
    for (SequenceHandle h : started[size_t(i)]) EXPECT_FALSE(world.sequences().running(h));
    if (k + 1 < kHosts) {
      const int next = ((k + 1) * 113) % kHosts;
      EXPECT_TRUE(world.sequences().running(started[size_t(next)][0])) << "a later host's sequence ended early";
    }
  }
  // The hosts take new sequences afterwards as before.
  SequenceHandle again = hosts[5]->startSequence(hosts[5]->forever());
  driver.runFrames(1);
  EXPECT_TRUE(world.sequences().running(again));
  world.destroy(hosts[5]);
  EXPECT_FALSE(world.sequences().running(again));
  EXPECT_EQ(world.sequences().count(), 0u);
}

struct Restarter : Component {
  int restarts = 0;
  Sequence looping() {
    struct Guard {
      Restarter* r;
      ~Guard() {
        if (r->restarts++ == 0) r->startSequence(r->plain());  // once, from the unwinding frame
      }
    } g{this};
    for (;;) co_await NextFrame{};
  }
  Sequence plain() {
    for (;;) co_await NextFrame{};
  }
};

TEST(Sequence, ASequenceStartedWhileStoppingAllOnItsHostKeepsRunning) {
  World world;
  FixedStepDriver driver(world);
  auto* r = world.createObject("r")->addComponent<Restarter>();
  r->startSequence(r->looping());
  r->stopAllSequences();
  EXPECT_EQ(r->restarts, 1);
  EXPECT_EQ(world.sequences().count(), 1u) << "the one started from the unwinding frame";
  driver.runFrames(2);
  r->stopAllSequences();
  EXPECT_EQ(world.sequences().count(), 0u);
}

// Many sequences with seeded random waits of every kind, started from updates and from inside
// other sequences' steps (which puts them among earlier ones in the queues), some stopped while
// they wait. Every resume must come in the first frame its wait allows, each phase must resume
// in start order, and nothing stopped may resume.
struct Mixer : Component {
  enum Kind { Next, Frames, Seconds, Until, End, Spawn, Await, KindCount };
  struct Step {
    Kind kind;
    int param;  // frames, milliseconds, or the frame divisor
  };
  struct Resume {
    int seq;
    Kind kind;
    int param;
    int64_t begun;    // frame in which the wait began
    double deadline;  // Seconds: the clock time it waits for
    int64_t frame;    // frame in which it resumed
    bool suspended;   // Await: the awaited sequence was running (else it goes on at once)
  };
  std::mt19937 rng;
  int nextId = 0;
  std::vector<Resume> resumes;
  std::vector<SequenceHandle> handles;  // by id
  std::vector<int64_t> stoppedAt;       // by id: the frame of the stop, or -1
  std::vector<bool> completed;          // by id
  std::vector<int64_t> completedAt;     // by id: the frame it completed in
  std::vector<char> completedIn;        // by id: 'u' in an update, 'f' in the frame's sequence phase, 'e' at its end
  bool awaits;                          // programs may wait for sequences launched before them

  explicit Mixer(uint32_t seed, bool awaits = false) : rng(seed), awaits(awaits) {}
  uint32_t engineCalls() const override { return kUpdateCall; }
  int below(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }

  std::vector<Step> program(int id) {
    std::vector<Step> steps;
    Kind last = End;  // no first step waits for the end of the frame: one started there would span frames
    for (int n = 1 + below(6); n > 0; --n) {
      auto kind = static_cast<Kind>(below(awaits ? KindCount : Await));
      if (kind == End && last == End) kind = Next;  // a second end-of-frame wait would span frames
      if (kind == Await && id == 0) kind = Next;    // nothing launched before it
      if (kind != Await) last = kind;               // an awaited sequence that has ended does not wait
      const int param = kind == Frames    ? 1 + below(4)
                        : kind == Seconds ? 5 + below(95)
                        : kind == Await   ? id - 1 - below(std::min(id, 6))  // a recent one, likely running
                                          : 2 + below(4);
      steps.push_back({kind, param});
    }
    return steps;
  }
  void launch(char where) {
    const int id = nextId++;
    handles.emplace_back();
    stoppedAt.push_back(-1);
    completed.push_back(false);
    completedAt.push_back(-1);
    completedIn.push_back(0);
    handles[size_t(id)] = startSequence(run(id, program(id), where));
  }
  // `where`: the phase the step under way runs in ('u', 'f' or 'e', as in completedIn).
  Sequence run(int id, std::vector<Step> steps, char where) {
    for (const Step& st : steps) {
      const Clock& clock = world().clock();
      const int64_t begun = clock.frameCount;
      double deadline = 0;
      bool suspended = true;
      switch (st.kind) {
        case Next:
          co_await NextFrame{};
          break;
        case Frames:
          co_await WaitFrames{st.param};
          break;
        case Seconds: {
          const float seconds = float(st.param) / 1000.0f;
          deadline = clock.time + seconds;
          co_await WaitSeconds{seconds};
          break;
        }
        case Until: {
          const int64_t divisor = st.param;
          co_await WaitUntil{[&clock, divisor] { return clock.frameCount % divisor == 0; }};
          break;
        }
        case End:
          co_await EndOfFrame{};
          break;
        case Spawn:
          launch(where);  // its first step runs now, inside this one
          co_await NextFrame{};
          break;
        case Await: {
          const SequenceHandle target = handles[size_t(st.param)];
          suspended = world().sequences().running(target);
          co_await WaitForSequence{target};
          break;
        }
        case KindCount:
          break;
      }
      if (suspended) where = st.kind == End ? 'e' : 'f';
      resumes.push_back({id, st.kind, st.param, begun, deadline, world().clock().frameCount, suspended});
    }
    completed[size_t(id)] = true;
    completedAt[size_t(id)] = world().clock().frameCount;
    completedIn[size_t(id)] = where;
  }
  void onUpdate() override {
    for (int n = below(4); n > 0; --n) launch('u');
    if (nextId > 0 && below(3) == 0) {
      const int victim = below(nextId);
      if (stoppedAt[size_t(victim)] < 0 && !completed[size_t(victim)]) {
        stoppedAt[size_t(victim)] = world().clock().frameCount;
        stopSequence(handles[size_t(victim)]);
      }
    }
  }
};

// With waits for other sequences in the mix, each waiter resumes in the first phase that asks it
// after the awaited one ended: that very phase when it is asked after the end (the end came in an
// update, or it started later than the awaited one, which ended in its own step), else the next.
TEST(Sequence, SeededMixOfWaitsResumesInTheFirstFrameAllowedAndInStartOrder) {
  for (const auto& [seed, awaits] : {std::pair{1u, false}, std::pair{2u, false}, std::pair{3u, false},
                                     std::pair{4u, true}, std::pair{5u, true}, std::pair{6u, true}}) {
    SCOPED_TRACE(seed);
    World world;
    FixedStepDriver driver(world);
    auto* m = world.createObject("m")->addComponent<Mixer>(seed, awaits);
    std::vector<double> timeAt{0.0};  // the clock's time in each frame
    const int frames = 240;
    for (int f = 1; f <= frames; ++f) {
      driver.runFrame();
      timeAt.push_back(world.clock().time);
    }
    ASSERT_GT(m->resumes.size(), 500u);
    auto expectedFrame = [&](const Mixer::Resume& r) -> int64_t {
      switch (r.kind) {
        case Mixer::Next:
        case Mixer::Spawn:
          return r.begun + 1;
        case Mixer::Frames:
          return r.begun + r.param;
        case Mixer::End:
          return r.begun;
        case Mixer::Seconds: {
          int64_t g = r.begun + 1;
          while (g <= frames && timeAt[size_t(g)] < r.deadline) ++g;
          return g;
        }
        case Mixer::Until: {
          int64_t g = r.begun + 1;
          while (g % r.param != 0) ++g;
          return g;
        }
        case Mixer::Await: {
          if (!r.suspended) return r.begun;
          const auto target = size_t(r.param);
          int64_t at = m->stoppedAt[target];  // stopped in an update
          if (at < 0) {
            at = m->completedAt[target];
            if (at < 0) return -1;  // it is still running: the waiter cannot have resumed
            const char in = m->completedIn[target];
            if (in == 'e' || (in == 'f' && r.seq < int(target))) ++at;
          }
          return std::max(r.begun + 1, at);
        }
        case Mixer::KindCount:
          break;
      }
      return -1;
    };
    int outOfTurn = 0, late = 0, afterStop = 0;
    const Mixer::Resume* prev = nullptr;  // the resume before, leaving out waits that went on at once
    for (const Mixer::Resume& r : m->resumes) {
      if (r.frame != expectedFrame(r)) ++late;
      const int64_t stop = m->stoppedAt[size_t(r.seq)];
      // A wait that goes on at once may do so in the update that stops the sequence afterwards.
      if (stop >= 0 && (r.suspended ? r.frame >= stop : r.frame > stop)) ++afterStop;
      if (!r.suspended) continue;
      // Resumes of one phase come one after another; the next one in the same phase has a later start.
      if (prev) {
        const bool samePhase = r.frame == prev->frame && (r.kind == Mixer::End) == (prev->kind == Mixer::End);
        if (samePhase && r.seq <= prev->seq) ++outOfTurn;
      }
      prev = &r;
    }
    if (awaits) {  // the mix holds waits for running sequences, a few of them shared
      const auto waited = std::count_if(m->resumes.begin(), m->resumes.end(),
                                        [](const Mixer::Resume& r) { return r.kind == Mixer::Await && r.suspended; });
      EXPECT_GT(waited, 100);
    }
    EXPECT_EQ(late, 0);
    EXPECT_EQ(outOfTurn, 0);
    EXPECT_EQ(afterStop, 0);
    // Nothing lost: every sequence neither stopped nor finished still waits for a later frame.
    int lost = 0;
    for (size_t id = 0; id < m->handles.size(); ++id) {
      const bool waiting = world.sequences().running(m->handles[id]);
      if (m->stoppedAt[id] >= 0 || m->completed[id]) {
        if (waiting) ++lost;
      } else if (!waiting) {
        ++lost;
      }
    }
    EXPECT_EQ(lost, 0);
  }
}

}  // namespace
}  // namespace engine

// Parameter smoothers: rates per direction, no overshoot, game time, one smoother per owner and
// name, dispose.
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object_memory.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/presentation/anim/LazyAnimatorParmSetter.h"
#include "tests/game/presentation/anim/anim_test_support.h"

namespace {

using hw::LazyAnimatorParmSetter;

const char* kController = R"({"format": "hearthward.animator", "version": 1,
  "parameters": [{"name": "speed", "type": "float"}, {"name": "fear", "type": "float"}],
  "layers": [{"stateMachine": {"defaultState": "Idle", "states": [{"name": "Idle", "loop": true}]}}]})";

struct SmootherWorld : hw::test::GameWorld {
  engine::animation::Animator* animator = hw::test::makeAnimator(world, kController);
  engine::GameObject* owner = world.createObject("owner");
  ~SmootherWorld() { LazyAnimatorParmSetter::clearCache_forTests(); }
};

struct RateCase {
  float start, target, fallingRate, risingRate;
  int frames;
  float expected;
};

class SmootherRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(SmootherRates, MovesAtTheRateOfItsDirectionAndStopsAtTheTarget) {
  const RateCase& c = GetParam();
  SmootherWorld w;
  w.animator->setFloat("speed", c.start);
  auto s =
      LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 123, w.animator, -c.fallingRate, c.risingRate);
  EXPECT_EQ(s->prevParamVal(), c.start) << "a new smoother starts from the controller's value";
  s->Enable_shift_towards(c.target);
  w.run(c.frames + 1);  // Core's late group takes a new step from the next frame on
  EXPECT_NEAR(w.animator->getFloat("speed"), c.expected, 1e-4);
  EXPECT_NEAR(s->prevParamVal(), c.expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, SmootherRates,
                         ::testing::Values(RateCase{0, 3, 100, 6, 15, 1.5f},    // rising: 6 per second for 0.25 s
                                           RateCase{0, 3, 100, 6, 30, 3},       // reaches the target after 0.5 s
                                           RateCase{0, 3, 100, 6, 90, 3},       // and stays
                                           RateCase{3, 0, 2, 100, 30, 2},       // falling uses the falling rate
                                           RateCase{3, 1, 2, 100, 120, 1},      // no overshoot downward
                                           RateCase{-1, 0.1f, 0, 7, 60, 0.1f},  // no overshoot upward
                                           RateCase{2, 2, 5, 5, 30, 2}));       // at the target it stays

TEST(LazyAnimatorParmSetter, BarelyMovesWhileTheGameIsPaused) {
  SmootherWorld w;
  auto s = LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 0, w.animator, 6, 6);
  s->Enable_shift_towards(3);
  w.world.clock().timeScale = 0.0001f;
  w.run(30);
  EXPECT_LT(w.animator->getFloat("speed"), 0.001f);
}

TEST(LazyAnimatorParmSetter, OverridesOtherWritersEveryLatePhase) {
  SmootherWorld w;
  auto s = LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "fear", 0, w.animator, 1, 1);
  s->Enable_shift_towards(0);
  w.run();
  w.animator->setFloat("fear", 9);
  w.run();
  EXPECT_EQ(w.animator->getFloat("fear"), 0);
}

TEST(LazyAnimatorParmSetter, OneSmootherPerOwnerAndParameterName) {
  SmootherWorld w;
  engine::GameObject* other = w.world.createObject("other");
  auto a = LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 0, w.animator, 1, 1);
  auto again = LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 0, w.animator, 50, 50);
  EXPECT_EQ(a, again);
  EXPECT_NE(a, LazyAnimatorParmSetter::getExisting_or_MakeNew(other, "speed", 0, w.animator, 1, 1));
  EXPECT_NE(a, LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "fear", 0, w.animator, 1, 1));
  // The second request's rates were not applied.
  a->Enable_shift_towards(10);
  w.run(61);
  EXPECT_NEAR(w.animator->getFloat("speed"), 1, 1e-4);
}

TEST(LazyAnimatorParmSetter, ADisposedSmootherIgnoresCallsAndTheKeyGetsAFreshOne) {
  SmootherWorld w;
  auto a = LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 0, w.animator, 60, 60);
  a->Enable_shift_towards(1);
  w.run();
  float before = w.animator->getFloat("speed");
  LazyAnimatorParmSetter::dispose(a);
  EXPECT_TRUE(a->destroyed());
  a->Enable_shift_towards(-5);
  a->setChangePerSec(1, 1);
  w.run(10);
  EXPECT_EQ(w.animator->getFloat("speed"), before) << "a disposed smoother still writes";

  auto fresh = LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 0, w.animator, 60, 60);
  EXPECT_NE(fresh, a);
  EXPECT_EQ(fresh->prevParamVal(), before);
  fresh->Enable_shift_towards(0);
  // Disposing the stale smoother again leaves the fresh one cached and running.
  LazyAnimatorParmSetter::dispose(a);
  w.run(60);
  EXPECT_EQ(w.animator->getFloat("speed"), 0);
  EXPECT_EQ(fresh, LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 0, w.animator, 1, 1));
}

// The cache is searched by a view of the name: names sharing a beginning, a name longer than a
// short text holds in place, and two owners must still be told apart, each disposed alone.
TEST(LazyAnimatorParmSetter, DisposingOneOfSmoothersWithAlikeNamesAndOwnersLeavesEveryOtherCached) {
  SmootherWorld w;
  engine::GameObject* other = w.world.createObject("other");
  const std::string names[] = {"speed", "speed_", "speed_while_the_villager_walks_home", "fear"};
  std::vector<std::pair<engine::GameObject*, std::string>> keys;
  std::vector<std::shared_ptr<LazyAnimatorParmSetter>> made;
  for (engine::GameObject* owner : {w.owner, other})
    for (const std::string& name : names) {
      keys.emplace_back(owner, name);
      made.push_back(LazyAnimatorParmSetter::getExisting_or_MakeNew(owner, name, 0, w.animator, 1, 1));
    }
  for (size_t gone = 0; gone < made.size(); ++gone) {
    LazyAnimatorParmSetter::dispose(made[gone]);
    EXPECT_TRUE(made[gone]->destroyed()) << keys[gone].second;
    for (size_t k = gone + 1; k < made.size(); ++k) {
      EXPECT_FALSE(made[k]->destroyed()) << keys[k].second << " went with " << keys[gone].second;
      EXPECT_EQ(LazyAnimatorParmSetter::getExisting_or_MakeNew(keys[k].first, keys[k].second, 0, w.animator, 1, 1),
                made[k])
          << keys[k].second;
    }
  }
}

// A villager made in play gets its smoothers (long parameter names included) and their late steps
// without the heap: once one owner's smoothers were made and disposed, another owner's take the
// object memory's blocks they left.
TEST(LazyAnimatorParmSetter, ASmootherItsNameAndItsCacheEntryTakeNoHeap) {
  if (!engine::Object::pooled(64)) GTEST_SKIP() << "object memory is off in this build";
  SmootherWorld w;
  engine::GameObject* later = w.world.createObject("a villager made later");
  const char* names[] = {"speed", "a parameter name past a string's own room"};
  auto makeAll = [&](engine::GameObject* owner) {
    std::vector<std::shared_ptr<LazyAnimatorParmSetter>> made;
    made.reserve(2);
    for (const char* name : names) {
      made.push_back(LazyAnimatorParmSetter::getExisting_or_MakeNew(owner, name, 0, w.animator, 1, 1));
      made.back()->Enable_shift_towards(1);  // joins the late group
    }
    return made;
  };
  for (auto& s : makeAll(w.owner)) LazyAnimatorParmSetter::dispose(s);
  w.run(2);                                       // (the late group takes the additions and removals in)
  engine::keepObjectMemoryRoom(size_t(1) << 20);  // (a new region now, not inside the measured part)
  std::vector<std::shared_ptr<LazyAnimatorParmSetter>> held;
  held.reserve(2);
  const struct mallinfo2 before = mallinfo2();
  for (const char* name : names) {
    held.push_back(LazyAnimatorParmSetter::getExisting_or_MakeNew(later, name, 0, w.animator, 1, 1));
    held.back()->Enable_shift_towards(1);
  }
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(after.uordblks + after.hblkhd, before.uordblks + before.hblkhd);
  EXPECT_EQ(held[1]->paramName(), "a parameter name past a string's own room");
  EXPECT_EQ(LazyAnimatorParmSetter::getExisting_or_MakeNew(later, names[1], 0, w.animator, 1, 1), held[1]);
}

// A smoother's late step is bound to the smoother itself: one disposed and dropped by an earlier
// late step of the same pass must not be called in that pass (it is gone).
TEST(LazyAnimatorParmSetter, ASmootherDisposedAndDroppedEarlierInALatePassIsNotCalledInIt) {
  SmootherWorld w;
  std::shared_ptr<LazyAnimatorParmSetter> smoother;
  bool armed = false;
  const hw::Callback0 disposer = hw::Callback0::lambda(nullptr, [&] {
    if (!armed || !smoother) return;
    LazyAnimatorParmSetter::dispose(smoother);
    smoother.reset();
  });
  hw::Core::register_forLateUpdate(disposer);
  w.run();  // the disposer is in the late group before the smoother joins it
  smoother = LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 0, w.animator, 6, 6);
  const std::weak_ptr<LazyAnimatorParmSetter> watch = smoother;
  smoother->Enable_shift_towards(10);
  w.run(2);
  const float before = w.animator->getFloat("speed");
  ASSERT_GT(before, 0.0f) << "the smoother runs";
  armed = true;
  w.run(5);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(w.animator->getFloat("speed"), before) << "called after it was disposed in the same pass";
  hw::Core::unregister_LateUpdate(disposer);
}

TEST(LazyAnimatorParmSetter, ASmootherWhoseAnimatorIsDestroyedStopsWriting) {
  SmootherWorld w;
  auto a = LazyAnimatorParmSetter::getExisting_or_MakeNew(w.owner, "speed", 0, w.animator, 1, 1);
  a->Enable_shift_towards(1);
  w.world.destroy(&w.animator->gameObject());
  w.run();  // the animator goes at the end of this frame
  float last = a->prevParamVal();
  w.run(5);
  EXPECT_EQ(a->prevParamVal(), last);
}

}  // namespace

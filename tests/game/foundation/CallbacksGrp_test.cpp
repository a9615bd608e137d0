// The callback-group rules of the frame driver, as one table: each row scripts registrations and
// removals at given frames and lists the frames in which the probe callback runs.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/foundation/CallbacksGrp.h"
#include "game/foundation/Core.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

struct Probe : engine::Component {
  std::vector<int64_t>* runs = nullptr;
  std::function<void()> onRun;
  void tick() {
    runs->push_back(Core::instance()->frameIx());
    if (onRun) onRun();
  }
  Callback0 cb() { return Callback0(this, &Probe::tick); }
};

// Runs scripted actions from inside the usual group, before anything registered later.
struct Script : engine::Component {
  std::map<int64_t, std::function<void()>> at;
  void tick() {
    auto it = at.find(Core::instance()->frameIx());
    if (it != at.end()) it->second();
  }
};

struct Row {
  const char* name;
  std::function<void(Script&, Probe&, Probe&, test::GameWorld&)> setup;
  std::vector<int64_t> probeRuns;  // frames 3..6 observed
};

class CallbackGroupRules : public ::testing::TestWithParam<Row> {};

TEST_P(CallbackGroupRules, ProbeRunsInTheListedFrames) {
  test::GameWorld w;
  auto* go = w.world.createObject("probes");
  Script* script = go->addComponent<Script>();
  Probe* probe = go->addComponent<Probe>();
  Probe* other = go->addComponent<Probe>();
  std::vector<int64_t> runs, otherRuns;
  probe->runs = &runs;
  other->runs = &otherRuns;
  Core::registerForUpdate(Callback0(script, &Script::tick));
  w.run(2);  // the script runs from frame 2 on
  GetParam().setup(*script, *probe, *other, w);
  while (w.frame() < 6) w.run();
  EXPECT_EQ(runs, GetParam().probeRuns);
}

const Row kRows[] = {
    {"register_runs_from_next_frame",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) { s.at[3] = [&p] { Core::registerForUpdate(p.cb()); }; },
     {4, 5, 6}},
    {"register_twice_runs_twice",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) {
       s.at[3] = [&p] {
         Core::registerForUpdate(p.cb());
         Core::registerForUpdate(p.cb());
       };
     },
     {4, 4, 5, 5, 6, 6}},
    {"one_removal_removes_both_copies",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) {
       s.at[3] = [&p] {
         Core::registerForUpdate(p.cb());
         Core::registerForUpdate(p.cb());
       };
       s.at[5] = [&p] { Core::unregisterForUpdate(p.cb()); };
     },
     {4, 4}},
    {"remove_takes_effect_at_once",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) {
       s.at[3] = [&p] { Core::registerForUpdate(p.cb()); };
       s.at[5] = [&p] { Core::unregisterForUpdate(p.cb()); };
     },
     {4}},
    {"remove_then_register_skips_rest_of_frame_then_runs_once",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) {
       s.at[3] = [&p] { Core::registerForUpdate(p.cb()); };
       s.at[4] = [&p] {
         Core::unregisterForUpdate(p.cb());
         Core::registerForUpdate(p.cb());
       };
     },
     {5, 6}},
    {"register_then_remove_never_runs",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) {
       s.at[3] = [&p] {
         Core::registerForUpdate(p.cb());
         Core::unregisterForUpdate(p.cb());
       };
     },
     {}},
    {"removal_of_unknown_callback_changes_nothing",
     [](Script& s, Probe& p, Probe& o, test::GameWorld&) {
       s.at[3] = [&p] { Core::registerForUpdate(p.cb()); };
       s.at[4] = [&o] { Core::unregisterForUpdate(o.cb()); };
     },
     {4, 5, 6}},
    {"callback_removing_itself_runs_no_more",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) {
       s.at[3] = [&p] { Core::registerForUpdate(p.cb()); };
       p.onRun = [&p] {
         if (Core::instance()->frameIx() == 5) Core::unregisterForUpdate(p.cb());
       };
     },
     {4, 5}},
    {"earlier_callback_removing_later_one_skips_it_this_pass",
     [](Script& s, Probe& p, Probe& o, test::GameWorld&) {
       s.at[3] = [&p, &o] {
         Core::registerForUpdate(o.cb());  // runs before the probe
         Core::registerForUpdate(p.cb());
       };
       o.onRun = [&p] {
         if (Core::instance()->frameIx() == 5) Core::unregisterForUpdate(p.cb());
       };
     },
     {4}},
    {"will_render_registered_in_frame_step_runs_before_that_frames_render",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) {
       s.at[4] = [&p] { Core::register_OnPlayerCameraRender(p.cb()); };
     },
     {4, 5, 6}},
    {"late_registration_runs_from_next_late_phase",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) { s.at[4] = [&p] { Core::register_forLateUpdate(p.cb()); }; },
     {5, 6}},
    {"ability_enhancement_group_joins_next_frame",
     [](Script& s, Probe& p, Probe&, test::GameWorld&) {
       s.at[4] = [&p] { Core::registerUpdate_abilEnahncements(p.cb()); };
     },
     {5, 6}},
};

INSTANTIATE_TEST_SUITE_P(Table, CallbackGroupRules, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CallbackGroupRules, TwoRendersInOneFrameRunTheWillRenderGroupOnce) {
  test::GameWorld w;
  auto* go = w.world.createObject("probe");
  Probe* p = go->addComponent<Probe>();
  std::vector<int64_t> runs;
  p->runs = &runs;
  Core::register_OnPlayerCameraRender(p->cb());
  w.run(2);
  ASSERT_EQ(runs, (std::vector<int64_t>{1, 2}));
  w.world.renderCamera(*w.camera);  // a second render of frame 2
  EXPECT_EQ(runs, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(w.camera->renderCount, 3);
}

TEST(CallbackGroupRules, GroupsRunInTheirFixedOrderWithinAFrame) {
  test::GameWorld w;
  std::vector<std::string> order;
  auto* go = w.world.createObject("probe");
  std::vector<int64_t> ignored;
  auto make = [&](const char* tag) {
    Probe* p = go->addComponent<Probe>();
    p->runs = &ignored;
    p->onRun = [&order, tag] { order.push_back(tag); };
    return p;
  };
  Probe* late = make("late");
  Probe* render = make("render");
  Probe* usual = make("usual");
  Probe* enh = make("enhancement");
  Core::register_forLateUpdate(late->cb());
  Core::register_OnPlayerCameraRender(render->cb());
  Core::registerForUpdate(usual->cb());
  Core::registerUpdate_abilEnahncements(enh->cb());
  w.run(1);
  order.clear();
  w.run(1);
  EXPECT_EQ(order, (std::vector<std::string>{"enhancement", "usual", "late", "render"}));
}

TEST(CallbackGroupRules, RestartGroupRunsOnlyWhenAsked) {
  test::GameWorld w;
  auto* go = w.world.createObject("probe");
  Probe* p = go->addComponent<Probe>();
  std::vector<int64_t> runs;
  p->runs = &runs;
  Core::register_OnSceneRestart(p->cb());
  w.run(3);
  EXPECT_TRUE(runs.empty());
  Core::Restart_CurrentScenes();
  EXPECT_EQ(runs, (std::vector<int64_t>{3}));
}

TEST(CallbackGroupRules, CallbackWhoseTargetIsDestroyedIsNeverCalled) {
  test::GameWorld w;
  auto* go = w.world.createObject("probe");
  Probe* p = go->addComponent<Probe>();
  std::vector<int64_t> runs;
  p->runs = &runs;
  Core::registerForUpdate(p->cb());
  w.run(2);
  ASSERT_EQ(runs, (std::vector<int64_t>{2}));
  w.world.destroy(go);  // not unregistered on purpose
  w.run(3);
  EXPECT_EQ(runs, (std::vector<int64_t>{2}));
}

// Capacity rules, on a group driven directly.
TEST(CallbacksGrpCapacity, GrowsPastTheMinimumKeepingOrderAndNeverShrinksBelowIt) {
  engine::World world;
  auto* go = world.createObject("probes");
  std::vector<int> order;
  struct Numbered : engine::Component {
    int n = 0;
    std::vector<int>* out = nullptr;
    void tick() { out->push_back(n); }
  };
  CallbacksGrp g(4);
  std::vector<Numbered*> items;
  for (int i = 0; i < 10; ++i) {
    auto* c = go->addComponent<Numbered>();
    c->n = i;
    c->out = &order;
    items.push_back(c);
    g.PutFunc_forAdd(Callback0(c, &Numbered::tick));
  }
  g.rmvAndInsert_ifNeeded();
  EXPECT_EQ(g.count(), 10);
  EXPECT_EQ(g.capacity(), 12);  // ceil(1.2 * 10)
  g.InvokeGroup();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  for (int i = 0; i < 9; ++i) g.PutFunc_forRemoval(Callback0(items[static_cast<size_t>(i)], &Numbered::tick));
  g.rmvAndInsert_ifNeeded();
  EXPECT_EQ(g.count(), 1);
  EXPECT_EQ(g.capacity(), 4);  // max(minimum, ceil(1.2 * 1))
  order.clear();
  g.InvokeGroup();
  EXPECT_EQ(order, (std::vector<int>{9}));
}

// A component that counts its callback's runs.
struct Counted : engine::Component {
  int runs = 0;
  void tick() { ++runs; }
};

// Removals in bursts larger than the group has seen before, and many rounds in a row: each round
// skips exactly the callbacks removed in it, in the pass right after the request and for good
// after the late phase; removals of earlier rounds never leak into a later round.
TEST(CallbacksGrpCapacity, RemovalBurstsOfAnySizeSkipExactlyTheRemovedOnes) {
  engine::World world;
  auto* go = world.createObject("probes");
  constexpr int kCount = 600;
  std::vector<Counted*> items;
  CallbacksGrp g(16);
  for (int i = 0; i < kCount; ++i) {
    items.push_back(go->addComponent<Counted>());
    g.PutFunc_forAdd(Callback0(items.back(), &Counted::tick));
  }
  g.rmvAndInsert_ifNeeded();
  // Round r removes every callback whose index is r modulo the round's stride (all of them once
  // the stride is 1), twice each, and gives the removed ones back after the late phase.
  const int strides[] = {7, 3, 1, 2, 5, 1, 11};
  for (int r = 0; r < static_cast<int>(std::size(strides)); ++r) {
    const int stride = strides[r];
    auto removed = [&](int i) { return i % stride == r % stride; };
    for (Counted* c : items) c->runs = 0;
    for (int i = 0; i < kCount; ++i)
      if (removed(i)) {
        g.PutFunc_forRemoval(Callback0(items[static_cast<size_t>(i)], &Counted::tick));
        g.PutFunc_forRemoval(Callback0(items[static_cast<size_t>(i)], &Counted::tick));
      }
    g.InvokeGroup();  // removals count at once
    g.rmvAndInsert_ifNeeded();
    g.InvokeGroup();  // and for good
    int kept = 0;
    for (int i = 0; i < kCount; ++i) {
      SCOPED_TRACE(testing::Message() << "round " << r << " entry " << i);
      ASSERT_EQ(items[static_cast<size_t>(i)]->runs, removed(i) ? 0 : 2);
      if (!removed(i)) ++kept;
    }
    EXPECT_EQ(g.count(), kept);
    for (int i = 0; i < kCount; ++i)
      if (removed(i)) g.PutFunc_forAdd(Callback0(items[static_cast<size_t>(i)], &Counted::tick));
    g.rmvAndInsert_ifNeeded();
    ASSERT_EQ(g.count(), kCount);
  }
}

// Each kind of callback (a member function named at run time, one named when compiling, a
// lambda with and without a target, a free function) keeps calling its own target while the group
// is compacted, grown and rebuilt smaller, and stops once its target is destroyed.
int freeCalls = 0;
void freeTick() { ++freeCalls; }

TEST(CallbacksGrpEntries, EveryKindRunsItsOwnTargetThroughCompactionGrowthAndShrinking) {
  engine::World world;
  auto* go = world.createObject("counted");
  enum Kind { Member, Bound, TargetLambda, FreeLambda, Free, kKinds };
  struct Item {
    Kind kind;
    Counted* target;
    int lambdaRuns = 0;
    Callback0 cb;
    int expected = 0;
    int runs() const { return kind == TargetLambda || kind == FreeLambda ? lambdaRuns : target->runs; }
  };
  std::vector<std::unique_ptr<Item>> items;
  auto make = [&](Kind kind) {
    auto item = std::make_unique<Item>();
    item->kind = kind;
    item->target = go->addComponent<Counted>();
    Item* it = item.get();
    switch (kind) {
      case Member: it->cb = Callback0(it->target, &Counted::tick); break;
      case Bound: it->cb = Callback0::bound<&Counted::tick>(it->target); break;
      case TargetLambda: it->cb = Callback0::lambda(it->target, [it] { ++it->lambdaRuns; }); break;
      case FreeLambda: it->cb = Callback0::lambda(nullptr, [it] { ++it->lambdaRuns; }); break;
      default: it->cb = Callback0(&freeTick); break;
    }
    items.push_back(std::move(item));
    return it;
  };
  freeCalls = 0;
  int freeExpected = 0;
  CallbacksGrp g(2);
  auto pass = [&] {
    g.InvokeGroup();
    for (auto& it : items)
      if (it->kind != Free && it->expected >= 0) ++it->expected;
    for (int i = 0; i < g.count(); ++i)
      if (g.entry(i)._func == Callback0(&freeTick)) ++freeExpected;
  };
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (size_t i = 0; i < items.size(); ++i) {
      const Item& it = *items[i];
      if (it.kind == Free) continue;
      SCOPED_TRACE(testing::Message() << "item " << i << " kind " << it.kind);
      EXPECT_EQ(it.runs(), it.expected < 0 ? -it.expected - 1 : it.expected);
    }
    EXPECT_EQ(freeCalls, freeExpected);
  };
  // A stopped item: `expected` holds -(runs so far) - 1 and no longer counts up.
  auto stop = [](Item& it) { it.expected = -it.expected - 1; };

  for (int i = 0; i < 4 * kKinds; ++i) g.PutFunc_forAdd(make(static_cast<Kind>(i % kKinds))->cb);
  g.rmvAndInsert_ifNeeded();
  pass();
  check("first pass");

  // Every third entry removed (the rest move down), then new ones beyond the capacity.
  for (size_t i = 0; i < items.size(); i += 3) {
    if (items[i]->kind == Free) continue;
    g.PutFunc_forRemoval(items[i]->cb);
    stop(*items[i]);
  }
  g.rmvAndInsert_ifNeeded();
  for (int i = 0; i < 2 * kKinds; ++i) g.PutFunc_forAdd(make(static_cast<Kind>((i + 2) % kKinds))->cb);
  g.rmvAndInsert_ifNeeded();
  pass();
  pass();
  check("after compaction and growth");

  // Destroyed targets: the bound and member calls and the lambda bound to a target stop; a
  // lambda without a target keeps running (its counter lives in the item, not in the target).
  for (auto& it : items)
    if (it->expected >= 0 && it->kind != Free && it->kind != FreeLambda && it->target->id().index % 2 == 0) {
      world.destroy(it->target);
      stop(*it);
    }
  pass();
  check("after destructions");

  // Most entries removed: the storage is rebuilt at the lowered capacity.
  for (size_t i = 0; i + 4 < items.size(); ++i) {
    if (items[i]->kind == Free || items[i]->expected < 0) continue;
    g.PutFunc_forRemoval(items[i]->cb);
    stop(*items[i]);
  }
  g.rmvAndInsert_ifNeeded();  // lowers the capacity
  for (size_t i = items.size() - 4; i < items.size(); ++i)
    if (items[i]->kind != Free && items[i]->expected >= 0) {
      g.PutFunc_forRemoval(items[i]->cb);
      stop(*items[i]);
      break;
    }
  g.rmvAndInsert_ifNeeded();  // rebuilds the storage at it
  pass();
  check("after shrinking");
}

}  // namespace
}  // namespace hw

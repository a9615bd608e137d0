#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object_memory.h"
#include "engine/core/world.h"

namespace engine {
namespace {

struct Target : Component {
  int hits = 0;
  void hit() { ++hits; }
  void other() {}
};

int g_free = 0;
void freeFn() { ++g_free; }

TEST(Delegate, EqualityIsOnTargetAndFunction) {
  World world;
  auto* a = world.createObject("a")->addComponent<Target>();
  auto* b = world.createObject("b")->addComponent<Target>();
  using D = Delegate<void()>;
  EXPECT_EQ(D(a, &Target::hit), D(a, &Target::hit));
  EXPECT_EQ(D(a, &Target::hit).hash(), D(a, &Target::hit).hash());
  EXPECT_FALSE(D(a, &Target::hit) == D(b, &Target::hit));
  EXPECT_FALSE(D(a, &Target::hit) == D(a, &Target::other));
  EXPECT_EQ(D(&freeFn), D(&freeFn));
  D l1 = D::lambda(a, [] {});
  D l2 = D::lambda(a, [] {});
  EXPECT_EQ(l1, l1);
  EXPECT_FALSE(l1 == l2);
}

struct DerivedTarget : Target {
  void own() {}
};

TEST(Delegate, ATargetBoundAsItsDerivedClassEqualsTheSameTargetBoundAsItsBase) {
  World world;
  auto* d = world.createObject("d")->addComponent<DerivedTarget>();
  Target* asBase = d;
  using D = Delegate<void()>;
  EXPECT_EQ(D(d, &Target::hit), D(asBase, &Target::hit));
  EXPECT_EQ(D(d, &Target::hit).hash(), D(asBase, &Target::hit).hash());
  EXPECT_FALSE(D(d, &Target::hit) == D(asBase, &Target::other));
  // A removal bound through another static class takes the callback out.
  Multicast<void()> list;
  list.add(D(d, &Target::hit));
  EXPECT_TRUE(list.remove(D(asBase, &Target::hit)));
  EXPECT_TRUE(list.empty());
}

TEST(Delegate, SameSlotInTwoWorldsIsTwoDifferentCallbacks) {
  World worldA;
  World worldB;
  auto* a = worldA.createObject("a")->addComponent<Target>();
  auto* b = worldB.createObject("b")->addComponent<Target>();
  ASSERT_EQ(a->id(), b->id());  // the same slot and generation in each world's table
  using D = Delegate<void()>;
  EXPECT_FALSE(D(a, &Target::hit) == D(b, &Target::hit));
  Multicast<void()> list;
  list.add(D(a, &Target::hit));
  EXPECT_FALSE(list.remove(D(b, &Target::hit)));  // removing world B's leaves world A's
  list();
  EXPECT_EQ(a->hits, 1);
}

TEST(Delegate, CallbackOfADestroyedTargetIsSkipped) {
  World world;
  auto* a = world.createObject("a")->addComponent<Target>();
  Delegate<void()> d(a, &Target::hit);
  d();
  EXPECT_EQ(a->hits, 1);
  world.destroy(a);
  EXPECT_FALSE(d.callable());
  d();
  EXPECT_EQ(a->hits, 1);  // memory still there until the end of the frame
  Delegate<void()> f(&freeFn);
  f();
  EXPECT_EQ(g_free, 1);
}

struct VirtualTarget : Component {
  int base = 0;
  virtual void hook() { ++base; }
};
struct VirtualOverride : VirtualTarget {
  int derived = 0;
  void hook() override { ++derived; }
};

// A delegate whose function is named when compiling is the same callback as one bound at run
// time: equal and hashed alike both ways, removable through either form, silenced when its target
// goes, and a virtual function still reaches the target's own override.
TEST(Delegate, ACompiledInFunctionIsTheSameCallbackAsOneBoundAtRunTime) {
  World world;
  auto* a = world.createObject("a")->addComponent<Target>();
  auto* b = world.createObject("b")->addComponent<Target>();
  using D = Delegate<void()>;
  const D fast = D::bound<&Target::hit>(a);
  EXPECT_EQ(fast, D(a, &Target::hit));
  EXPECT_EQ(D(a, &Target::hit), fast);
  EXPECT_EQ(fast.hash(), D(a, &Target::hit).hash());
  EXPECT_FALSE(fast == D::bound<&Target::hit>(b));
  EXPECT_FALSE(fast == D::bound<&Target::other>(a));
  EXPECT_FALSE(fast == D(a, &Target::other));

  Multicast<void()> list;
  list.add(D(a, &Target::hit));
  list.add(D::bound<&Target::hit>(b));
  list();
  EXPECT_EQ(a->hits, 1);
  EXPECT_EQ(b->hits, 1);
  EXPECT_TRUE(list.remove(fast));                // the run-time one of `a` goes
  EXPECT_TRUE(list.remove(D(b, &Target::hit)));  // the compiled-in one of `b` goes
  EXPECT_TRUE(list.empty());

  auto* v = world.createObject("v")->addComponent<VirtualOverride>();
  const D hook = D::bound<&VirtualTarget::hook>(v);
  hook();
  EXPECT_EQ(v->derived, 1);
  EXPECT_EQ(v->base, 0);
  EXPECT_EQ(hook, D(static_cast<VirtualTarget*>(v), &VirtualTarget::hook));

  world.destroy(a);
  EXPECT_FALSE(fast.callable());
  fast();
  EXPECT_EQ(a->hits, 1);
}

// A lambda is kept as it is, with what it captured, in the object memory: a subscription made in
// play (a smoother joining the late group, a page's button) takes nothing from the heap, however
// much it captured. Copies share it (and equal each other); the last one frees it; its result is
// passed through, or dropped for a delegate that returns nothing.
TEST(Delegate, ALambdaAndWhatItCapturedLiveInTheObjectMemoryAndCopiesShareIt) {
  if (!Object::pooled(64)) GTEST_SKIP() << "object memory is off in this build";
  World world;
  auto* a = world.createObject("a")->addComponent<Target>();
  const std::array<int, 12> captured{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // past a std::function's own room
  auto make = [&] {
    return Delegate<int(int)>::lambda(a, [captured, a](int k) {
      a->hit();
      return captured[static_cast<size_t>(k)];
    });
  };
  keepObjectMemoryRoom(size_t(1) << 20);  // (a new region now, not inside the measured part)
  (void)make();                           // (the size class's first block)
  const struct mallinfo2 before = mallinfo2();
  Delegate<int(int)> d = make();
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(after.uordblks + after.hblkhd, before.uordblks + before.hblkhd);
  const Delegate<int(int)> copy = d;
  EXPECT_EQ(copy, d);
  EXPECT_FALSE(copy == make());
  EXPECT_EQ(copy(11), 12);
  EXPECT_EQ(d(0), 1);
  EXPECT_EQ(a->hits, 2);
  int dropped = 0;
  Delegate<void()> v = Delegate<void()>::lambda(nullptr, [&dropped] { return ++dropped; });
  v();
  EXPECT_EQ(dropped, 1);
  world.destroy(a);
  EXPECT_EQ(copy(3), 0) << "silenced with its target";
}

TEST(Multicast, ChangesDuringAnInvocationApplyToTheNextOne) {
  World world;
  auto* a = world.createObject("a")->addComponent<Target>();
  Multicast<void()> m;
  m += Delegate<void()>::lambda(nullptr, [&] { m += Delegate<void()>(a, &Target::hit); });
  m();
  EXPECT_EQ(a->hits, 0);
  m();
  EXPECT_EQ(a->hits, 1);
  Multicast<int(int)> r;
  r += Delegate<int(int)>::lambda(nullptr, [](int x) { return x + 1; });
  r += Delegate<int(int)>::lambda(nullptr, [](int x) { return x * 10; });
  EXPECT_EQ(r(2), 20);  // the last entry's result
}

TEST(Multicast, AReservedListTakesItsSubscribersWithoutGrowing) {
  World world;
  auto* a = world.createObject("a")->addComponent<Target>();
  Multicast<void()> m;
  EXPECT_EQ(m.capacity(), 0u);
  m.reserve(4);
  EXPECT_TRUE(m.empty());
  const size_t room = m.capacity();
  ASSERT_GE(room, 4u);
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) m += Delegate<void()>::lambda(nullptr, [&order, i] { order.push_back(i); });
  m += Delegate<void()>(a, &Target::hit);
  EXPECT_EQ(m.capacity(), room);
  m.reserve(2);  // never shrinks
  EXPECT_EQ(m.capacity(), room);
  m -= Delegate<void()>(a, &Target::hit);
  m += Delegate<void()>(a, &Target::hit);
  EXPECT_EQ(m.capacity(), room);
  m();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(a->hits, 1);
}

TEST(Multicast, AChangeDuringAnInvocationKeepsTheReservedRoom) {
  World world;
  auto* a = world.createObject("a")->addComponent<Target>();
  Multicast<void()> m;
  m.reserve(6);
  const size_t room = m.capacity();
  bool added = false;
  m += Delegate<void()>::lambda(nullptr, [&] {
    if (!added) m += Delegate<void()>(a, &Target::hit);
    added = true;
  });
  m();  // the change meets the running invocation: the list is copied, with its room
  EXPECT_EQ(a->hits, 0);
  EXPECT_EQ(m.size(), 2u);
  EXPECT_EQ(m.capacity(), room);
  m();
  EXPECT_EQ(a->hits, 1);
}

TEST(Multicast, ReservingAListSharedWithACopyLeavesTheCopyAsItWas) {
  World world;
  auto* a = world.createObject("a")->addComponent<Target>();
  int first = 0;
  Multicast<void()> m;
  m += Delegate<void()>::lambda(nullptr, [&first] { ++first; });
  Multicast<void()> copy = m;
  m.reserve(8);
  m += Delegate<void()>(a, &Target::hit);
  EXPECT_EQ(copy.size(), 1u);
  copy();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(a->hits, 0);
  m();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(a->hits, 1);
}

// An event's list lives in the object memory, where a freed list's block serves the next one: the
// event of an object made after another was destroyed starts empty, whatever the dead one held.
struct Announcer : Component {
  Multicast<void()> onDone;
};

TEST(Multicast, TheEventOfAnObjectMadeAfterAnotherWasDestroyedStartsEmpty) {
  World world;
  auto* listener = world.createObject("listener")->addComponent<Target>();
  auto* first = world.createObject("first")->addComponent<Announcer>();
  for (int i = 0; i < 3; ++i) first->onDone += Delegate<void()>(listener, &Target::hit);
  world.destroyImmediate(&first->gameObject());
  auto* next = world.createObject("next")->addComponent<Announcer>();
  EXPECT_TRUE(next->onDone.empty());
  next->onDone();
  EXPECT_EQ(listener->hits, 0);
  int own = 0;
  next->onDone += Delegate<void()>::lambda(nullptr, [&own] { ++own; });
  next->onDone();
  EXPECT_EQ(own, 1);
  EXPECT_EQ(listener->hits, 0);
}

// An invocation keeps its list alive: a subscriber that destroys the event's owner lets the rest
// of the running call go on over the list as it was.
TEST(Multicast, AnOwnerDestroyedByItsOwnEventsSubscriberLeavesTheRunningCallWhole) {
  World world;
  auto* listener = world.createObject("listener")->addComponent<Target>();
  auto* owner = world.createObject("owner")->addComponent<Announcer>();
  owner->onDone += Delegate<void()>::lambda(nullptr, [&world, owner] { world.destroyImmediate(&owner->gameObject()); });
  owner->onDone += Delegate<void()>(listener, &Target::hit);
  owner->onDone();  // the call runs over its own hold on the list, which outlives the owner
  EXPECT_EQ(listener->hits, 1);
}

}  // namespace
}  // namespace engine

/*
 * Checks two owner-based locks, then small value types and a delegate list. PermissionsLock keeps
 * its first owner and ignores others until that one releases, while PermissionsMultiLock keeps a
 * set of owners and stays locked until the last has left. An owner is a key plus a flag that tells
 * engine objects from plain addresses, so the tests lock with addresses of local variables as well
 * as with game objects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "game/foundation/FunctionPointers.h"
#include "game/foundation/PermissionsLock.h"
#include "game/foundation/SmallValues.h"

namespace hw {
namespace {

TEST(PermissionsLock, FirstOwnerKeepsItAndOnlyItCanRelease) {
  int a = 0, b = 0;
  PermissionsLock lock;
  lock.Lock(&a);
  lock.Lock(&b);
  lock.Unlock(&b);
  EXPECT_TRUE(lock.isLocked());
  EXPECT_EQ(lock.lockerObj(), LockOwner(&a));
  lock.Unlock(&a);
  EXPECT_FALSE(lock.isLocked());
  // A null owner takes no lock; otherwise nobody could be identified to release it.
  lock.Lock(nullptr);
  EXPECT_FALSE(lock.isLocked());
}

TEST(PermissionsMultiLock, LockedWhileAnyOwnerRemains) {
  int a = 0, b = 0, never = 0;
  PermissionsMultiLock lock;
  lock.Lock(&a);
  // Locking twice with the same owner counts once, so the single release below is enough to open
  // the lock.
  lock.Lock(&a);
  lock.quit_the_lock(&a);
  EXPECT_FALSE(lock.isLocked());
  lock.Lock(&a);
  lock.Lock(&b);
  lock.quit_the_lock(&a);
  lock.quit_the_lock(&never);
  EXPECT_TRUE(lock.isLocked());
  lock.quit_the_lock(&b);
  EXPECT_FALSE(lock.isLocked());
}

TEST(PermissionsMultiLock, DestroyedOwnerKeepsItLockedAndANewObjectCannotReleaseIt) {
  engine::World world;
  PermissionsMultiLock lock;
  engine::GameObject* owner = world.createObject("owner");
  lock.Lock(owner);
  // Immediate destruction frees the slot before the next object is created, giving that object the
  // chance to reuse it. The lock must then tell the two apart by id.
  world.destroyImmediate(owner);
  engine::GameObject* next = world.createObject("next");  // may reuse the slot, never the id
  lock.quit_the_lock(next);
  EXPECT_TRUE(lock.isLocked());
}

// Owners coming and going in any order (repeats, releases by strangers, address and object
// owners with the same number) keep exactly the set of owners that locked and did not release.
TEST(PermissionsMultiLock, OwnersInAnyOrderMatchTheSetOfOwnersStillHoldingIt) {
  engine::World world;
  std::vector<engine::GameObject*> objects;
  for (int i = 0; i < 4; ++i) objects.push_back(world.createObject("o"));
  int cells[6] = {};
  std::vector<LockOwner> owners;
  for (int& c : cells) owners.emplace_back(&c);
  for (engine::GameObject* o : objects) owners.emplace_back(o);
  // This plain address carries the same number as the id of the first object, so the engineObject
  // flag alone keeps the two owners apart.
  owners.push_back(LockOwner(reinterpret_cast<const void*>(uintptr_t(objects[0]->id().value()))));
  PermissionsMultiLock lock;
  std::set<std::pair<uint64_t, bool>> model;
  // The fixed seed makes a failing sequence repeat on the next run.
  std::mt19937 rng(4);
  std::uniform_int_distribution<size_t> pick(0, owners.size() - 1);
  int mismatches = 0;
  for (int step = 0; step < 2000; ++step) {
    const LockOwner o = owners[pick(rng)];
    // Two steps in three lock and one releases, so owners pile up while repeats and releases by
    // non-owners still occur often.
    if (rng() % 3 != 0) {
      lock.Lock(o);
      model.insert({o.key, o.engineObject});
    } else {
      lock.quit_the_lock(o);
      model.erase({o.key, o.engineObject});
    }
    if (lock.ownerCount() != model.size() || lock.isLocked() != !model.empty()) ++mismatches;
    // Every owner is queried after every step, so a removal that disturbs some other entry is
    // noticed at once.
    for (const LockOwner& q : owners)
      if (lock.isLockedBy(q) != (model.count({q.key, q.engineObject}) != 0)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PermissionsMultiLock, ReleasingEveryOwnerLeavesALockLikeANewOneWithItsRoomKept) {
  int a = 0, b = 0, c = 0;
  PermissionsMultiLock lock;
  lock.reserve(3);
  // The room may be larger than the 3 asked for, so later checks compare with the actual capacity.
  const size_t room = lock.capacity();
  ASSERT_GE(room, 3u);
  lock.Lock(&a);
  lock.Lock(&b);
  lock.Lock(&c);
  EXPECT_EQ(lock.capacity(), room);  // owners up to the room take no more storage
  lock.releaseAll();
  EXPECT_FALSE(lock.isLocked());
  EXPECT_EQ(lock.ownerCount(), 0u);
  EXPECT_FALSE(lock.isLockedBy(&a));
  EXPECT_EQ(lock.capacity(), room);
  lock.quit_the_lock(&b);  // a former owner releases nothing and breaks nothing
  lock.Lock(&b);
  EXPECT_TRUE(lock.isLockedBy(&b));
  EXPECT_EQ(lock.ownerCount(), 1u);
}

TEST(SmallValues, iVector2Hugs) {
  iVector2 v(2, 5);
  EXPECT_TRUE(v.Hugs(3, 5));
  EXPECT_FALSE(v.Hugs(1, 5));
  EXPECT_TRUE(v.Hugs(5));
  EXPECT_FALSE(v.Hugs(3));
  EXPECT_EQ(v - iVector2(1, 1), iVector2(1, 4));
}

TEST(SmallValues, PairsCompareMembersByIdentityAndValueMembersNeverMatch) {
  engine::World world;
  engine::GameObject* a = world.createObject("a");
  engine::GameObject* b = world.createObject("b");
  using P = pair<engine::Handle<engine::GameObject>, engine::Handle<engine::GameObject>>;
  EXPECT_TRUE(P::Equals(P(a, b), P(a, b)));
  // Members are compared position by position, so the same two objects in swapped order are a
  // different pair.
  EXPECT_FALSE(P::Equals(P(a, b), P(b, a)));
  EXPECT_EQ(P(a, nullptr).GetHashCode(), P(a, nullptr).GetHashCode());
  using V = pair<int, engine::Handle<engine::GameObject>>;
  // The int member has no identity to compare, so even pairs built from the same values are
  // unequal.
  EXPECT_FALSE(V::Equals(V(1, a), V(1, a)));
}

TEST(FunctionPointers, SameFunctionAddedTwiceIsCalledTwiceAndRemovalTakesTheLatest) {
  engine::World world;
  struct Counter : engine::Component {
    int n = 0;
    void add(float v) { n += static_cast<int>(v); }
  };
  auto* c = world.createObject("c")->addComponent<Counter>();
  FloatArgFunctionPointer f;
  f += engine::Delegate<void(float)>(c, &Counter::add);
  f += engine::Delegate<void(float)>(c, &Counter::add);
  f(1.0f);
  EXPECT_EQ(c->n, 2);
  // One removal takes out one of the two equal entries, so the next call adds 1 and the count goes
  // from 2 to 3.
  f -= engine::Delegate<void(float)>(c, &Counter::add);
  f(1.0f);
  EXPECT_EQ(c->n, 3);
  // No frame runs between this and the next call, so the target counts as gone as soon as its
  // destruction is requested.
  world.destroy(c);
  f(1.0f);  // the target is destroyed: skipped
  EXPECT_EQ(c->n, 3);
}

}  // namespace
}  // namespace hw

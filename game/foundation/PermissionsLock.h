// Owner-aware switches. Each party that wants a behaviour off locks the switch under its own
// identity and releases it under the same identity, so one party cannot undo another's lock.
// An engine object owns by its id (never reused, so a destroyed owner that never released keeps
// the lock and no later object can release it by accident); any other owner by its address.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"

namespace hw {

/// The identity of a lock owner.
struct LockOwner {
  uint64_t key = 0;
  bool engineObject = false;

  LockOwner() = default;
  LockOwner(std::nullptr_t) {}
  LockOwner(const engine::Object* o) : key(o ? o->id().value() : 0), engineObject(o != nullptr) {}  // NOLINT
  LockOwner(const void* p) : key(reinterpret_cast<uintptr_t>(p)) {}                                 // NOLINT
  bool none() const { return key == 0; }
  friend bool operator==(const LockOwner&, const LockOwner&) = default;
};

struct LockOwnerHash {
  size_t operator()(const LockOwner& o) const noexcept {
    return std::hash<uint64_t>{}(o.key) ^ (o.engineObject ? 1 : 0);
  }
};

/// One owner at a time; the first owner keeps it.
class PermissionsLock {
 public:
  void Lock(LockOwner askerObject) {
    if (_lockerObj.none() && !askerObject.none()) _lockerObj = askerObject;
  }
  void Unlock(LockOwner ourObject) {
    if (!_lockerObj.none() && _lockerObj == ourObject) _lockerObj = {};
  }
  bool isLocked() const { return !_lockerObj.none(); }
  LockOwner lockerObj() const { return _lockerObj; }

 private:
  LockOwner _lockerObj;
};

/// Any number of owners; locked while any owner remains. The owners (a handful at most) sit in a
/// list that keeps its storage, so locking and releasing during play allocate nothing once the
/// most owners at a time were seen; the list lives in the object memory, so the first lock of a
/// character spawned in play takes no heap either.
class PermissionsMultiLock {
 public:
  void Lock(LockOwner askerObject) {
    if (!askerObject.none() && !isLockedBy(askerObject)) _lockerObjs.push_back(askerObject);
  }
  void quit_the_lock(LockOwner ourObject) {
    for (size_t i = 0; i < _lockerObjs.size(); ++i)
      if (_lockerObjs[i] == ourObject) {
        _lockerObjs[i] = _lockerObjs.back();
        _lockerObjs.pop_back();
        return;
      }
  }
  /// Drops every owner (as a new lock would have none), keeping the list's storage.
  void releaseAll() { _lockerObjs.clear(); }
  /// Room for `count` owners at once: for locks taken during play, sized when their holder is set up.
  void reserve(size_t count) { _lockerObjs.reserve(count); }
  size_t capacity() const { return _lockerObjs.capacity(); }
  bool isLocked() const { return !_lockerObjs.empty(); }
  size_t ownerCount() const { return _lockerObjs.size(); }
  bool isLockedBy(LockOwner owner) const {
    for (const LockOwner& o : _lockerObjs)
      if (o == owner) return true;
    return false;
  }

 private:
  engine::ObjectMemoryList<LockOwner> _lockerObjs;  // each owner once
};

}  // namespace hw

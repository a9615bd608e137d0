// Owner-aware switches. Each party that wants a behaviour off locks the switch under its own
// identity and releases it under the same identity, so one party cannot undo another's lock.
// An engine object owns by its id (never reused, so a destroyed owner that never released keeps
// the lock and no later object can release it by accident); any other owner by its address.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>

#include "engine/core/object.h"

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

/// Any number of owners; locked while any owner remains.
class PermissionsMultiLock {
 public:
  void Lock(LockOwner askerObject) {
    if (!askerObject.none()) _lockerObjs.insert(askerObject);
  }
  void quit_the_lock(LockOwner ourObject) { _lockerObjs.erase(ourObject); }
  bool isLocked() const { return !_lockerObjs.empty(); }
  size_t ownerCount() const { return _lockerObjs.size(); }
  bool isLockedBy(LockOwner owner) const { return _lockerObjs.count(owner) != 0; }

 private:
  std::unordered_set<LockOwner, LockOwnerHash> _lockerObjs;
};

}  // namespace hw

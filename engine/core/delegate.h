// Delegate: one callback bound to (target, function), and Multicast, an ordered list of them.
//
// Rules: the target is an engine Object (or none for free functions). A delegate whose target is
// destroyed is skipped, never called. Two delegates are equal when they bind the same function to
// the same object of the same world, whatever class the target was seen as when binding (a target
// bound as its derived class equals the same target bound as its base); raw addresses of targets
// are never compared. Lambdas bound with `lambda` are equal only to copies of themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  Delegate() = default;

  /// A free (or static) function.
  Delegate(R (*fn)(A...)) : thunk_(&freeThunk), kind_(Kind::Free) {  // NOLINT: implicit like a function pointer
    std::memcpy(key_, &fn, sizeof fn);
  }

  /// A member function of an engine object.
  template <class T, class M>
  requires std::is_base_of_v<Object, T> && std::is_member_function_pointer_v<M> Delegate(T* target, M method)
      : thunk_(&memberThunk<T, M>), kind_(Kind::Member) {
    static_assert(sizeof(M) <= sizeof(key_), "member function pointer too large");
    std::memcpy(key_, &method, sizeof method);
    bindTarget(target);
  }

  /// A member function named when compiling, bound to an engine object. Equal to, and hashed as,
  /// Delegate(target, Method); a call reaches the function directly (the compiler may inline it
  /// into the calling thunk), which suits callbacks run every frame.
  template <auto Method, class T>
  requires std::is_base_of_v<Object, T> && std::is_member_function_pointer_v<decltype(Method)>
  static Delegate bound(T* target) {
    Delegate d(target, Method);
    d.thunk_ = &boundThunk<T, Method>;
    return d;
  }

  /// Any callable, optionally bound to a target whose destruction silences it. The callable is
  /// kept as it is (with its count) in the object memory: a subscription made in play takes no heap.
  template <class F>
  static Delegate lambda(Object* target, F&& fn) {
    using Fn = std::decay_t<F>;
    Delegate d;
    auto holder = std::allocate_shared<Fn>(ObjectMemoryAllocator<Fn>{}, std::forward<F>(fn));
    const void* addr = holder.get();
    std::memcpy(d.key_, &addr, sizeof addr);
    d.closure_ = std::move(holder);
    d.thunk_ = &closureThunk<Fn>;
    d.kind_ = Kind::Closure;
    d.bindTarget(target);
    return d;
  }

  bool empty() const { return thunk_ == nullptr; }
  explicit operator bool() const { return !empty(); }

  /// True when it may be called: it holds a function and its target (if any) is alive.
  bool callable() const {
    if (!thunk_) return false;
    if (targetId_.isNone()) return true;
    const ObjectTable* t = ObjectTable::liveIssued(table_);  // both taken from the target
    return t && t->isLiveIssued(targetId_);
  }

  /// Calls the function. Precondition: callable().
  R invokeUnchecked(A... args) const { return thunk_(callee(), *this, std::forward<A>(args)...); }

  /// Calls the function when callable(); otherwise does nothing (and returns R{}).
  R operator()(A... args) const {
    if (!callable()) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return R{};
    }
    return thunk_(callee(), *this, std::forward<A>(args)...);
  }

 private:
  // The calling thunk gets what it calls on (the target, or the closure) beside the delegate, so
  // a bound or closure call reads nothing else of the delegate (see CallPart).
  using Thunk = R (*)(void* callee, const Delegate&, A...);

 public:
  /// The part of a delegate that a call reads: for callers that keep many delegates and call
  /// them every frame, which keep these parts packed together and the delegates aside. Calling
  /// through it reads the delegate itself only for a member function given at run time (its
  /// pointer) or a free function; a `bound` or `lambda` delegate's call reads this part alone.
  /// Valid while the delegate it was taken from is kept unchanged (a closure lives in it).
  struct alignas(32) CallPart {
    Thunk thunk = nullptr;
    void* callee = nullptr;
    uint32_t table = 0;
    ObjectId targetId;

    /// Delegate::callable() of the delegate it was taken from.
    bool callable() const {
      if (!thunk) return false;
      if (targetId.isNone()) return true;
      const ObjectTable* t = ObjectTable::liveIssued(table);
      return t && t->isLiveIssued(targetId);
    }
    /// Calls `whole` (the delegate this part was taken from). Precondition: callable().
    R invokeUnchecked(const Delegate& whole, A... args) const {
      return thunk(callee, whole, std::forward<A>(args)...);
    }
  };
  CallPart callPart() const { return CallPart{thunk_, callee(), table_, targetId_}; }

  ObjectId targetId() const { return targetId_; }
  /// The id of the target's world table (0 without a target).
  uint32_t targetTable() const { return table_; }

  /// Same kind, same function, same target in the same world. The calling thunk is not compared:
  /// it depends on the class the target was seen as, which does not change what is called.
  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.kind_ == b.kind_ && a.table_ == b.table_ && a.targetId_ == b.targetId_ &&
           std::memcmp(a.key_, b.key_, sizeof a.key_) == 0;
  }

  /// Hash consistent with equality.
  uint32_t hash() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
      const auto* b = static_cast<const unsigned char*>(p);
      for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(key_, sizeof key_);
    uint64_t t = targetId_.value();
    mix(&t, sizeof t);
    mix(&table_, sizeof table_);
    mix(&kind_, sizeof kind_);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }

 private:
  enum class Kind : uint8_t { None, Free, Member, Closure };

  void bindTarget(Object* target) {
    if (target) {
      table_ = target->table().tableId();
      targetId_ = target->id();
      target_ = target;
    }
  }

  void* callee() const { return kind_ == Kind::Closure ? closure_.get() : static_cast<void*>(target_); }

  static R freeThunk(void*, const Delegate& d, A... args) {
    R (*fn)(A...);
    std::memcpy(&fn, d.key_, sizeof fn);
    return fn(std::forward<A>(args)...);
  }
  template <class T, class M>
  static R memberThunk(void* target, const Delegate& d, A... args) {
    M method;
    std::memcpy(&method, d.key_, sizeof method);
    return (static_cast<T*>(static_cast<Object*>(target))->*method)(std::forward<A>(args)...);
  }
  template <class T, auto Method>
  static R boundThunk(void* target, const Delegate&, A... args) {
    return (static_cast<T*>(static_cast<Object*>(target))->*Method)(std::forward<A>(args)...);
  }
  template <class Fn>
  static R closureThunk(void* closure, const Delegate&, A... args) {
    if constexpr (std::is_void_v<R>)
      (*static_cast<Fn*>(closure))(std::forward<A>(args)...);  // (a result is dropped, as a std::function drops it)
    else
      return (*static_cast<Fn*>(closure))(std::forward<A>(args)...);
  }

  Thunk thunk_ = nullptr;
  Kind kind_ = Kind::None;
  alignas(8) unsigned char key_[16] = {};
  uint32_t table_ = 0;  // the target's table id (see ObjectTable::live)
  ObjectId targetId_;
  Object* target_ = nullptr;  // dereferenced only after the id was checked alive
  std::shared_ptr<void> closure_;
};

/// An ordered list of delegates. Adding appends; removing takes out the most recent equal entry;
/// invoking calls every callable entry in order. Changes made during an invocation apply to the
/// next invocation (the running one works on the list as it was). The list is shared with running
/// invocations and with copies of the Multicast, and copied only when a change meets such a
/// sharer: adding and removing outside an invocation changes it in place (no allocation once its
/// capacity suffices). The list and its count live in the object memory: the events of objects made
/// during play (a monster's death event, a spawn's subscriptions) take no heap.
template <class Sig>
class Multicast;

template <class R, class... A>
class Multicast<R(A...)> {
 public:
  using DelegateType = Delegate<R(A...)>;

  void add(DelegateType d) {
    if (d.empty()) return;
    writable().push_back(std::move(d));
  }
  /// Removes the most recently added equal entry; false when none matched.
  bool remove(const DelegateType& d) {
    if (!list_) return false;
    for (size_t i = list_->size(); i-- > 0;) {
      if ((*list_)[i] == d) {
        List& list = writable();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  void clear() { list_.reset(); }
  bool empty() const { return !list_ || list_->empty(); }
  size_t size() const { return list_ ? list_->size() : 0; }
  /// Room for `count` entries, so that adding up to that many (outside an invocation) takes no
  /// more storage: for lists whose subscribers come and go during play, sized when their owner is
  /// set up.
  void reserve(size_t count) {
    if (count > capacity()) writable().reserve(count);
  }
  size_t capacity() const { return list_ ? list_->capacity() : 0; }

  /// Calls each callable entry in order; the result is that of the last entry called (R{} if none).
  R operator()(A... args) const {
    auto snapshot = list_;
    if constexpr (std::is_void_v<R>) {
      if (!snapshot) return;
      for (const DelegateType& d : *snapshot)
        if (d.callable()) d.invokeUnchecked(args...);
    } else {
      R result{};
      if (!snapshot) return result;
      for (const DelegateType& d : *snapshot)
        if (d.callable()) result = d.invokeUnchecked(args...);
      return result;
    }
  }

  Multicast& operator+=(DelegateType d) {
    add(std::move(d));
    return *this;
  }
  Multicast& operator-=(const DelegateType& d) {
    remove(d);
    return *this;
  }

 private:
  using List = ObjectMemoryList<DelegateType>;
  // The list to change: this one when nobody else holds it, else a private copy (with the room
  // the shared one had, so a reserved list stays reserved).
  List& writable() {
    if (!list_) {
      list_ = std::allocate_shared<List>(ObjectMemoryAllocator<List>{});
    } else if (list_.use_count() > 1) {
      auto copy = std::allocate_shared<List>(ObjectMemoryAllocator<List>{});
      copy->reserve(list_->capacity());
      copy->assign(list_->begin(), list_->end());
      list_ = std::move(copy);
    }
    return *list_;
  }

  std::shared_ptr<List> list_;
};

}  // namespace engine

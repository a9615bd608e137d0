// SmallFunction: the engine's callable for per-frame paths (frame hooks, the render backend, tween
// steps, sequence conditions). Like std::function it holds any copyable callable, but a callable
// of up to `Capacity` bytes (a lambda capturing a few pointers, handles or numbers) is stored
// inside the object, so making, copying and calling one never touches the heap. Larger callables
// still work and are kept on the heap.
//
// Rules: calling an empty SmallFunction is a programming error (checked by assert; release builds
// call nothing and return a value-initialised result). Not thread-safe beyond what its callable is.
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Sig, std::size_t Capacity = 48>
class SmallFunction;

namespace detail {
template <class T>
inline constexpr bool kIsStdFunction = false;
template <class S>
inline constexpr bool kIsStdFunction<std::function<S>> = true;
}  // namespace detail

template <class R, class... A, std::size_t Capacity>
class SmallFunction<R(A...), Capacity> {
 public:
  SmallFunction() noexcept = default;
  SmallFunction(std::nullptr_t) noexcept {}  // NOLINT: implicit like std::function

  template <class F, class D = std::decay_t<F>>
  requires(!std::is_same_v<D, SmallFunction> && std::is_invocable_r_v<R, D&, A...> && std::is_copy_constructible_v<D>)
      SmallFunction(F&& fn) {  // NOLINT: implicit like std::function
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || detail::kIsStdFunction<D>)
      if (fn == nullptr) return;  // an empty function makes an empty SmallFunction
    if constexpr (kInline<D>) {
      ::new (static_cast<void*>(storage_)) D(std::forward<F>(fn));
      ops_ = &inlineOps<D>;
    } else {
      heap_ = new D(std::forward<F>(fn));
      ops_ = &heapOps<D>;
    }
  }

  SmallFunction(const SmallFunction& other) { copyFrom(other); }
  SmallFunction(SmallFunction&& other) noexcept { moveFrom(other); }
  SmallFunction& operator=(const SmallFunction& other) {
    if (this != &other) {
      SmallFunction copy(other);
      reset();
      moveFrom(copy);
    }
    return *this;
  }
  SmallFunction& operator=(SmallFunction&& other) noexcept {
    if (this != &other) {
      reset();
      moveFrom(other);
    }
    return *this;
  }
  SmallFunction& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }
  template <class F>
  requires std::is_constructible_v<SmallFunction, F&&> &&(!std::is_same_v<std::decay_t<F>, SmallFunction>)SmallFunction&
  operator=(F&& fn) {
    SmallFunction made(std::forward<F>(fn));
    reset();
    moveFrom(made);
    return *this;
  }
  ~SmallFunction() { reset(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }
  friend bool operator==(const SmallFunction& f, std::nullptr_t) noexcept { return !f; }

  /// Whether the callable lives inside the object (tests and benchmarks ask).
  bool storedInline() const noexcept { return ops_ && ops_->inlineStored; }

  R operator()(A... args) const {
    assert(ops_ && "SmallFunction: called while empty");
    if (!ops_) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return R{};
    }
    return ops_->call(target(), std::forward<A>(args)...);
  }

 private:
  template <class D>
  static constexpr bool kInline = sizeof(D) <= Capacity &&
                                  alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

  struct Ops {
    R (*call)(void* target, A&&... args);
    void (*copy)(const SmallFunction& from, SmallFunction& to);
    void (*move)(SmallFunction& from, SmallFunction& to) noexcept;  // leaves `from` empty
    void (*destroy)(SmallFunction& f) noexcept;
    bool inlineStored;
  };

  template <class D>
  static R callAs(void* target, A&&... args) {
    return std::invoke(*static_cast<D*>(target), std::forward<A>(args)...);
  }

  template <class D>
  static constexpr Ops inlineOps{
      &callAs<D>,
      [](const SmallFunction& from, SmallFunction& to) {
        ::new (static_cast<void*>(to.storage_)) D(*reinterpret_cast<const D*>(from.storage_));
        to.ops_ = from.ops_;
      },
      [](SmallFunction& from, SmallFunction& to) noexcept {
        D* src = std::launder(reinterpret_cast<D*>(from.storage_));
        ::new (static_cast<void*>(to.storage_)) D(std::move(*src));
        src->~D();
        to.ops_ = from.ops_;
        from.ops_ = nullptr;
      },
      [](SmallFunction& f) noexcept { std::launder(reinterpret_cast<D*>(f.storage_))->~D(); },
      true,
  };

  template <class D>
  static constexpr Ops heapOps{
      &callAs<D>,
      [](const SmallFunction& from, SmallFunction& to) {
        to.heap_ = new D(*static_cast<const D*>(from.heap_));
        to.ops_ = from.ops_;
      },
      [](SmallFunction& from, SmallFunction& to) noexcept {
        to.heap_ = from.heap_;
        to.ops_ = from.ops_;
        from.heap_ = nullptr;
        from.ops_ = nullptr;
      },
      [](SmallFunction& f) noexcept { delete static_cast<D*>(f.heap_); },
      false,
  };

  void* target() const noexcept {
    return ops_->inlineStored ? const_cast<void*>(static_cast<const void*>(storage_)) : heap_;
  }
  void reset() noexcept {
    if (ops_) ops_->destroy(*this);
    ops_ = nullptr;
    heap_ = nullptr;
  }
  void copyFrom(const SmallFunction& other) {
    if (other.ops_) other.ops_->copy(other, *this);
  }
  void moveFrom(SmallFunction& other) noexcept {
    if (other.ops_) other.ops_->move(other, *this);
  }

  const Ops* ops_ = nullptr;
  union {
    alignas(std::max_align_t) unsigned char storage_[Capacity];
    void* heap_;
  };
};

}  // namespace engine

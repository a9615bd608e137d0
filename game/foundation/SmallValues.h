// Small value records: iVector2 (two ints, often a range), bVector2 (two booleans) and the
// generic pair of two members.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/core/object.h"

namespace hw {

struct iVector2 {
  int32_t int_a = 0;
  int32_t int_b = 0;

  constexpr iVector2() = default;
  constexpr iVector2(int32_t x, int32_t y) : int_a(x), int_b(y) {}
  static constexpr iVector2 zero() { return {0, 0}; }
  static constexpr iVector2 ones() { return {1, 1}; }
  static constexpr iVector2 minOnes() { return {-1, -1}; }
  constexpr iVector2 operator-(iVector2 o) const { return {int_a - o.int_a, int_b - o.int_b}; }
  /// The range int_a..int_b encloses min..max.
  constexpr bool Hugs(int32_t min, int32_t max) const { return int_a <= min && int_b >= max; }
  /// The value equals int_b.
  constexpr bool Hugs(int32_t val) const { return val == int_b; }
  friend constexpr bool operator==(iVector2, iVector2) = default;
};

struct bVector2 {
  bool bool_a = false;
  bool bool_b = false;
  constexpr bVector2() = default;
  constexpr bVector2(bool a, bool b) : bool_a(a), bool_b(b) {}
};

namespace detail {
template <class T>
struct IsReference : std::false_type {};
template <class T>
struct IsReference<T*> : std::true_type {};
template <class T>
struct IsReference<engine::Handle<T>> : std::true_type {};

template <class T>
int32_t memberHash(const T& v) {
  if constexpr (std::is_pointer_v<T>) {
    return v ? static_cast<int32_t>(std::hash<const void*>{}(v)) : 0;
  } else if constexpr (IsReference<T>::value) {
    return v.id().isNone() ? 0 : static_cast<int32_t>(std::hash<uint64_t>{}(v.id().value()));
  } else {
    return static_cast<int32_t>(std::hash<T>{}(v));
  }
}

template <class T>
bool sameObject(const T& a, const T& b) {
  if constexpr (IsReference<T>::value) {
    return a == b;
  } else {
    return false;  // members of value types are never the same object
  }
}
}  // namespace detail

template <class T1, class T2>
class pair {
 public:
  T1 obj1{};
  T2 obj2{};

  pair() = default;
  pair(T1 a, T2 b) : obj1(std::move(a)), obj2(std::move(b)) {}

  int32_t GetHashCode() const {
    return static_cast<int32_t>(static_cast<uint32_t>(detail::memberHash(obj1)) +
                                static_cast<uint32_t>(detail::memberHash(obj2)));
  }
  /// True when both members are the same objects (references only; value members never match).
  static bool Equals(const pair& a, const pair& b) {
    return detail::sameObject(a.obj1, b.obj1) && detail::sameObject(a.obj2, b.obj2);
  }
};

}  // namespace hw

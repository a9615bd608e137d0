// sameBits: equality of two values bit for bit (0 and -0 differ, a NaN equals its own bits), for
// memos that keep an answer for exactly the inputs it was made from.
#pragma once

#include <cstring>
#include <type_traits>

namespace engine {

template <class V>
bool sameBits(const V& a, const V& b) {
  static_assert(std::is_trivially_copyable_v<V>, "compared through its bytes");
  return std::memcmp(&a, &b, sizeof(V)) == 0;
}

}  // namespace engine

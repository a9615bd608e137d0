// FastFunc: one entry of a callback group: a no-argument callback bound to its target, with its
// hash taken once when the entry is made.
#pragma once

#include <cstdint>

#include "engine/core/delegate.h"

namespace hw {

using Callback0 = engine::Delegate<void()>;

struct FastFunc {
  Callback0 _func;
  int32_t _hashCode = 0;

  FastFunc() = default;
  explicit FastFunc(Callback0 func) : _func(std::move(func)) { remember_HashCode(_func); }
  void remember_HashCode(const Callback0& myFunc) { _hashCode = static_cast<int32_t>(myFunc.hash()); }

  /// Equal when the bound functions and the targets are equal.
  friend bool operator==(const FastFunc& a, const FastFunc& b) {
    return a._hashCode == b._hashCode && a._func == b._func;
  }
};

struct FastFuncHash {
  size_t operator()(const FastFunc& f) const noexcept { return static_cast<uint32_t>(f._hashCode); }
};

}  // namespace hw

// ObjectMemoryList<T>: a std::vector whose storage comes from the object memory (engine/core/
// object.h) instead of the heap. The animation components keep their per-object lists (clip
// states, bound channels and targets) in it: an object made in the middle of play, whose clips are
// bound at its first play, takes blocks from the object memory's free lists (a list freed with an
// earlier object gives its block to the next one of about its size) or from the object memory's
// current chunk, so binding allocates nothing from the heap. Lists past the object memory's
// largest block go to the heap, as objects of that size do.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/object.h"

namespace engine::animation {

template <class T>
struct ObjectMemoryListAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks of the object memory are 16-byte aligned");
  using value_type = T;
  ObjectMemoryListAllocator() = default;
  template <class U>
  ObjectMemoryListAllocator(const ObjectMemoryListAllocator<U>&) {}  // NOLINT: rebinding, as allocators do
  T* allocate(std::size_t n) { return static_cast<T*>(Object::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Object::operator delete(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const ObjectMemoryListAllocator<U>&) const {
    return true;
  }
};

template <class T>
using ObjectMemoryList = std::vector<T, ObjectMemoryListAllocator<T>>;

}  // namespace engine::animation

// ObjectMemoryAllocator: a standard allocator whose blocks come from the object memory (Object's
// operator new and delete, engine/core/object.h), for storage that belongs with objects made and
// dropped over and over (a material copy with its shared pointer's count, the copy's name, a clip
// player's lists): a block given back serves the next request of about its size, so a steady state
// that makes and drops such things allocates nothing once the free lists hold what it needs.
//
// Stateless: any two compare equal, so containers using it move and swap storage freely. Under
// AddressSanitizer the blocks come from the heap, as the object memory's do.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <class T>
struct ObjectMemoryAllocator {
  using value_type = T;

  ObjectMemoryAllocator() = default;
  template <class U>
  ObjectMemoryAllocator(const ObjectMemoryAllocator<U>&) {}  // NOLINT: rebinding, as allocators do

  T* allocate(std::size_t n) {
    // (checked here, not in the class: a list of a type declared only may be a member)
    static_assert(alignof(T) <= 64, "the object memory's blocks are aligned to a cache line at most");
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      return static_cast<T*>(Object::operator new(n * sizeof(T), std::align_val_t{alignof(T)}));
    else
      return static_cast<T*>(Object::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
      Object::operator delete(p, n * sizeof(T), std::align_val_t{alignof(T)});
    else
      Object::operator delete(p, n * sizeof(T));
  }

  template <class U>
  bool operator==(const ObjectMemoryAllocator<U>&) const {
    return true;
  }
};

/// A list kept in the object memory: per-object lists (an animation component's clip states and bound
/// channels) of an object made in the middle of play take no heap.
template <class T>
using ObjectMemoryList = std::vector<T, ObjectMemoryAllocator<T>>;

/// Text kept in the object memory: reads, compares and converts to std::string_view as std::string
/// does (std::string(text) makes a std::string of it).
using ObjectMemoryString = std::basic_string<char, std::char_traits<char>, ObjectMemoryAllocator<char>>;

/// Compares with any text (a std::string too, which the standard's comparisons leave out).
inline bool operator==(const ObjectMemoryString& a, std::string_view b) { return std::string_view(a) == b; }

}  // namespace engine

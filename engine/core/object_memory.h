// The room left in the object memory (the chunks Object's operator new cuts its blocks from, see
// object.cpp): a program that must not ask the heap in play makes sure, at its load, that the
// chunks the first objects of new sizes need later have room to be cut from.
#pragma once

#include <cstddef>

namespace engine {

/// Bytes of new chunks this thread's object memory can still cut without asking the heap for a
/// region (0 when objects come from the heap, as under AddressSanitizer).
std::size_t objectMemoryRoom();

/// Makes sure this thread's object memory can cut `bytes` of new chunks without asking the heap:
/// when less is left, the next region is taken now (the rest of the current one stays unused, as
/// when a chunk does not fit). At most a region's room less its header; nothing when objects come
/// from the heap.
void keepObjectMemoryRoom(std::size_t bytes);

}  // namespace engine

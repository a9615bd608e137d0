// Memory for allocators that cut many small blocks from a few big regions and keep them for the
// program (the object memory, the physics engine's memory): a region whose whole 2 MiB pages are
// marked for transparent huge pages, so thousands of objects span a few TLB entries.
#pragma once

#include <cstddef>

namespace engine {

/// The size of a transparent huge page, and the alignment of a region.
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

/// `bytes` of heap memory (never null: throws like operator new) starting on a 2 MiB boundary, its
/// whole huge pages marked for transparent huge pages. Pages are still taken only when touched.
char* allocateHugePageRegion(std::size_t bytes);

/// Gives back a region from allocateHugePageRegion.
void freeHugePageRegion(char* region) noexcept;

}  // namespace engine

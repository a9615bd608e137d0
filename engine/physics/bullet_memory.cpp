// Where Bullet's memory comes from. A world's bodies, shapes, broadphase proxies and tree nodes
// are cut one after another from regions marked for transparent huge pages, in the order Bullet
// asks for them: what one collider's build allocates sits side by side (as the heap would put
// it), and a world of thousands of bodies spans a few TLB entries instead of thousands of pages
// (a step over them is bound by the pages and lines it touches). Freed blocks are kept by size
// for the next ones, so a steady world takes no new memory; regions are never given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/core/huge_page_region.h"
#include "engine/core/object.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/pair_cache.h"

namespace engine::physics {

namespace {

// Every block starts with a 16-byte header: its size class plus one, or 0 for a block from the
// heap (larger than kLargest, aligned beyond 16 bytes, or any block when object memory is off,
// as under AddressSanitizer, which then still checks Bullet's use of it), whose heap pointer follows.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 8192;  // header included
constexpr std::size_t kClasses = kLargest / kStep;
constexpr std::size_t kRegionBytes = std::size_t(8) << 20;

struct Header {
  std::size_t sizeClass;  // 0: from the heap; else class + 1
  void* heapBlock;
};
static_assert(sizeof(Header) == kHeader);

struct FreeBlock {
  FreeBlock* next;
};
struct RegionHeader {
  RegionHeader* previous;  // every region stays reachable for leak checkers
};

// Per thread, like the object memory (Bullet runs on the main thread; a block freed on another
// thread joins that thread's lists). Trivially constructed and destroyed.
struct Arena {
  char* next;
  char* end;
  RegionHeader* regions;
  FreeBlock* free[kClasses];
};
constinit thread_local Arena tArena = {};

char* alignUp(char* p, std::size_t align) {
  return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(p) + align - 1) & ~(std::uintptr_t(align) - 1));
}

void newRegion(Arena& a) {
  char* start = allocateHugePageRegion(kRegionBytes);
  char* end = start + kRegionBytes;
  auto* header = reinterpret_cast<RegionHeader*>(start);
  header->previous = a.regions;
  a.regions = header;
  a.next = alignUp(start + sizeof(RegionHeader), kStep);
  a.end = end;
}

void* fromHeap(std::size_t size, std::size_t align) {
  const std::size_t slack = align > kHeader ? align : kHeader;
  void* heap = std::malloc(size + kHeader + slack);
  if (!heap) return nullptr;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(heap) + kHeader;
  auto* user = reinterpret_cast<char*>((first + slack - 1) & ~(std::uintptr_t(slack) - 1));
  *reinterpret_cast<Header*>(user - kHeader) = {0, heap};
  return user;
}

void* allocate(std::size_t size, int alignment) {
  const std::size_t align = alignment > 0 ? std::size_t(alignment) : 1;
  const std::size_t bytes = (size + kHeader + kStep - 1) / kStep * kStep;
  if (!bulletRegionServes(size, alignment)) return fromHeap(size, align);
  const std::size_t c = bytes / kStep - 1;
  Arena& a = tArena;
  char* block;
  if (FreeBlock* f = a.free[c]) {
    a.free[c] = f->next;
    block = reinterpret_cast<char*>(f);
  } else {
    if (bytes > std::size_t(a.end - a.next)) newRegion(a);  // the old region's rest stays unused
    block = a.next;
    a.next += bytes;
  }
  *reinterpret_cast<Header*>(block) = {c + 1, nullptr};
  return block + kHeader;
}

void release(void* user) {
  if (!user) return;
  auto* block = static_cast<char*>(user) - kHeader;
  const Header header = *reinterpret_cast<const Header*>(block);
  if (!header.sizeClass) {
    std::free(header.heapBlock);
    return;
  }
  Arena& a = tArena;
  auto* f = reinterpret_cast<FreeBlock*>(block);
  f->next = a.free[header.sizeClass - 1];
  a.free[header.sizeClass - 1] = f;
}

}  // namespace

static_assert(bulletRegionBlockBytes(1) == kHeader + kStep && bulletRegionBlockBytes(kStep + 1) == kHeader + 2 * kStep);

bool bulletRegionServes(std::size_t size, int alignment) {
  const std::size_t align = alignment > 0 ? std::size_t(alignment) : 1;
  const std::size_t bytes = bulletRegionBlockBytes(size);
  return !(align > kStep || bytes > kLargest || !Object::pooled(0));
}

BulletMemory::BulletMemory() {
  // Once per process, before the first Bullet object (every one is made by a PhysicsWorld::Impl,
  // whose first member this is), and never undone: every block Bullet frees came from here.
  static const bool installed = [] {
    btAlignedAllocSetCustomAligned(&allocate, &release);
    return true;
  }();
  (void)installed;
}

}  // namespace engine::physics

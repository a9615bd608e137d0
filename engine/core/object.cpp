#include "engine/core/object.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/core/huge_page_region.h"
#include "engine/core/log.h"
#include "engine/core/object_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define HW_OBJECT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HW_OBJECT_POOL 0
#endif
#endif
#ifndef HW_OBJECT_POOL
#define HW_OBJECT_POOL 1
#endif

namespace engine {

void failAbsentHandleDereference(uint32_t tableId, ObjectId id) {
  log::error("dereferenced an absent handle (world table " + std::to_string(tableId) + ", object " +
             std::to_string(id.index) + " generation " + std::to_string(id.generation) + ")");
  std::abort();
}

namespace {

// Size classes: 16-byte steps up to 512 bytes, 64-byte steps up to 2 KiB, 256-byte steps up to
// 8 KiB (at most about an eighth of a block is slack above 512 bytes).
constexpr std::size_t kSmallStep = 16, kSmallTop = 512;
constexpr std::size_t kMediumStep = 64, kMediumTop = 2048;
constexpr std::size_t kLargeStep = 256;
constexpr std::size_t kSmallClasses = kSmallTop / kSmallStep;
constexpr std::size_t kMediumClasses = (kMediumTop - kSmallTop) / kMediumStep;
constexpr std::size_t kLargeClasses = (Object::kPooledObjectSize - kMediumTop) / kLargeStep;
constexpr std::size_t kClasses = kSmallClasses + kMediumClasses + kLargeClasses;

constexpr std::size_t classOf(std::size_t size) {
  if (size <= kSmallTop) return size == 0 ? 0 : (size - 1) / kSmallStep;
  if (size <= kMediumTop) return kSmallClasses + (size - kSmallTop - 1) / kMediumStep;
  return kSmallClasses + kMediumClasses + (size - kMediumTop - 1) / kLargeStep;
}

constexpr std::size_t blockSizeOf(std::size_t c) {
  if (c < kSmallClasses) return (c + 1) * kSmallStep;
  if (c < kSmallClasses + kMediumClasses) return kSmallTop + (c - kSmallClasses + 1) * kMediumStep;
  return kMediumTop + (c - kSmallClasses - kMediumClasses + 1) * kLargeStep;
}

static_assert(blockSizeOf(classOf(1)) == 16 && blockSizeOf(classOf(512)) == 512 && blockSizeOf(classOf(513)) == 576);
static_assert(blockSizeOf(classOf(2048)) == 2048 && blockSizeOf(classOf(2049)) == 2304);
static_assert(classOf(Object::kPooledObjectSize) == kClasses - 1 && blockSizeOf(kClasses - 1) == Object::kPooledObjectSize);

#if HW_OBJECT_POOL

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free;     // blocks given back
  char* carve;         // the rest of the newest chunk, not handed out yet
  char* carveEnd;
  std::size_t chunkBlocks;  // blocks in the newest chunk (doubles up to kMaxChunkBytes)
};

constexpr std::size_t kFirstChunkBlocks = 8;
constexpr std::size_t kMaxChunkBytes = std::size_t(64) << 10;

// Chunks are cut from regions of 8 MiB, each one heap allocation (so the heap's own counters see
// it), whose 2 MiB-aligned pages are marked for transparent huge pages: a world of thousands of
// objects then spans a few TLB entries instead of thousands, and the objects a frame walks stay
// within reach of the TLB. Pages of a region are touched only when a chunk there is first used,
// so a small program pays for what it uses (a huge page at most per 2 MiB touched). A region
// starts with a link to the previous one: every region stays reachable for leak checkers.
// Chunks start on cache lines, so blocks whose size is a multiple of 64 bytes do too.
constexpr std::size_t kRegionBytes = std::size_t(8) << 20;
constexpr std::size_t kChunkAlign = 64;

struct RegionHeader {
  RegionHeader* previous;
};

struct Region {
  char* next;  // where the next chunk starts
  char* end;
};

// Trivially constructed and destroyed, so objects may come and go at any point of the program's
// start and end. The memory of a thread's lists is not given back when the thread ends.
constinit thread_local SizeClass tClasses[kClasses] = {};
constinit thread_local Region tRegion = {};
constinit thread_local RegionHeader* tRegions = nullptr;

char* alignUp(char* p, std::size_t align) {
  return reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(p) + align - 1) & ~(std::uintptr_t(align) - 1));
}

void newRegion() {
  char* start = allocateHugePageRegion(kRegionBytes);
  char* end = start + kRegionBytes;
  auto* header = reinterpret_cast<RegionHeader*>(start);
  header->previous = tRegions;
  tRegions = header;
  tRegion.next = alignUp(start + sizeof(RegionHeader), kChunkAlign);
  tRegion.end = end;
}

char* newChunk(std::size_t bytes) {
  if (bytes > std::size_t(tRegion.end - tRegion.next)) newRegion();  // the old region's rest stays unused
  char* chunk = tRegion.next;
  tRegion.next = alignUp(chunk + bytes, kChunkAlign);
  if (tRegion.next > tRegion.end) tRegion.next = tRegion.end;
  return chunk;
}

static_assert(kMaxChunkBytes + 2 * kChunkAlign + sizeof(RegionHeader) <= kRegionBytes);

[[gnu::noinline]] void* carveFromNewChunk(SizeClass& c, std::size_t blockSize) {
  std::size_t blocks = c.chunkBlocks == 0 ? kFirstChunkBlocks : c.chunkBlocks * 2;
  if (blocks * blockSize > kMaxChunkBytes) blocks = std::max<std::size_t>(kMaxChunkBytes / blockSize, kFirstChunkBlocks);
  c.chunkBlocks = blocks;
  char* first = newChunk(blocks * blockSize);
  c.carve = first + blockSize;
  c.carveEnd = first + blocks * blockSize;
  return first;
}

#endif

}  // namespace

// Aligned to a huge page, so none of the region is left to small pages at its ends (a region of
// 8 MiB from the plain heap starts wherever the heap maps it and keeps three huge pages, not four).
char* allocateHugePageRegion(std::size_t bytes) {
  auto* start = static_cast<char*>(::operator new(bytes, std::align_val_t{kHugePageBytes}));
  const std::size_t whole = bytes & ~(kHugePageBytes - 1);
  if (whole) (void)madvise(start, whole, MADV_HUGEPAGE);
  return start;
}

void freeHugePageRegion(char* region) noexcept { ::operator delete(region, std::align_val_t{kHugePageBytes}); }

bool Object::pooled(std::size_t size) { return HW_OBJECT_POOL && size <= kPooledObjectSize; }

std::size_t objectMemoryRoom() {
#if HW_OBJECT_POOL
  return static_cast<std::size_t>(tRegion.end - tRegion.next);
#else
  return 0;
#endif
}

void keepObjectMemoryRoom(std::size_t bytes) {
#if HW_OBJECT_POOL
  const std::size_t most = kRegionBytes - kChunkAlign;  // a new region's room (its header takes a line)
  if (objectMemoryRoom() < std::min(bytes, most)) newRegion();
#else
  (void)bytes;
#endif
}

void* Object::operator new(std::size_t size) {
#if HW_OBJECT_POOL
  if (size <= kPooledObjectSize) {
    const std::size_t index = classOf(size);
    SizeClass& c = tClasses[index];
    if (FreeBlock* b = c.free) {
      c.free = b->next;
      return b;
    }
    const std::size_t blockSize = blockSizeOf(index);
    if (c.carve != c.carveEnd) {
      void* b = c.carve;
      c.carve += blockSize;
      return b;
    }
    return carveFromNewChunk(c, blockSize);
  }
#endif
  return ::operator new(size);
}

void Object::operator delete(void* block, std::size_t size) noexcept {
  (void)size;  // the size class, when the pool is on
  if (!block) return;
#if HW_OBJECT_POOL
  if (size <= kPooledObjectSize) {
    SizeClass& c = tClasses[classOf(size)];
    auto* b = static_cast<FreeBlock*>(block);
    b->next = c.free;
    c.free = b;
    return;
  }
#endif
  ::operator delete(block);
}

// Every block of a class whose size is a multiple of a line starts on a line: chunks do, and such a
// class's chunks hold only its own blocks.
#if HW_OBJECT_POOL
static_assert(kChunkAlign == 64 && blockSizeOf(classOf(64)) == 64 && blockSizeOf(classOf(576)) == 576 &&
              blockSizeOf(classOf(2304)) == 2304);
#endif

namespace {
/// The size of the free-list block of an object with this size and alignment, or 0 when the object
/// goes to the heap: the size rounded up to a line, for alignments up to a line.
std::size_t lineAlignedPoolSize(std::size_t size, std::align_val_t align) {
  const std::size_t lines = (size + 63) & ~std::size_t(63);
  return static_cast<std::size_t>(align) <= 64 && Object::pooled(lines) ? lines : 0;
}
}  // namespace

void* Object::operator new(std::size_t size, std::align_val_t align) {
  if (const std::size_t pooledSize = lineAlignedPoolSize(size, align)) return operator new(pooledSize);
  return ::operator new(size, align);
}

void Object::operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
  if (const std::size_t pooledSize = lineAlignedPoolSize(size, align)) {
    operator delete(block, pooledSize);
    return;
  }
  ::operator delete(block, align);
}

}  // namespace engine

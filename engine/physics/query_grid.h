// Internal to engine/physics: a uniform grid over x and z of every collider in the physics world,
// which sphere overlaps walk instead of Bullet's broadphase tree. A collider's record keeps, in
// one contiguous array, what a query needs to reject or accept it: its bounds, the filter flags of
// its broadphase proxy and its convex shape as Bullet models it (a core - a point, a segment or a
// box - and a margin: the shape is every point within the margin of the core). So a query reads
// only the records of the cells it covers, and its cost does not grow with the number of colliders
// elsewhere. Shapes without such a core (triangle meshes) are decided by Bullet, pair by pair.
//
// Records are placed when a collider is built, moved by its object (at the sync), moved by the
// simulation (after a step) or teleported; a record changes cells only when its bounds cross a
// cell edge. Cells are never dropped, so a steady world allocates nothing here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine::physics {

struct ColliderEntry;

enum class ShapeCore : uint8_t { Point, Segment, Box, Other };

// One cache line holds what rejecting a record reads (bounds, flags, stamp) and all a point core
// needs; the second holds what a segment adds, the entry and the cells it is listed in, so that
// placing a moved point or segment (and relisting it) reads and writes these two lines alone; a
// box's axes and half extents follow in the third.
struct alignas(64) GridRecord {
  glm::vec3 min{0}, max{0};  ///< world bounds
  int group = 0;             ///< the proxy's filter group (layer and flags, see proxyflags)
  uint64_t stamp = 0;        ///< the last probe that visited it (a record listed in several cells counts once)
  glm::vec3 center{0};
  float margin = 0;
  ShapeCore core = ShapeCore::Other;
  bool oversize = false;
  // (second line)
  alignas(64) glm::vec3 halfAxis{0};  ///< segment: the core runs from center - halfAxis to center + halfAxis
  glm::vec3 localHalfAxis{0};         ///< segment: halfAxis in the shape's own space
  ColliderEntry* entry = nullptr;
  // Cells listed in (inclusive); when `oversize`, the record sits in the oversize list instead.
  int32_t cx0 = 0, cz0 = 0, cx1 = -1, cz1 = -1;
  // (third line)
  alignas(64) glm::mat3 basis{1};  ///< box: the core's axes in world space
  glm::vec3 half{0};               ///< box: the core's half extents

  /// Whether a sphere of `radius` around `p` touches the shape (its distance to the core is at
  /// most radius + margin). Only for records with a core.
  bool touchesSphere(glm::vec3 p, float radius) const;
};
static_assert(sizeof(GridRecord) == 192 && offsetof(GridRecord, cz1) < 128 && offsetof(GridRecord, basis) == 128,
              "a record's lines as described above");

class QueryGrid {
 public:
  static constexpr float kCellSize = 4.0f;
  /// A record spanning more cells than this along x or z goes to the oversize list (terrain).
  static constexpr int32_t kMaxCellsPerAxis = 16;
  static constexpr uint32_t kNone = 0xffffffffu;

  /// Adds a record (bounds set) and returns its index; the entry's gridIndex is set.
  uint32_t insert(const GridRecord& record);
  /// Removes the record; the last record moves into its place (its entry's gridIndex follows).
  void remove(uint32_t index);
  /// Lists the record in the cells its (changed) bounds cover now.
  void relist(uint32_t index);
  GridRecord& record(uint32_t index) { return records_[index]; }
  size_t size() const { return records_.size(); }

  /// Calls f(GridRecord&) once for every record that may overlap the bounds (cells and oversize list).
  template <class F>
  void visit(glm::vec3 min, glm::vec3 max, F&& f) {
    const uint64_t stamp = ++stamp_;
    auto once = [&](uint32_t i) {
      GridRecord& r = records_[i];
      if (r.stamp == stamp) return;
      r.stamp = stamp;
      if (r.max.x < min.x || r.min.x > max.x || r.max.y < min.y || r.min.y > max.y || r.max.z < min.z ||
          r.min.z > max.z)
        return;
      f(r);
    };
    for (uint32_t i : oversize_) once(i);
    int32_t x0, z0, x1, z1;
    if (!cellRange(min, max, x0, z0, x1, z1) || int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > int64_t(records_.size())) {
      // Wider than there are records (or beyond the grid's range): look at each record once.
      for (uint32_t i = 0; i < records_.size(); ++i) once(i);
      return;
    }
    // Cells of one block share its hashed place: it is mixed once per block the walk enters.
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t z = z0; z <= z1;) {
        const uint32_t ux = uint32_t(x), uz = uint32_t(z);
        const size_t base = blockPlace(ux, uz);
        const int32_t blockEnd = std::min(z1, z + int32_t(kBlockSide - 1 - (uz & (kBlockSide - 1))));
        for (; z <= blockEnd; ++z)
          if (const Cell* cell = findCell(key(x, z), base | cellInBlock(ux, uint32_t(z)))) {
          const uint32_t inlineCount = cell->count < Cell::kInline ? cell->count : Cell::kInline;
          for (uint32_t k = 0; k < inlineCount; ++k) once(cell->items[k]);
          uint32_t left = cell->count - inlineCount;
          for (uint32_t b = cell->overflow; left > 0; b = overflow_[b].next) {
            const uint32_t n = left < Overflow::kItems ? left : Overflow::kItems;
            for (uint32_t k = 0; k < n; ++k) once(overflow_[b].items[k]);
            left -= n;
          }
          }
      }
  }

 private:
  static uint64_t key(int32_t x, int32_t z) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(z); }
  /// The cells covering the bounds; false when they lie outside the range a cell index can name.
  static bool cellRange(glm::vec3 min, glm::vec3 max, int32_t& x0, int32_t& z0, int32_t& x1, int32_t& z1);
  void unlist(uint32_t index);
  void list(uint32_t index);
  void renumber(uint32_t from, uint32_t to);

  static constexpr uint32_t kNoBlock = 0xffffffffu;
  // A cell of the open-addressing table: its first indices inline (one cache line for most cells),
  // the rest in a chain of overflow blocks (the cell's k-th index past the inline ones is item
  // k % kItems of the chain's k / kItems-th block). A slot once used keeps its key, so lookups
  // never meet a gap.
  struct alignas(64) Cell {
    static constexpr uint32_t kInline = 11;
    uint64_t key = 0;
    uint32_t count = 0;
    uint32_t overflow = kNoBlock;  // the first overflow block (kept once made, like the cell)
    uint32_t items[kInline] = {};
    bool used = false;
  };
  static_assert(sizeof(Cell) == 64);
  // Overflow blocks come from one list of the grid's, and a block a cell no longer needs goes
  // back to its free chain for the next: cells that fill and empty allocate nothing, and the
  // list is sized with the records (see insert), so a steady world grows it only for crowds
  // denser than it ever held.
  struct alignas(64) Overflow {
    static constexpr uint32_t kItems = 15;
    uint32_t items[kItems] = {};
    uint32_t next = kNoBlock;
  };
  static_assert(sizeof(Overflow) == 64);
  void add(Cell& cell, uint32_t index);
  void drop(Cell& cell, uint32_t index);
  void replace(Cell& cell, uint32_t from, uint32_t to);
  /// The slot of the cell's k-th index.
  uint32_t& slot(Cell& cell, uint32_t k);
  uint32_t takeBlock();
  const Cell* findCell(uint64_t k) const { return findCell(k, hash(k)); }
  /// The same, from the key's hash(k) already known.
  const Cell* findCell(uint64_t k, size_t hashed) const {
    if (cells_.empty()) return nullptr;
    const size_t mask = cells_.size() - 1;
    for (size_t i = hashed & mask;; i = (i + 1) & mask) {
      const Cell& c = cells_[i];
      if (!c.used) return nullptr;
      if (c.key == k) return &c;
    }
  }
  Cell& cellFor(uint64_t k);  ///< finds or makes the cell (the table grows at half full)
  // Cells come in blocks of 4 x 4: a block's place is hashed (splitmix64's finaliser, so every
  // key bit reaches the low bits) and its 16 cells sit side by side from there. A query's cells
  // and its neighbours' then share a few cache lines, where hashing each cell on its own put
  // every one in a line of its own (at 10,000 colliders the table outgrows the cache).
  static constexpr uint32_t kBlockShift = 2;  // 4 cells a side
  static constexpr uint32_t kBlockSide = 1u << kBlockShift;
  /// hash(key(x, z)) is blockPlace(x, z) | cellInBlock(x, z).
  static size_t blockPlace(uint32_t x, uint32_t z) {
    uint64_t b = (uint64_t(x >> kBlockShift) << 32) | (z >> kBlockShift);
    b = (b ^ (b >> 30)) * 0xBF58476D1CE4E5B9ull;
    b = (b ^ (b >> 27)) * 0x94D049BB133111EBull;
    b ^= b >> 31;
    return size_t(b << (2 * kBlockShift));
  }
  static size_t cellInBlock(uint32_t x, uint32_t z) {
    constexpr uint32_t within = kBlockSide - 1;
    return size_t(((x & within) << kBlockShift) | (z & within));
  }
  static size_t hash(uint64_t k) {
    const auto x = static_cast<uint32_t>(k >> 32), z = static_cast<uint32_t>(k);
    return blockPlace(x, z) | cellInBlock(x, z);
  }

  std::vector<GridRecord> records_;
  std::vector<Cell> cells_;  // power-of-two size
  size_t cellsUsed_ = 0;
  std::vector<uint32_t> oversize_;
  std::vector<Overflow> overflow_;
  uint32_t freeBlocks_ = kNoBlock;  // chain of blocks no cell uses
  uint64_t stamp_ = 0;
};

}  // namespace engine::physics

/*
 * Places collider records by index in the x/z cells their bounds cover, or in the oversize list,
 * and tests a sphere against one record's shape. Insertion, removal and relisting all go through
 * list and unlist, which share the cell range stored in the record: list writes it, unlist walks
 * it to find the old entries even after the bounds have changed. Cells hold record indices, so
 * moving a record within the array means rewriting its index wherever it is listed. Cells and
 * overflow blocks live in vectors that may reallocate, so references to them must not outlive a
 * call that can grow them.
 */
#include "engine/physics/query_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_bridge.h"

namespace engine::physics {

namespace {
float lengthSquared(glm::vec3 v) { return glm::dot(v, v); }
}  // namespace

bool GridRecord::touchesSphere(glm::vec3 p, float radius) const {
  const float reach = radius + margin;
  switch (core) {
    case ShapeCore::Point:
      return lengthSquared(p - center) <= reach * reach;
    case ShapeCore::Segment: {
      const float len2 = lengthSquared(halfAxis);
      // The projection is clamped to the segment's ends; a zero-length axis would divide 0 by 0,
      // so it counts as its center. With halfAxis (2,0,0) and p at (5,1,0) from the center, 10 / 4
      // = 2.5 clamps to 1.
      const float t = len2 > 0 ? std::clamp(glm::dot(p - center, halfAxis) / len2, -1.0f, 1.0f) : 0.0f;
      return lengthSquared(p - (center + halfAxis * t)) <= reach * reach;
    }
    case ShapeCore::Box: {
      // The transpose undoes the rotation because the axes are orthonormal. A point inside the box
      // clamps to itself, giving distance 0.
      const glm::vec3 local = glm::transpose(basis) * (p - center);
      return lengthSquared(local - glm::clamp(local, -half, half)) <= reach * reach;
    }
    case ShapeCore::Other:
      break;
  }
  return false;
}

bool QueryGrid::cellRange(glm::vec3 min, glm::vec3 max, int32_t& x0, int32_t& z0, int32_t& x1, int32_t& z1) {
  constexpr float kLimit = 1e9f;  // cell indices stay well inside int32
  const float inv = 1.0f / kCellSize;
  // Floor, not truncation, keeps cells equal in width across zero: x = -0.5 gives cell -1, x = 0.5
  // gives cell 0.
  const float fx0 = std::floor(min.x * inv), fz0 = std::floor(min.z * inv);
  const float fx1 = std::floor(max.x * inv), fz1 = std::floor(max.z * inv);
  if (!(std::abs(fx0) < kLimit && std::abs(fz0) < kLimit && std::abs(fx1) < kLimit && std::abs(fz1) < kLimit))
    return false;  // also catches NaN
  x0 = int32_t(fx0);
  z0 = int32_t(fz0);
  x1 = int32_t(fx1);
  z1 = int32_t(fz1);
  return x0 <= x1 && z0 <= z1;
}

uint32_t QueryGrid::insert(const GridRecord& record) {
  const auto index = static_cast<uint32_t>(records_.size());
  records_.push_back(record);
  // Overflow room grows with the records' room (one block per 8 records: cells past their
  // inline places are few), so it is taken while a world is built rather than in its frames.
  if (overflow_.capacity() < records_.capacity() / 8) overflow_.reserve(records_.capacity() / 8);
  GridRecord& r = records_.back();
  r.oversize = false;
  r.cx0 = r.cz0 = 0;
  r.cx1 = r.cz1 = -1;  // listed nowhere yet
  r.stamp = stamp_;
  r.entry->gridIndex = index;
  list(index);
  return index;
}

void QueryGrid::remove(uint32_t index) {
  unlist(index);
  records_[index].entry->gridIndex = kNone;
  const auto last = static_cast<uint32_t>(records_.size() - 1);
  if (index != last) {
    // Must follow unlist and precede the copy: renumber reads the last record's cells, and by then
    // no cell holds the freed index.
    renumber(last, index);
    records_[index] = records_[last];
    records_[index].entry->gridIndex = index;
  }
  records_.pop_back();
}

void QueryGrid::relist(uint32_t index) {
  GridRecord& r = records_[index];
  int32_t x0, z0, x1, z1;
  const bool inRange = cellRange(r.min, r.max, x0, z0, x1, z1);
  // Bounds from x = 0 to 63 cover cells 0 to 15 and stay in the grid; reaching 64 adds cell 16 and
  // makes the record oversize.
  const bool oversize = !inRange || x1 - x0 >= kMaxCellsPerAxis || z1 - z0 >= kMaxCellsPerAxis;
  // When cellRange fails the four indices may be unset; testing oversize first keeps them from
  // being read.
  if (oversize == r.oversize && (oversize || (x0 == r.cx0 && z0 == r.cz0 && x1 == r.cx1 && z1 == r.cz1))) return;
  unlist(index);
  list(index);
}

void QueryGrid::list(uint32_t index) {
  GridRecord& r = records_[index];
  int32_t x0, z0, x1, z1;
  const bool inRange = cellRange(r.min, r.max, x0, z0, x1, z1);
  if (!inRange || x1 - x0 >= kMaxCellsPerAxis || z1 - z0 >= kMaxCellsPerAxis) {
    r.oversize = true;
    oversize_.push_back(index);
    return;
  }
  r.oversize = false;
  r.cx0 = x0;
  r.cz0 = z0;
  r.cx1 = x1;
  r.cz1 = z1;
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t z = z0; z <= z1; ++z) add(cellFor(key(x, z)), index);
}

uint32_t QueryGrid::takeBlock() {
  if (freeBlocks_ != kNoBlock) {
    const uint32_t b = freeBlocks_;
    freeBlocks_ = overflow_[b].next;
    // Detached from the free chain, since the block becomes the end of a cell's chain.
    overflow_[b].next = kNoBlock;
    return b;
  }
  overflow_.emplace_back();
  return static_cast<uint32_t>(overflow_.size() - 1);
}

uint32_t& QueryGrid::slot(Cell& cell, uint32_t k) {
  if (k < Cell::kInline) return cell.items[k];
  k -= Cell::kInline;
  uint32_t b = cell.overflow;
  // For k = 30, 19 remain past the 11 inline places: one hop, then item 4 of the second block.
  for (; k >= Overflow::kItems; k -= Overflow::kItems) b = overflow_[b].next;
  return overflow_[b].items[k];
}

void QueryGrid::add(Cell& cell, uint32_t index) {
  const uint32_t k = cell.count;
  if (k >= Cell::kInline && (k - Cell::kInline) % Overflow::kItems == 0) {
    // The chain needs one more block: the first of a cell, or one after its last.
    const uint32_t b = takeBlock();
    if (k == Cell::kInline) {
      cell.overflow = b;
    } else {
      uint32_t last = cell.overflow;
      // At k = 26 the first block is full and n starts at 1, so the new block links directly to
      // it; k = 41 takes one hop first.
      for (uint32_t n = (k - Cell::kInline) / Overflow::kItems; n > 1; --n) last = overflow_[last].next;
      overflow_[last].next = b;
    }
  }
  slot(cell, k) = index;
  ++cell.count;
}

void QueryGrid::drop(Cell& cell, uint32_t index) {
  // The last index takes the dropped one's place.
  uint32_t k = 0;
  while (k < cell.count && slot(cell, k) != index) ++k;
  if (k == cell.count) return;
  const uint32_t lastK = cell.count - 1;
  slot(cell, k) = slot(cell, lastK);
  --cell.count;
  if (lastK >= Cell::kInline && (lastK - Cell::kInline) % Overflow::kItems == 0) {
    // The chain's last block is empty now: it goes back to the free chain.
    uint32_t* link = &cell.overflow;
    // Ends on the link that names the last block, whether in the cell or in the block before it,
    // so clearing it shortens the chain.
    for (uint32_t n = (lastK - Cell::kInline) / Overflow::kItems; n > 0; --n) link = &overflow_[*link].next;
    const uint32_t b = *link;
    *link = kNoBlock;
    overflow_[b].next = freeBlocks_;
    freeBlocks_ = b;
  }
}

void QueryGrid::replace(Cell& cell, uint32_t from, uint32_t to) {
  for (uint32_t k = 0; k < cell.count; ++k)
    if (uint32_t& i = slot(cell, k); i == from) i = to;
}

QueryGrid::Cell& QueryGrid::cellFor(uint64_t k) {
  // At most half the slots are ever used, so probing always meets an unused one. The call that
  // finds 32 of 64 used doubles the table first, even if its key exists.
  if ((cellsUsed_ + 1) * 2 > cells_.size()) {
    std::vector<Cell> old = std::move(cells_);
    cells_.clear();
    cells_.resize(old.empty() ? 64 : old.size() * 2);
    const size_t mask = cells_.size() - 1;
    for (Cell& c : old) {
      if (!c.used) continue;
      // Places depend on the mask, so each used cell is probed afresh; its overflow chain follows
      // by index.
      size_t i = hash(c.key) & mask;
      while (cells_[i].used) i = (i + 1) & mask;
      cells_[i] = std::move(c);
    }
  }
  const size_t mask = cells_.size() - 1;
  size_t i = hash(k) & mask;
  for (; cells_[i].used; i = (i + 1) & mask)
    if (cells_[i].key == k) return cells_[i];
  cells_[i].used = true;
  cells_[i].key = k;
  ++cellsUsed_;
  return cells_[i];
}

void QueryGrid::unlist(uint32_t index) {
  GridRecord& r = records_[index];
  if (r.oversize) {
    auto it = std::find(oversize_.begin(), oversize_.end(), index);
    if (it != oversize_.end()) {
      *it = oversize_.back();
      oversize_.pop_back();
    }
    r.oversize = false;
  } else {
    for (int32_t x = r.cx0; x <= r.cx1; ++x)
      for (int32_t z = r.cz0; z <= r.cz1; ++z)
        if (Cell* c = const_cast<Cell*>(findCell(key(x, z)))) drop(*c, index);
  }
  // An empty range makes a repeated unlist do nothing.
  r.cx0 = r.cz0 = 0;
  r.cx1 = r.cz1 = -1;
}

void QueryGrid::renumber(uint32_t from, uint32_t to) {
  const GridRecord& r = records_[from];
  if (r.oversize) {
    std::replace(oversize_.begin(), oversize_.end(), from, to);
    return;
  }
  for (int32_t x = r.cx0; x <= r.cx1; ++x)
    for (int32_t z = r.cz0; z <= r.cz1; ++z)
      if (Cell* c = const_cast<Cell*>(findCell(key(x, z)))) replace(*c, from, to);
}

}  // namespace engine::physics

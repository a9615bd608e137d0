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
      const float t = len2 > 0 ? std::clamp(glm::dot(p - center, halfAxis) / len2, -1.0f, 1.0f) : 0.0f;
      return lengthSquared(p - (center + halfAxis * t)) <= reach * reach;
    }
    case ShapeCore::Box: {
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
  const bool oversize = !inRange || x1 - x0 >= kMaxCellsPerAxis || z1 - z0 >= kMaxCellsPerAxis;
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
    for (int32_t z = z0; z <= z1; ++z) cellFor(key(x, z)).add(index);
}

void QueryGrid::Cell::add(uint32_t index) {
  if (count < kInline)
    items[count] = index;
  else
    more.push_back(index);
  ++count;
}

void QueryGrid::Cell::drop(uint32_t index) {
  // The last index takes the dropped one's place.
  uint32_t* slot = nullptr;
  const uint32_t inlineCount = count < kInline ? count : kInline;
  for (uint32_t k = 0; k < inlineCount && !slot; ++k)
    if (items[k] == index) slot = &items[k];
  for (size_t k = 0; k < more.size() && !slot; ++k)
    if (more[k] == index) slot = &more[k];
  if (!slot) return;
  uint32_t& last = count > kInline ? more.back() : items[count - 1];
  *slot = last;
  if (count > kInline) more.pop_back();
  --count;
}

void QueryGrid::Cell::replace(uint32_t from, uint32_t to) {
  const uint32_t inlineCount = count < kInline ? count : kInline;
  for (uint32_t k = 0; k < inlineCount; ++k)
    if (items[k] == from) items[k] = to;
  for (uint32_t& i : more)
    if (i == from) i = to;
}

QueryGrid::Cell& QueryGrid::cellFor(uint64_t k) {
  if ((cellsUsed_ + 1) * 2 > cells_.size()) {
    std::vector<Cell> old = std::move(cells_);
    cells_.clear();
    cells_.resize(old.empty() ? 64 : old.size() * 2);
    const size_t mask = cells_.size() - 1;
    for (Cell& c : old) {
      if (!c.used) continue;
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
        if (Cell* c = const_cast<Cell*>(findCell(key(x, z)))) c->drop(index);
  }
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
      if (Cell* c = const_cast<Cell*>(findCell(key(x, z)))) c->replace(from, to);
}

}  // namespace engine::physics

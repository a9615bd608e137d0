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
    for (int32_t z = z0; z <= z1; ++z) cells_[key(x, z)].push_back(index);
}

void QueryGrid::unlist(uint32_t index) {
  GridRecord& r = records_[index];
  auto drop = [index](std::vector<uint32_t>& list) {
    auto it = std::find(list.begin(), list.end(), index);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  };
  if (r.oversize) {
    drop(oversize_);
    r.oversize = false;
  } else {
    for (int32_t x = r.cx0; x <= r.cx1; ++x)
      for (int32_t z = r.cz0; z <= r.cz1; ++z)
        if (auto it = cells_.find(key(x, z)); it != cells_.end()) drop(it->second);
  }
  r.cx0 = r.cz0 = 0;
  r.cx1 = r.cz1 = -1;
}

void QueryGrid::renumber(uint32_t from, uint32_t to) {
  const GridRecord& r = records_[from];
  auto swap = [from, to](std::vector<uint32_t>& list) { std::replace(list.begin(), list.end(), from, to); };
  if (r.oversize) {
    swap(oversize_);
    return;
  }
  for (int32_t x = r.cx0; x <= r.cx1; ++x)
    for (int32_t z = r.cz0; z <= r.cz1; ++z)
      if (auto it = cells_.find(key(x, z)); it != cells_.end()) swap(it->second);
}

}  // namespace engine::physics

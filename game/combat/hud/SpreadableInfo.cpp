#include "game/combat/hud/SpreadableInfo.h"

#include <algorithm>
#include <cmath>

namespace hw {

// The separation -----------------------------------------------------------------------------------

namespace nameplate_spreading {

int passesFor(int count) {
  if (count <= 0) return 0;
  return std::min(11, static_cast<int>(std::ceil(1.7 * count)));
}

void getOffset(const SpreadableInfo& s, const SpreadableInfo& o, float& w, float& h) {
  const engine::ui::Rect& a = s._rect;
  const engine::ui::Rect& b = o._rect;
  w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  if (w < 0 || h < 0) {
    w = h = 0;
    return;
  }
  if (w >= h)
    w = 0;  // apart vertically by h
  else
    h = 0;  // apart horizontally by w
}

namespace {
/// The push between `s` and a later box `o` that overlaps it (not both fixed).
void pushApart(SpreadableInfo& s, SpreadableInfo& o) {
  float w = 0, h = 0;
  getOffset(s, o, w, h);
  const glm::vec2 cs = s._rect.center(), co = o._rect.center();
  const float dx = cs.x > co.x ? 1.0f : -1.0f;
  const float dy = cs.y > co.y ? 1.0f : -1.0f;
  s._accumOffset = glm::vec2(0);
  if (s._isFixed) {
    o._accumOffset += glm::vec2(-dx * w, -dy * h);
  } else if (o._isFixed) {
    s._accumOffset = glm::vec2(dx * w, dy * h);
  } else {
    s._accumOffset = glm::vec2(dx * w / 2, dy * h / 2);
    o._accumOffset += glm::vec2(-dx * w / 2, -dy * h / 2);
  }
}

bool pairs(const SpreadableInfo& s, const SpreadableInfo& o) {
  return s._rect.overlaps(o._rect) && !(s._isFixed && o._isFixed);
}

void movePass(std::span<SpreadableInfo* const> list) {
  for (SpreadableInfo* e : list) {
    e->_rect.x += e->_accumOffset.x;
    e->_rect.y += e->_accumOffset.y;
    e->_accumOffset = glm::vec2(0);
  }
}
}  // namespace

void ComputeOffset_atIter(std::span<SpreadableInfo* const> list, SpreadableInfo& s, int i) {
  for (size_t j = static_cast<size_t>(i) + 1; j < list.size(); ++j) {
    SpreadableInfo& o = *list[j];
    if (pairs(s, o)) pushApart(s, o);
  }
}

void spread(std::span<SpreadableInfo* const> list) {
  SpreadScratch scratch;
  spread(list, scratch);
}

namespace {
/// The grid cell along one axis of a coordinate, for cells of `size`: monotonic in `v`, clamped so
/// that far coordinates share the outermost cells (2^20 cells from the origin each way).
int32_t cellAlong(float v, float size) {
  constexpr float kLimit = 1 << 20;
  return static_cast<int32_t>(std::clamp(std::floor(v / size), -kLimit, kLimit));
}
/// Below the lowest corner coordinate a box overlapping one at `v` can have (`v` less the largest
/// size), with room for the rounding of the overlap test's sum.
float lowestCornerFor(float v, float largest) {
  return v - largest - (std::abs(v) + largest) * 0x1p-20f;
}
uint32_t bucketHash(glm::ivec2 cell, uint32_t mask) {
  return (static_cast<uint32_t>(cell.x) * 73856093u ^ static_cast<uint32_t>(cell.y) * 19349663u) & mask;
}
bool usable(const engine::ui::Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
         r.width >= 0 && r.height >= 0;
}
/// Buckets of the grid for `n` boxes: a power of two, at least twice the boxes.
uint32_t bucketCountFor(size_t n) {
  uint32_t buckets = 16;
  while (buckets < 2 * n) buckets *= 2;
  return buckets;
}
}  // namespace

void SpreadScratch::reserveFor(size_t boxes) {
  bucketStart.reserve(bucketCountFor(boxes) + 1);
  bucketBoxes.reserve(boxes);
  bucketOf.reserve(boxes);
  cellOf.reserve(boxes);
}

void spread(std::span<SpreadableInfo* const> list, SpreadScratch& scratch) {
  const int passes = passesFor(static_cast<int>(list.size()));
  const size_t n = list.size();
  // Boxes are only pushed at the end of a pass, so within a pass the pairs that overlap are fixed.
  // A box s meets its later overlapping boxes o in list order in the pairwise walk: each o gains
  // s's push (the outer walk goes up the list, so o gains its pushes in list order whatever order
  // s visits them in), and s keeps the push of the last of them. A box that overlaps s has its
  // bottom-left corner left of and below s's far edges and within the largest box's size of s's
  // corner, so the cells of corners are searched over that range.
  std::vector<uint32_t>& start = scratch.bucketStart;
  std::vector<uint32_t>& boxes = scratch.bucketBoxes;
  std::vector<uint32_t>& bucketOf = scratch.bucketOf;
  std::vector<glm::ivec2>& cellOf = scratch.cellOf;
  const uint32_t buckets = bucketCountFor(n);
  const uint32_t mask = buckets - 1;
  for (int p = 0; p < passes; ++p) {
    for (SpreadableInfo* e : list) e->_accumOffset = glm::vec2(0);
    bool finite = true;
    float widest = 0, tallest = 0;
    for (SpreadableInfo* e : list) {
      finite = finite && usable(e->_rect);
      widest = std::max(widest, e->_rect.width);
      tallest = std::max(tallest, e->_rect.height);
    }
    if (!finite) {
      // A pass can make a coordinate infinite (or finite again); look again before the next one.
      for (size_t i = 0; i < n; ++i)
        if (!list[i]->_isFixed) ComputeOffset_atIter(list, *list[i], static_cast<int>(i));
      movePass(list);
      continue;
    }
    // Cells of the largest box's size (any positive size finds every pair; this one keeps the
    // search to 3 x 3 cells).
    const float cw = widest > 0 ? widest : 1.0f, ch = tallest > 0 ? tallest : 1.0f;
    start.assign(buckets + 1, 0);
    bucketOf.resize(n);
    cellOf.resize(n);
    boxes.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const engine::ui::Rect& r = list[i]->_rect;
      cellOf[i] = {cellAlong(r.x, cw), cellAlong(r.y, ch)};
      bucketOf[i] = bucketHash(cellOf[i], mask);
      ++start[bucketOf[i] + 1];
    }
    for (uint32_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    for (size_t i = 0; i < n; ++i) boxes[start[bucketOf[i]]++] = static_cast<uint32_t>(i);
    for (uint32_t b = buckets; b > 0; --b) start[b] = start[b - 1];  // back to where each begins
    start[0] = 0;
    bool pushed = false;
    for (size_t i = 0; i < n; ++i) {
      SpreadableInfo& s = *list[i];
      if (s._isFixed) continue;
      // The overlap test's own sums bound the corners from above (corner < s's far edge).
      const int32_t x0 = cellAlong(lowestCornerFor(s._rect.x, widest), cw);
      const int32_t x1 = cellAlong(s._rect.x + s._rect.width, cw);
      const int32_t y0 = cellAlong(lowestCornerFor(s._rect.y, tallest), ch);
      const int32_t y1 = cellAlong(s._rect.y + s._rect.height, ch);
      uint32_t last = 0;
      bool any = false;
      for (int32_t cy = y0; cy <= y1; ++cy)
        for (int32_t cx = x0; cx <= x1; ++cx) {
          const glm::ivec2 cell{cx, cy};
          const uint32_t b = bucketHash(cell, mask);
          for (uint32_t k = start[b]; k < start[b + 1]; ++k) {
            const uint32_t j = boxes[k];
            if (j <= i || cellOf[j] != cell) continue;  // earlier, or another cell sharing the bucket
            SpreadableInfo& o = *list[j];
            if (!pairs(s, o)) continue;
            if (!any || j > last) {
              if (any) pushApart(s, *list[last]);
              last = j;
              any = true;
            } else {
              pushApart(s, o);
            }
          }
        }
      if (any) {
        pushApart(s, *list[last]);  // the last of s's later boxes sets its push
        pushed = true;
      }
    }
    movePass(list);
    if (!pushed) break;  // nothing overlaps: every later pass would push nothing
  }
}

glm::vec2 LerpOffsets(glm::vec2 target, glm::vec2 previous, float linear_speed, float dt) {
  const glm::vec2 d = target - previous;
  const float len = glm::length(d);
  const float step = linear_speed * dt;
  if (len <= step) return target;
  return previous + d / len * step;
}

}  // namespace nameplate_spreading

}  // namespace hw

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

namespace {
void overlapOf(const engine::ui::Rect& a, const engine::ui::Rect& b, float& w, float& h) {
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

/// The push between a box and a later box that overlaps it (not both fixed): the first's push is
/// set, the later one's gains its share.
void pushBetween(const engine::ui::Rect& s, bool sFixed, glm::vec2& sPush, const engine::ui::Rect& o, bool oFixed,
                 glm::vec2& oPush) {
  float w = 0, h = 0;
  overlapOf(s, o, w, h);
  const glm::vec2 cs = s.center(), co = o.center();
  const float dx = cs.x > co.x ? 1.0f : -1.0f;
  const float dy = cs.y > co.y ? 1.0f : -1.0f;
  sPush = glm::vec2(0);
  if (sFixed) {
    oPush += glm::vec2(-dx * w, -dy * h);
  } else if (oFixed) {
    sPush = glm::vec2(dx * w, dy * h);
  } else {
    sPush = glm::vec2(dx * w / 2, dy * h / 2);
    oPush += glm::vec2(-dx * w / 2, -dy * h / 2);
  }
}
}  // namespace

void getOffset(const SpreadableInfo& s, const SpreadableInfo& o, float& w, float& h) {
  overlapOf(s._rect, o._rect, w, h);
}

namespace {
/// The push between `s` and a later box `o` that overlaps it (not both fixed).
void pushApart(SpreadableInfo& s, SpreadableInfo& o) {
  pushBetween(s._rect, s._isFixed, s._accumOffset, o._rect, o._isFixed, o._accumOffset);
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
/// The grid cell along one axis of a coordinate, for `count` cells of `size` from `origin`:
/// monotonic in `v`, the first and last cells taking everything below and beyond them.
int32_t cellAlong(float v, float origin, float size, int32_t count) {
  const float c = (v - origin) / size;
  if (!(c >= 1.0f)) return 0;
  return c < static_cast<float>(count - 1) ? static_cast<int32_t>(c) : count - 1;
}
/// Below the lowest corner coordinate a box overlapping one at `v` can have (`v` less the largest
/// size), with room for the rounding of the overlap test's sum.
float lowestCornerFor(float v, float largest) { return v - largest - (std::abs(v) + largest) * 0x1p-20f; }
bool usable(const engine::ui::Rect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
         r.width >= 0 && r.height >= 0;
}
/// One pass of the pairwise walk over the list itself, as it stands.
void pairwisePass(std::span<SpreadableInfo* const> list) {
  for (SpreadableInfo* e : list) e->_accumOffset = glm::vec2(0);
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i]->_isFixed) ComputeOffset_atIter(list, *list[i], static_cast<int>(i));
  movePass(list);
}
}  // namespace

void SpreadScratch::reserveFor(size_t boxes) {
  rects.reserve(boxes);
  pushes.reserve(boxes);
  fixed.reserve(boxes);
  cellStart.reserve(static_cast<size_t>(kMaxCells) + 1);
  cellBoxes.reserve(boxes);
  cellOf.reserve(boxes);
  earlier.reserve(boxes);
}

void spread(std::span<SpreadableInfo* const> list, SpreadScratch& scratch) {
  const int passes = passesFor(static_cast<int>(list.size()));
  if (passes == 0) return;
  const size_t n = list.size();
  // The passes work on copies of the boxes side by side (what a pass reads of a box is its box
  // and whether it is fixed), written back at the end, or before a pass that takes the pairwise
  // walk over the list. Boxes are only pushed at the end of a pass, so within a pass the pairs
  // that overlap are fixed. A box s meets its later overlapping boxes o in list order in the
  // pairwise walk: each o gains s's push (the outer walk goes up the list, so o gains its pushes
  // in list order whatever order s visits them in), and s keeps the push of the last of them. A
  // box that overlaps s has its bottom-left corner left of and below s's far edges and within the
  // largest box's size of s's corner, so the cells of corners are searched over that range.
  std::vector<engine::ui::Rect>& rects = scratch.rects;
  std::vector<glm::vec2>& pushes = scratch.pushes;
  std::vector<uint8_t>& fixed = scratch.fixed;
  std::vector<uint32_t>& start = scratch.cellStart;
  std::vector<uint32_t>& boxes = scratch.cellBoxes;
  std::vector<uint32_t>& cellOf = scratch.cellOf;
  auto load = [&] {
    rects.resize(n);
    fixed.resize(n);
    for (size_t i = 0; i < n; ++i) {
      rects[i] = list[i]->_rect;
      fixed[i] = list[i]->_isFixed ? 1 : 0;
    }
  };
  auto store = [&] {
    for (size_t i = 0; i < n; ++i) {
      list[i]->_rect = rects[i];
      list[i]->_accumOffset = glm::vec2(0);
    }
  };
  load();
  pushes.resize(n);
  cellOf.resize(n);
  boxes.resize(n);
  for (int p = 0; p < passes; ++p) {
    bool finite = true;
    float widest = 0, tallest = 0;
    float lowX = 0, lowY = 0, highX = 0, highY = 0;
    for (size_t i = 0; i < n; ++i) {
      const engine::ui::Rect& r = rects[i];
      finite = finite && usable(r);
      widest = std::max(widest, r.width);
      tallest = std::max(tallest, r.height);
      lowX = i == 0 ? r.x : std::min(lowX, r.x);
      lowY = i == 0 ? r.y : std::min(lowY, r.y);
      highX = i == 0 ? r.x : std::max(highX, r.x);
      highY = i == 0 ? r.y : std::max(highY, r.y);
    }
    if (!finite) {
      // A pass can make a coordinate infinite (or finite again); look again before the next one.
      store();
      pairwisePass(list);
      load();
      continue;
    }
    // Cells of the largest box's size (any positive size finds every pair; this one keeps the
    // search to 3 x 3 cells) laid over the corners, row by row, each cell's boxes in list order.
    const float cw = widest > 0 ? widest : 1.0f, ch = tallest > 0 ? tallest : 1.0f;
    // Each axis gets up to kMaxCellsAlong cells; one that needs fewer leaves the rest of the
    // grid's room to the other (a wide band of boxes, say), so clamped outer cells stay rare.
    const int32_t needX = cellAlong(highX, lowX, cw, kMaxCells) + 1;
    const int32_t needY = cellAlong(highY, lowY, ch, kMaxCells) + 1;
    int32_t gx = std::min(needX, kMaxCellsAlong), gy = std::min(needY, kMaxCellsAlong);
    if (needX > gx)
      gx = std::min(needX, kMaxCells / gy);
    else if (needY > gy)
      gy = std::min(needY, kMaxCells / gx);
    const size_t cells = static_cast<size_t>(gx) * static_cast<size_t>(gy);
    start.assign(cells + 1, 0);
    for (size_t i = 0; i < n; ++i) {
      const engine::ui::Rect& r = rects[i];
      pushes[i] = glm::vec2(0);
      cellOf[i] = static_cast<uint32_t>(cellAlong(r.y, lowY, ch, gy) * gx + cellAlong(r.x, lowX, cw, gx));
      ++start[cellOf[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
    for (size_t i = 0; i < n; ++i) boxes[start[cellOf[i]]++] = static_cast<uint32_t>(i);
    for (size_t c = cells; c > 0; --c) start[c] = start[c - 1];  // back to where each begins
    start[0] = 0;
    // Each box's push is gathered from its own neighbours, so no box writes another's: a box
    // with a later overlapping box takes its push from the last of them (the walk sets it there);
    // one without keeps what its earlier overlapping boxes gave it, summed in their list order
    // (fixed ones give nothing); a fixed box is not pushed. So a box reads its cells only down to
    // its last later overlapping box, and only a box without one reads its earlier neighbours.
    std::vector<uint32_t>& earlier = scratch.earlier;
    glm::vec2 unused(0);
    bool pushed = false;
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i]) continue;
      const engine::ui::Rect s = rects[i];
      // The overlap test's own sums bound the corners from above (corner < s's far edge).
      const int32_t x0 = cellAlong(lowestCornerFor(s.x, widest), lowX, cw, gx);
      const int32_t x1 = cellAlong(s.x + s.width, lowX, cw, gx);
      const int32_t y0 = cellAlong(lowestCornerFor(s.y, tallest), lowY, ch, gy);
      const int32_t y1 = cellAlong(s.y + s.height, lowY, ch, gy);
      // Calls visit(first, end) with the range of `boxes` of each cell s searches.
      auto eachCell = [&](auto&& visit) {
        for (int32_t cy = y0; cy <= y1; ++cy) {
          const size_t row = static_cast<size_t>(cy) * static_cast<size_t>(gx);
          for (int32_t cx = x0; cx <= x1; ++cx) {
            const size_t c = row + static_cast<size_t>(cx);
            visit(start[c], start[c + 1]);
          }
        }
      };
      // Each cell is read from its end down to the first later box that overlaps s, or to the
      // latest one found so far.
      uint32_t last = 0;
      bool any = false;
      eachCell([&](uint32_t first, uint32_t end) {
        const uint32_t floor = any ? last : static_cast<uint32_t>(i);
        for (uint32_t k = end; k > first; --k) {
          const uint32_t j = boxes[k - 1];
          if (j <= floor) return;
          if (s.overlaps(rects[j])) {
            last = j;
            any = true;
            return;
          }
        }
      });
      if (any) {
        pushBetween(s, false, pushes[i], rects[last], fixed[last] != 0, unused);
        pushed = true;
        continue;
      }
      // Without one, the earlier boxes: each cell is read from its start up to s's place in the
      // list, and the cells' runs are merged by the sort.
      earlier.clear();
      eachCell([&](uint32_t first, uint32_t end) {
        for (uint32_t k = first; k < end; ++k) {
          const uint32_t j = boxes[k];
          if (j >= i) return;
          if (!fixed[j] && s.overlaps(rects[j])) earlier.push_back(j);
        }
      });
      std::sort(earlier.begin(), earlier.end());
      for (const uint32_t h : earlier) pushBetween(rects[h], false, unused, s, false, pushes[i]);
    }
    for (size_t i = 0; i < n; ++i) {
      rects[i].x += pushes[i].x;
      rects[i].y += pushes[i].y;
    }
    if (!pushed) break;  // nothing overlaps: every later pass would push nothing
  }
  store();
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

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

void spread(std::span<SpreadableInfo* const> list, SpreadScratch& scratch) {
  const int passes = passesFor(static_cast<int>(list.size()));
  const size_t n = list.size();
  // Boxes are only pushed at the end of a pass, so within a pass the pairs that overlap are fixed:
  // each box meets its later boxes in list order, as the pairwise walk (ComputeOffset_atIter)
  // meets them, but only those found overlapping in x through a list sorted by left edge. Boxes
  // with a coordinate that is not finite (nothing to sort by) take the pairwise walk.
  bool finite = true;
  float widest = 0;
  for (SpreadableInfo* e : list) {
    finite = finite && std::isfinite(e->_rect.x) && std::isfinite(e->_rect.y) && std::isfinite(e->_rect.width) &&
             std::isfinite(e->_rect.height);
    widest = std::max(widest, e->_rect.width);
  }
  std::vector<uint32_t>& byX = scratch.byLeftEdge;
  std::vector<uint32_t>& later = scratch.later;
  for (int p = 0; p < passes; ++p) {
    for (SpreadableInfo* e : list) e->_accumOffset = glm::vec2(0);
    if (!finite) {
      for (size_t i = 0; i < n; ++i)
        if (!list[i]->_isFixed) ComputeOffset_atIter(list, *list[i], static_cast<int>(i));
      movePass(list);
      // A pass can make a coordinate infinite (or finite again); look again before the next one.
      continue;
    }
    byX.resize(n);
    for (size_t i = 0; i < n; ++i) byX[i] = static_cast<uint32_t>(i);
    std::sort(byX.begin(), byX.end(), [list](uint32_t a, uint32_t b) {
      const float xa = list[a]->_rect.x, xb = list[b]->_rect.x;
      return xa < xb || (xa == xb && a < b);
    });
    for (size_t i = 0; i < n; ++i) {
      SpreadableInfo& s = *list[i];
      if (s._isFixed) continue;
      // A box that overlaps s starts left of s's right edge and after s's left edge less the
      // widest box.
      const float from = s._rect.x - widest, to = s._rect.x + s._rect.width;
      auto first =
          std::lower_bound(byX.begin(), byX.end(), from, [list](uint32_t k, float x) { return list[k]->_rect.x < x; });
      later.clear();
      for (auto it = first; it != byX.end() && list[*it]->_rect.x <= to; ++it)
        if (*it > i && pairs(s, *list[*it])) later.push_back(*it);
      std::sort(later.begin(), later.end());
      for (uint32_t j : later) pushApart(s, *list[j]);
    }
    movePass(list);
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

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

void ComputeOffset_atIter(std::span<SpreadableInfo* const> list, SpreadableInfo& s, int i) {
  for (size_t j = static_cast<size_t>(i) + 1; j < list.size(); ++j) {
    SpreadableInfo& o = *list[j];
    if (!s._rect.overlaps(o._rect) || (s._isFixed && o._isFixed)) continue;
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
}

void spread(std::span<SpreadableInfo* const> list) {
  const int passes = passesFor(static_cast<int>(list.size()));
  for (int p = 0; p < passes; ++p) {
    for (SpreadableInfo* e : list) e->_accumOffset = glm::vec2(0);
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i]->_isFixed) ComputeOffset_atIter(list, *list[i], static_cast<int>(i));
    for (SpreadableInfo* e : list) {
      e->_rect.x += e->_accumOffset.x;
      e->_rect.y += e->_accumOffset.y;
      e->_accumOffset = glm::vec2(0);
    }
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

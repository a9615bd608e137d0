/*
 * Reads and edits a curve by binary search over points sorted by x. A read finds the first point
 * not below x, pairs it with the one before and blends their y; insertion and removal choose their
 * place with the same search. The search works only while the points stay sorted, so each edit
 * keeps the order itself, and it moves the revision on so that readers drop values they kept.
 */
#include "game/combat/VertexGraph.h"

#include <algorithm>

namespace hw {

// Of several points with equal x the lowest index is returned. With x values 0, 5, 5, 10,
// searching 5 finds index 1, 7 gives index 3 with found false, and 12 gives 4, the count, which is
// no readable point.
VertexGraph::SearchResult VertexGraph::search(float x) const {
  // Binary search with the x comparer: the first point whose x is not below the key.
  const glm::vec2 key(x, 0.0f);
  size_t lo = 0, hi = _coords.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (_coords_x_comparer.Compare(_coords[mid], key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  bool found = lo < _coords.size() && _coords_x_comparer.Compare(_coords[lo], key) == 0;
  return {found, lo};
}

float VertexGraph::fraction(float x, const glm::vec2& prev, const glm::vec2& next) {
  // Equal x would divide by zero; 0 makes the blend yield prev's y.
  if (prev.x == next.x) return 0.0f;
  return std::clamp((x - prev.x) / (next.x - prev.x), 0.0f, 1.0f);
}

void VertexGraph::GetTwoCoords_nearestTo_x(float x, glm::vec2& prev, glm::vec2& next) const {
  SearchResult r = search(x);
  const size_t n = _coords.size();
  if (r.found) {
    prev = _coords[r.index == 0 ? 0 : r.index - 1];
    next = _coords[r.index];
  } else if (r.index >= n) {
    prev = next = _coords[n - 1];
  } else if (r.index == 0) {
    prev = next = _coords[0];
  } else {
    prev = _coords[r.index - 1];
    next = _coords[r.index];
  }
}

// Must choose the same pair as GetTwoCoords_nearestTo_x, so change both together. With points (0,
// 10) and (10, 20), x = 2.5 gives t = 0.25 and 10 * 0.75 + 0.25 * 20 = 12.5.
float VertexGraph::getValueFor(float x) const {
  // The search and the choice of GetTwoCoords_nearestTo_x, in one pass (this runs on every hit).
  const size_t n = _coords.size();
  if (n == 0) return 0.0f;
  const glm::vec2* c = _coords.data();
  size_t lo = 0, hi = n;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (c[mid].x < x)
      lo = mid + 1;
    else
      hi = mid;
  }
  const bool found = lo < n && !(c[lo].x > x) && !(c[lo].x < x);
  glm::vec2 prev, next;
  if (found) {
    prev = c[lo == 0 ? 0 : lo - 1];
    next = c[lo];
  } else if (lo >= n) {
    prev = next = c[n - 1];
  } else if (lo == 0) {
    prev = next = c[0];
  } else {
    prev = c[lo - 1];
    next = c[lo];
  }
  const float t = fraction(x, prev, next);
  return prev.y * (1.0f - t) + t * next.y;
}

glm::vec2 VertexGraph::get_Nth_entry(int ix, bool forceIx_belowCount) const {
  // Tested before the cast, since -1 as a size_t would be huge and could return the last point.
  if (ix < 0) return glm::vec2(0.0f);
  if (static_cast<size_t>(ix) < _coords.size()) return _coords[static_cast<size_t>(ix)];
  if (forceIx_belowCount && !_coords.empty()) return _coords.back();
  return glm::vec2(0.0f);
}

VertexGraph& VertexGraph::operator=(const VertexGraph& other) {
  const unsigned next = std::max(_revision, other._revision) + 1;
  _coords = other._coords;
  _revision = next;
  return *this;
}

VertexGraph& VertexGraph::operator=(VertexGraph&& other) noexcept {
  const unsigned next = std::max(_revision, other._revision) + 1;
  _coords = std::move(other._coords);
  _revision = next;
  // The source lost its points, so values read from it earlier no longer hold.
  ++other._revision;
  return *this;
}

void VertexGraph::Clamp_x_Args(float min_x, float max_x) {
  ++_revision;
  // Clamping cannot swap two points, so the order survives, though some may now share an x. The
  // inner max keeps the bounds ordered, as std::clamp requires.
  for (glm::vec2& c : _coords) c.x = std::clamp(c.x, min_x, std::max(min_x, max_x));
}

void VertexGraph::ClampValues(float minGraphValue, float maxGraphValue) {
  ++_revision;
  for (glm::vec2& c : _coords) c.y = std::clamp(c.y, minGraphValue, std::max(minGraphValue, maxGraphValue));
}

void VertexGraph::Insert(glm::vec2 coordinate) {
  ++_revision;
  SearchResult r = search(coordinate.x);
  _coords.insert(_coords.begin() + static_cast<std::ptrdiff_t>(r.index), coordinate);
}

void VertexGraph::RemoveClosest_toX(float x_coord) {
  const size_t n = _coords.size();
  if (n == 0) return;
  ++_revision;
  if (n == 1) {
    _coords.clear();
    return;
  }
  SearchResult r = search(x_coord);
  size_t victim;
  if (r.found && r.index == 0) {
    victim = 0;
  } else if (!r.found && r.index >= n) {
    victim = n - 1;
  } else if (!r.found && r.index == 0) {
    victim = 0;
  } else {
    // Between points index-1 and index (or on point index): halfway and below removes the lower one.
    float t = fraction(x_coord, _coords[r.index - 1], _coords[r.index]);
    // Between x 0 and 10, a request for 5 gives t = 0.5 and removes the first point, 6 removes the
    // second; an exact hit gives t = 1 and removes the point hit.
    victim = t <= 0.5f ? r.index - 1 : r.index;
  }
  _coords.erase(_coords.begin() + static_cast<std::ptrdiff_t>(victim));
}

void VertexGraph::UpdateCoord_onIndex(glm::vec2 coordVal, int ix) {
  if (ix < 0 || static_cast<size_t>(ix) >= _coords.size()) return;
  ++_revision;
  // Erased before re-inserting, so the search in Insert sees only sorted points; the new point may
  // land on another index.
  _coords.erase(_coords.begin() + ix);
  Insert(coordVal);
}

}  // namespace hw

#include "engine/navigation/nav_search.h"

#include <algorithm>
#include <cmath>

namespace engine::navigation {

namespace {

// The operations in this order give the library's distances bit for bit.
inline float distance(const float* a, const float* b) {
  const float dx = b[0] - a[0];
  const float dy = b[1] - a[1];
  const float dz = b[2] - a[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

constexpr float kHeuristicScale = 0.999f;

}  // namespace

void NavSearch::reset(uint32_t nodeCount) {
  first_.assign(1, 0);
  first_.reserve(size_t(nodeCount) + 1);
  edges_.clear();
  portals_.clear();
  flags_.assign(nodeCount, 0);
  area_.assign(nodeCount, 0);
  areaCost_.fill(1.0f);
  prepare(own_);
}

void NavSearch::prepare(Scratch& scratch) const {
  scratch.nodes.assign(flags_.size(), Node{});
  scratch.heap.assign(flags_.size() + 1, Entry{});
  scratch.heapSize = 0;
  scratch.stamp = 0;
}

void NavSearch::beginNode(uint32_t node, uint16_t flags, uint8_t area) {
  // Nodes come in order: close the ones before (with no edges when skipped).
  while (first_.size() <= node) first_.push_back(uint32_t(edges_.size()));
  flags_[node] = flags;
  area_[node] = area < areaCost_.size() ? area : uint8_t(0);
}

void NavSearch::addEdge(uint32_t to, const Portal& portal) {
  const float* l = portal.left;
  const float* r = portal.right;
  edges_.push_back({to, {(l[0] + r[0]) * 0.5f, (l[1] + r[1]) * 0.5f, (l[2] + r[2]) * 0.5f}});
  portals_.push_back(portal);
}

void NavSearch::finish() {
  while (first_.size() <= flags_.size()) first_.push_back(uint32_t(edges_.size()));
}

void NavSearch::setNode(uint32_t node, uint16_t flags, uint8_t area) {
  if (node >= flags_.size()) return;
  flags_[node] = flags;
  area_[node] = area < areaCost_.size() ? area : uint8_t(0);
}

// The heap: a node's total orders it, a parent moves down while it is greater than the node
// rising, and a pop takes the last entry down from the root along the smaller children to a
// leaf and lets it rise from there (the library's own order, ties included). Each entry keeps
// its node's total beside it (set again whenever the total changes, right before the node
// rises), so the comparisons read the heap alone.
void NavSearch::bubbleUp(Scratch& s, uint32_t i, Entry e) {
  Entry* const heap = s.heap.data();
  Node* const nodes = s.nodes.data();
  while (i > 0) {
    const uint32_t parent = (i - 1) / 2;
    if (!(heap[parent].total > e.total)) break;
    heap[i] = heap[parent];
    nodes[heap[i].node].heapAt = i;
    i = parent;
  }
  heap[i] = e;
  nodes[e.node].heapAt = i;
}

void NavSearch::trickleDown(Scratch& s, uint32_t i, Entry e) {
  Entry* const heap = s.heap.data();
  Node* const nodes = s.nodes.data();
  const uint32_t size = s.heapSize;
  uint32_t child = i * 2 + 1;
  while (child < size) {
    if (child + 1 < size && heap[child].total > heap[child + 1].total) ++child;
    heap[i] = heap[child];
    nodes[heap[i].node].heapAt = i;
    i = child;
    child = i * 2 + 1;
  }
  bubbleUp(s, i, e);
}

void NavSearch::push(Scratch& s, uint32_t n) {
  ++s.heapSize;
  bubbleUp(s, s.heapSize - 1, {s.nodes[n].total, n});
}

uint32_t NavSearch::pop(Scratch& s) {
  const uint32_t top = s.heap[0].node;
  --s.heapSize;
  trickleDown(s, 0, s.heap[s.heapSize]);
  return top;
}

NavSearch::Result NavSearch::search(Scratch& scratch, uint32_t start, uint32_t goal, const float startPos[3],
                                    const float goalPos[3], uint16_t includeFlags, std::span<uint32_t> out) const {
  Result result;
  if (out.empty()) return result;
  if (start == goal) {
    out[0] = start;
    result.count = 1;
    result.reached = true;
    return result;
  }
  // A new stamp marks every node unreached; when the stamps run out the marks start again.
  if (++scratch.stamp >= (1u << 30)) {
    for (Node& n : scratch.nodes) n.mark = 0;
    scratch.stamp = 1;
  }
  const uint32_t stamp = scratch.stamp << 2;
  scratch.heapSize = 0;
  Node* const nodes = scratch.nodes.data();

  Node& s = nodes[start];
  s.pos[0] = startPos[0];
  s.pos[1] = startPos[1];
  s.pos[2] = startPos[2];
  s.parent = kNone;
  s.cost = 0;
  s.total = distance(startPos, goalPos) * kHeuristicScale;
  s.mark = stamp | kOpen;
  push(scratch, start);

  uint32_t lastBest = start;
  float lastBestCost = s.total;

  while (scratch.heapSize > 0) {
    const uint32_t best = pop(scratch);
    Node& b = nodes[best];
    b.mark = (b.mark & ~kOpen) | kClosed;
    if (best == goal) {
      lastBest = best;
      break;
    }
    const uint32_t parent = b.parent;
    const float bestCostFactor = areaCost_[area_[best]];
    const Edge* e = edges_.data() + first_[best];
    const Edge* const end = edges_.data() + first_[best + 1];
    for (; e != end; ++e) {
      const uint32_t nb = e->to;
      if (nb == parent || (flags_[nb] & includeFlags) == 0) continue;
      Node& m = nodes[nb];
      if ((m.mark & ~3u) != stamp) {
        // First reached in this search: the position is the edge's midpoint from here.
        m.pos[0] = e->mid[0];
        m.pos[1] = e->mid[1];
        m.pos[2] = e->mid[2];
        m.mark = stamp;
      }
      float cost, heuristic;
      if (nb == goal) {
        const float curCost = distance(b.pos, m.pos) * bestCostFactor;
        const float endCost = distance(m.pos, goalPos) * areaCost_[area_[nb]];
        cost = b.cost + curCost + endCost;
        heuristic = 0;
      } else {
        const float curCost = distance(b.pos, m.pos) * bestCostFactor;
        cost = b.cost + curCost;
        heuristic = distance(m.pos, goalPos) * kHeuristicScale;
      }
      const float total = cost + heuristic;
      if ((m.mark & kOpen) && total >= m.total) continue;
      if ((m.mark & kClosed) && total >= m.total) continue;
      m.parent = best;
      m.mark &= ~kClosed;
      m.cost = cost;
      m.total = total;
      if (m.mark & kOpen) {
        bubbleUp(scratch, m.heapAt, {total, nb});
      } else {
        m.mark |= kOpen;
        push(scratch, nb);
      }
      if (heuristic < lastBestCost) {
        lastBestCost = heuristic;
        lastBest = nb;
      }
    }
  }

  // The corridor back from the last node; one longer than the room keeps its start end.
  size_t length = 0;
  for (uint32_t n = lastBest; n != kNone; n = nodes[n].parent) ++length;
  uint32_t n = lastBest;
  for (size_t skip = length; skip > out.size(); --skip) n = nodes[n].parent;
  const size_t written = std::min(length, out.size());
  for (size_t i = written; i-- > 0;) {
    out[i] = n;
    n = nodes[n].parent;
  }
  result.count = int(written);
  result.reached = lastBest == goal;
  return result;
}

}  // namespace engine::navigation

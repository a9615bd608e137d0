// NavSearch: the A* path search of one graph over a compact copy of its adjacency (internal to
// engine/navigation; NavGraph owns one).
//
// - The copy holds, per node, its neighbours in the mesh's link order with the midpoint of the
//   edge shared with each (the point a search gives a node when it first reaches it from there),
//   and per node its flag bits and tag. Nodes are polygon indices 0..n-1.
// - The search answers what the mesh library's own A* answers for a graph of one tile without
//   off-mesh links, bit for bit: the same node positions (fixed at first visit), costs (edge
//   distances times the area cost of the node left; the goal's last leg to the goal point),
//   heuristic (distance to the goal point times 0.999), the same binary heap with the same
//   ties, the same nearest-to-goal node for a partial result and the same cut of a corridor
//   longer than the room given. The node pool never runs out here: the owner only uses the copy
//   when the graph has no more nodes than the library's pool (see NavGraph).
// - Allocates nothing per search (the lists are sized when the copy is made). A search reads the
//   copy and writes only the scratch it is given: searches with scratches of their own may run at
//   once on several threads while nothing changes the copy.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace engine::navigation {

class NavSearch {
 public:
  struct Edge {
    uint32_t to;    ///< the neighbour's node index
    float mid[3];   ///< midpoint of the shared edge, as seen from the node the edge belongs to
  };

  /// The shared edge of two nodes as the node left sees it: its corners in that node's order.
  struct Portal {
    float left[3];
    float right[3];
  };

  /// Starts a copy of `nodeCount` nodes; then each node's edges in order (addEdge after
  /// beginNode(i), nodes in order 0..n-1), then finish(). `portal` is the edge shared with `to`
  /// (its midpoint is the edge's `mid`).
  void reset(uint32_t nodeCount);
  void beginNode(uint32_t node, uint16_t flags, uint8_t area);
  void addEdge(uint32_t to, const Portal& portal);
  void finish();
  /// The cost factor of each area (tag); 1 unless set.
  void setAreaCost(uint8_t area, float cost) { areaCost_[area] = cost; }
  /// Keeps a node's flag bits and area in step with the mesh (a retag).
  void setNode(uint32_t node, uint16_t flags, uint8_t area);

  uint32_t nodeCount() const { return uint32_t(flags_.size()); }
  /// The edge node `from` shares with node `to` (its first such edge); null when they share none.
  const Portal* portal(uint32_t from, uint32_t to) const {
    for (uint32_t e = first_[from], end = first_[from + 1]; e < end; ++e)
      if (edges_[e].to == to) return &portals_[e];
    return nullptr;
  }
  std::span<const Edge> edgesOf(uint32_t node) const {
    return {edges_.data() + first_[node], edges_.data() + first_[node + 1]};
  }

  struct Result {
    int count = 0;         ///< nodes written to `out`
    bool reached = false;  ///< the search reached the goal (else the corridor ends at the node nearest to it)
  };

 private:
  static constexpr uint32_t kNone = 0xffffffffu;
  static constexpr uint32_t kOpen = 1, kClosed = 2;
  struct Node {
    float pos[3];
    float cost;
    float total;
    uint32_t parent;
    uint32_t heapAt;
    uint32_t mark;  ///< search stamp << 2 | open/closed bits; another stamp: not reached yet
  };
  struct Entry {
    float total = 0;
    uint32_t node = 0;
  };

 public:
  /// What a search writes as it runs (per node marks and positions, the open list): the copy
  /// keeps one; a thread that searches beside others brings its own, sized by prepare().
  class Scratch {
    friend class NavSearch;
    std::vector<Node> nodes;
    std::vector<Entry> heap;
    uint32_t heapSize = 0;
    uint32_t stamp = 0;
  };
  /// Sizes `scratch` for this copy (its marks start afresh).
  void prepare(Scratch& scratch) const;

  /// Searches from node `start` at `startPos` to node `goal` at `goalPos` over nodes whose flags
  /// meet `includeFlags`; writes the corridor, start first, into `out` (at most out.size(): a
  /// longer one keeps its start end). Both nodes must be below nodeCount(). Reads the copy only
  /// and writes `scratch` only (one prepared for this copy), so searches with scratches of their
  /// own run side by side; the other form uses the copy's own.
  Result search(Scratch& scratch, uint32_t start, uint32_t goal, const float startPos[3], const float goalPos[3],
                uint16_t includeFlags, std::span<uint32_t> out) const;
  Result search(uint32_t start, uint32_t goal, const float startPos[3], const float goalPos[3], uint16_t includeFlags,
                std::span<uint32_t> out) {
    return search(own_, start, goal, startPos, goalPos, includeFlags, out);
  }

 private:
  static void push(Scratch& s, uint32_t n);
  static uint32_t pop(Scratch& s);
  static void bubbleUp(Scratch& s, uint32_t i, Entry e);
  static void trickleDown(Scratch& s, uint32_t i, Entry e);

  std::vector<uint32_t> first_;  // n + 1 offsets into edges_
  std::vector<Edge> edges_;
  std::vector<Portal> portals_;  // beside edges_
  std::vector<uint16_t> flags_;
  std::vector<uint8_t> area_;
  std::array<float, 64> areaCost_{};
  Scratch own_;
};

}  // namespace engine::navigation

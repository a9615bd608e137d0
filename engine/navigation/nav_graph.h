// NavGraph: one navigation mesh built by Recast from triangles, queried through Detour.
//
// - Nodes are the mesh polygons; each carries a tag 0..30. One graph holds at most 16 distinct
//   tags (Detour keeps 16 flag bits per polygon; each tag in use takes one); a tag beyond that is
//   refused with a log line and its polygons are unwalkable.
// - Tags come from the authored volumes given to the build (later volumes win where they
//   overlap); elsewhere the default tag. Each volume bounds polygons: no polygon straddles a
//   volume's outline, so retagging that region later changes exactly its polygons.
// - Queries allocate nothing per call beyond their results; main thread only (the query object
//   is shared). The one exception is NavSystem's queue: it computes a batch of paths on worker
//   threads, each with scratch of its own (prepareWorkers), while nothing changes the graph.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/fields.h"

#include "engine/navigation/nav_path.h"
#include "engine/navigation/nav_types.h"

namespace engine::navigation {

struct NavBuildSettings {
  float cellSize = 0.25f;   ///< horizontal voxel size, metres
  float cellHeight = 0.1f;  ///< vertical voxel size, metres
  float agentHeight = 2.0f;
  float agentRadius = 0.4f;    ///< walls are kept this far away
  float agentMaxClimb = 0.5f;  ///< steps up to this height are walkable
  float agentMaxSlope = 45;    ///< degrees
  float regionMinSize = 4;     ///< cells (side of the square); smaller islands are dropped
  float regionMergeSize = 20;
  float edgeMaxLength = 12;   ///< metres
  float edgeMaxError = 1.3f;  ///< cells
  int vertsPerPoly = 6;
  float detailSampleDistance = 6;  ///< cells
  float detailSampleMaxError = 1;  ///< cell heights
  int defaultTag = 0;

  /// The authored names are the member names.
  void describeFields(FieldVisitor& v);
};

struct NavBuildInput {
  std::vector<glm::vec3> triangles;  ///< world space, three points per triangle, counter-clockwise seen from above
  std::vector<NavRegion> volumes;    ///< tag painting, in order
};

/// What a built graph is made of, enough to make the same graph again without building it: the
/// Detour tile as created (before the mesh takes it over), the flag bit given to each tag, and
/// how many volumes were painted during the build (the rest are applied afterwards). The graph
/// cache (nav_graph_cache.h) stores it.
struct NavGraphTile {
  std::vector<unsigned char> bytes;
  std::array<int8_t, kMaxTag + 1> tagBit{};  ///< -1 where the tag has no bit
  int nextBit = 0;
  int paintedVolumes = 0;
};

/// What the renderer (or a dump) needs to draw a graph.
struct NavDebugMesh {
  std::vector<glm::vec3> triangles;  ///< three points per triangle
  std::vector<int> triangleTags;     ///< one per triangle
};

class NavGraph {
 public:
  /// The corners and nodes a path's lists get room for at once (the usual lengths).
  static constexpr size_t kUsualPathLength = 32;
  /// The room a path's failure message gets at once: every message a search gives fits.
  static constexpr size_t kPathErrorRoom = 64;

  ~NavGraph();
  NavGraph(const NavGraph&) = delete;
  NavGraph& operator=(const NavGraph&) = delete;

  /// Builds a graph. Returns null with `error` set when the input is empty or the build fails.
  /// With `keepTile`, the built tile is also copied there (for the graph cache).
  static std::unique_ptr<NavGraph> build(const NavBuildInput& input, const NavBuildSettings& settings,
                                         std::string* error, NavGraphTile* keepTile = nullptr);
  /// The graph `build` made when it kept `tile`, from the same input and settings, without
  /// building. Null with `error` set when Detour refuses the tile (wrong magic, version or size).
  static std::unique_ptr<NavGraph> fromTile(const NavGraphTile& tile, const NavBuildInput& input,
                                            const NavBuildSettings& settings, std::string* error);

  std::string name;
  const NavBuildSettings& settings() const { return settings_; }
  int nodeCount() const;
  /// This graph's index in its NavSystem (set when added).
  int index() const { return index_; }

  // Nodes -------------------------------------------------------------------------------------
  /// The node is one of this graph's. `askDetour` asks Detour's own check every time (the graph
  /// checks its references itself; for comparison tests).
  bool isValid(NavNode node, bool askDetour = false) const;
  /// Tag of a node, -1 when the node is not valid.
  int tagOf(NavNode node) const;
  glm::vec3 centerOf(NavNode node) const;
  /// The node and point nearest to `p` among nodes whose tag is in the mask, searched out to
  /// about 50 m; `hint` (optional) is tried first and answered at once when `p` lies over it.
  NearestPoint nearest(glm::vec3 p, int32_t tagMask = kAnyTag, NavNode hint = {}) const;

  // Paths -------------------------------------------------------------------------------------
  /// Fills `path` (state Done or Failed). A goal that cannot be reached fails; partial paths are not returned.
  /// `askDetour` searches and string-pulls with Detour's own calls (see searchNodes; for comparison tests).
  void computePath(NavPath& path, bool askDetour = false) const;
  /// The nodes a path search from `start` (at `from`) to `goal` (at `to`) over nodes whose tag is
  /// in `tagMask` crosses, start first, into `out` (cleared). True when the corridor reaches the
  /// goal; when it cannot, `out` ends at the node the search found nearest to the goal (what
  /// computePath fails on). Invalid nodes or non-finite points: false with `out` empty. At most
  /// 1024 nodes: a longer corridor keeps its start end (true, but its last node is not the goal,
  /// so computePath fails). The graph searches
  /// its own compact copy where that gives Detour's answer (searchesOwnCopy); `askDetour` asks
  /// Detour's findPath every time (for comparison tests).
  bool searchNodes(NavNode start, glm::vec3 from, NavNode goal, glm::vec3 to, int32_t tagMask,
                   std::vector<NavNode>& out, bool askDetour = false) const;
  /// Path searches use the graph's own copy: one tile, no off-mesh links, no more nodes than
  /// Detour's node pool of 4096 (else Detour searches).
  bool searchesOwnCopy() const;
  /// Whether a walker allowed on `tagMask` gets from node a to node b (precomputed regions; the
  /// first call per mask after a change builds them).
  bool isConnected(NavNode a, NavNode b, int32_t tagMask) const;
  /// Builds the regions isConnected answers `tagMask` from now (at a load), so that the first
  /// call in play makes nothing.
  void prepareConnectivity(int32_t tagMask) const;
  /// Moves from `from` (on node `start`) toward `to` along the surface, sliding along the edges of
  /// walkable nodes; the height follows the mesh. Returns the node and point reached.
  /// `overNode` (optional) tells whether the point lies over the returned node with its height
  /// read from it: then nearest() there, with that node as hint, answers that node and point.
  NearestPoint moveAlongSurface(NavNode start, glm::vec3 from, glm::vec3 to, int32_t tagMask = kAnyTag,
                                bool* overNode = nullptr) const;
  /// The mesh's height at p's x and z over `node`; false when p is not over it. Read as the
  /// walking queries read it (a level node answers its height without its detail triangles);
  /// `askDetour` reads Detour's detail mesh every time.
  bool heightOver(NavNode node, glm::vec3 p, float* height, bool askDetour = false) const;
  /// The node's tag is one a query with `tagMask` accepts.
  bool acceptsTag(NavNode node, int32_t tagMask) const;

  // Retagging ---------------------------------------------------------------------------------
  /// Writes the region's tag into every node whose centre it contains; refreshes connectivity.
  /// Returns the number of nodes changed.
  int applyRegion(const NavRegion& region);
  /// Changes whenever applyRegion changes a node.
  uint64_t revision() const { return revision_; }

  // Debug -------------------------------------------------------------------------------------
  NavDebugMesh debugMesh() const;
  /// Text dump for inspection: a Wavefront OBJ of the polygons with a comment line giving each
  /// polygon's tag ("# tag N" before its face).
  std::string dump() const;

  struct Impl;

 private:
  friend class NavSystem;
  NavGraph();
  /// computePath with the start's nearest point already asked of this graph (the same query).
  /// `part` picks the scratch: 0 the main thread's, i worker i's (see prepareWorkers).
  void computePathFrom(NavPath& path, const NearestPoint& start, bool askDetour = false, int part = 0) const;
  /// nearest() with part `part`'s scratch.
  NearestPoint nearestOn(int part, glm::vec3 p, int32_t tagMask, NavNode hint) const;
  /// Makes scratch for `count` worker threads (a query object, the search's lists, memos), so
  /// parts 1..count may compute paths (computePathFrom, nearestOn without a hint) side by side
  /// with part 0 while nothing changes the graph; what they answer is what part 0 answers.
  /// False when Detour refuses a query object.
  bool prepareWorkers(int count);
  int preparedWorkers() const;
  /// Changes whenever a change to the graph (retagging, a tag's new flag bit) could change what
  /// its queries answer.
  uint64_t stateStamp() const;
  /// The steps after the tile exists: the mesh and query, polygon centres, and the volumes past
  /// the painted ones. Takes `data` (dtAlloc'd) in every case.
  static std::unique_ptr<NavGraph> finish(std::unique_ptr<NavGraph> g, unsigned char* data, int dataSize,
                                          const NavBuildInput& input, int painted, std::string* error);
  NavBuildSettings settings_;
  int index_ = -1;
  uint64_t revision_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::navigation

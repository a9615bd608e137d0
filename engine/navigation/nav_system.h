// NavSystem: the navigation graphs of one engine::World and the path services over them.
//
// Module rules:
// - Create one per World and keep it alive while the World runs (`NavSystem nav(world);`); it
//   must be destroyed before its World. Components find it with world.service<NavSystem>().
// - Graphs are built from the scene's colliders at scene load (buildFromWorld) or added ready-made.
// - Queued path requests are computed in the World's late phase of the frame they were queued
//   in (or the next, when queued after it), so a requester sees them done in a later frame.
// - Main thread only. A batch of queued paths may be computed on the World's WorkerPool (when it
//   has one) before their callbacks run, in the queue's order, on the main thread; each path gets
//   what computing it there and then on the main thread would have given, bit for bit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph.h"
#include "engine/navigation/nav_path.h"
#include "engine/navigation/nav_types.h"

namespace engine::navigation {

class NavGraphBuilder;
class NavGraphCache;

/// The layers whose colliders feed a graph build by default.
uint32_t defaultNavGeometryLayers();

class NavSystem {
 public:
  explicit NavSystem(World& world);
  ~NavSystem();
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  World& world() const { return world_; }

  // Graphs ------------------------------------------------------------------------------------
  /// Adds a graph; returns its index (graph-mask bit). Null is refused (-1).
  int addGraph(std::unique_ptr<NavGraph> graph);
  /// Builds a graph from the triangles of every active, enabled, non-trigger collider on the
  /// given layers and the tag volumes (NavTagVolume) of the world, and adds it. Returns its index,
  /// or -1 with a log line when the build fails.
  int buildFromWorld(const NavBuildSettings& settings, uint32_t layerMask = defaultNavGeometryLayers(),
                     std::string name = "navmesh");
  /// The same, replacing the graph at `index` (keeping its index) when there is one there.
  /// On failure the old graph stays and -1 is returned.
  int rebuildFromWorld(int index, const NavBuildSettings& settings, uint32_t layerMask, std::string name);
  /// Builds the builder's graph in the next late phase (before the queued paths are computed).
  void requestBuild(NavGraphBuilder& builder);
  /// Keeps built graphs in this folder and takes them from there when their input did not change
  /// (NavGraphCache); an empty path (the default) builds every time.
  void setGraphCacheFolder(std::filesystem::path folder);
  /// The cache in use; null when off.
  const NavGraphCache* graphCache() const { return cache_.get(); }
  /// Removes the graph at `index` (nothing when there is none); its slot is free for a later graph,
  /// and its nodes read as not found. Queued requests are served by the graphs left.
  void removeGraph(int index);
  /// Removes every graph; queued requests fail. Nodes taken before must be dropped (a later graph
  /// may reuse their numbers).
  void clear();
  /// The number of graph slots (a removed graph leaves an empty slot until a later one takes it).
  int graphCount() const { return int(graphs_.size()); }
  /// The graph in a slot; null for an empty slot or an index out of range.
  NavGraph* graph(int index) const {
    return index >= 0 && index < int(graphs_.size()) ? graphs_[size_t(index)].get() : nullptr;
  }
  /// There is at least one graph.
  bool hasActiveGraph() const { return activeGraphs_ > 0; }
  /// Changes whenever a graph is added, removed, rebuilt or cleared (graphs retagged in place
  /// count their own NavGraph::revision).
  uint64_t revision() const { return revision_; }
  /// `index` is the only graph in `graphMask`.
  bool isOnlyGraphInMask(int index, int32_t graphMask) const;

  // Nodes -------------------------------------------------------------------------------------
  /// The nearest node and point over the graphs in `graphMask` whose tag is in `tagMask`;
  /// `hint` (a node from an earlier answer) is tried first.
  NearestPoint nearest(glm::vec3 p, int32_t graphMask = kAnyGraph, int32_t tagMask = kAnyTag, NavNode hint = {}) const;
  int tagOf(NavNode node) const;

  // Paths -------------------------------------------------------------------------------------
  /// Computes a path now (the result is Done or Failed).
  std::shared_ptr<NavPath> computePath(const PathRequest& request) const;
  /// Queues a path; it is computed in the late phase (see above). `atFront` puts it before the
  /// queued ones. `onDone` (optional) runs when it is computed.
  std::shared_ptr<NavPath> queuePath(const PathRequest& request, bool atFront = false,
                                     std::function<void(NavPath&)> onDone = {});
  /// The same into a path object the caller keeps for reuse (its lists keep their capacity, so a
  /// requester that re-paths allocates nothing once warm). The path becomes Pending with this
  /// request; null is refused (null returned).
  std::shared_ptr<NavPath> queuePath(std::shared_ptr<NavPath> reuse, const PathRequest& request, bool atFront = false,
                                     std::function<void(NavPath&)> onDone = {});
  /// A path object for a requester that re-paths into one of its own (queuePath(reuse, ...)):
  /// one given back earlier when there is one (its lists keep their room), else a new one with
  /// room for the usual path lengths. While path objects are lent, the queue keeps room for a
  /// request of each of them (and a few besides), so queuing them allocates nothing.
  std::shared_ptr<NavPath> lendPath();
  /// Takes back a path object lendPath gave (null is ignored). Its request stays with whatever
  /// else still holds it (the queue, a mover): only an object held by nothing else is kept.
  void giveBackPath(std::shared_ptr<NavPath> path);
  /// Path objects lent and not given back; objects kept for the next lendPath.
  int lentPaths() const { return lentPaths_; }
  int sparePaths() const { return int(sparePaths_.size()); }
  /// The lists a mover keeps its path in (see NavMover).
  struct MoverLists {
    std::vector<glm::vec3> corners;
    std::vector<glm::vec4> steps;
  };
  /// The (empty) lists a destroyed mover gave back, with their room, when there are some; else
  /// new empty lists.
  MoverLists takeMoverLists();
  /// Keeps a destroyed mover's lists for the next takeMoverLists.
  void giveBackMoverLists(MoverLists&& lists);

  /// Computes every queued path now (the late-phase hook calls it), calling each one's `onDone`
  /// in the queue's order. With a WorkerPool in the World and at least kLeastBatchAhead queued,
  /// the batch is first computed on the pool's threads (at least kLeastPerPart a thread, kChunk
  /// at a time) into kept answers; a path whose request, or the graphs, a callback changed before
  /// its turn is computed again at its turn. A pool attached after the graphs gives them scratch
  /// for its workers at the first batch (made once).
  void processQueue();
  /// (Waking sleeping workers takes a few hundred microseconds on a virtual machine: a smaller
  /// batch is computed sooner on the main thread alone.)
  static constexpr size_t kLeastBatchAhead = 128;
  static constexpr size_t kLeastPerPart = 8;
  static constexpr size_t kChunk = 4;  ///< paths a thread takes at a time
  /// The most paths of a batch computed ahead (the rest at their turn), and the room each
  /// answer kept for them has.
  static constexpr size_t kMostComputedAhead = 1024;
  static constexpr size_t kComputedCornerRoom = 64, kComputedNodeRoom = 256;
  /// Paths the last processQueue took from answers computed ahead on the pool (for tests).
  size_t lastComputedAhead() const { return lastComputedAhead_; }
  int queuedCount() const { return int(queue_.size()); }

  /// Whether a walker allowed on `tagMask` gets from node a to node b. Nodes of different graphs never connect.
  bool isPathPossible(NavNode a, NavNode b, int32_t tagMask) const;
  /// Builds what isPathPossible answers `tagMask` from, on every graph now and on graphs added
  /// later (a scene's load asks for the masks its walkers test), so the first tests in play make
  /// nothing.
  void prepareConnectivity(int32_t tagMask);

  // Points ------------------------------------------------------------------------------------
  /// A uniformly random point of the rectangle (centre, full size along x and z, turned by
  /// `yawDegrees` about the vertical axis), snapped onto the graph.
  NearestPoint randomPointInZone(glm::vec3 center, glm::vec2 size, float yawDegrees, Random& random,
                                 int32_t graphMask = kAnyGraph, int32_t tagMask = kAnyTag) const;
  /// Snaps the points onto the graph and pushes them apart (along the surface, never through
  /// walls) until no two are closer than `spacing` or `iterations` rounds have run.
  void spreadPoints(std::span<glm::vec3> points, float spacing, int32_t tagMask = kAnyTag, int iterations = 8) const;

  // Retagging ---------------------------------------------------------------------------------
  /// Applies the region to every graph in the mask; returns the number of nodes changed.
  int applyRegion(const NavRegion& region, int32_t graphMask = kAnyGraph);

  /// The triangles of the active, enabled, non-trigger colliders on the layers, and the tag volumes
  /// (what a build from the world starts from).
  NavBuildInput gatherInput(uint32_t layerMask) const;

 private:
  struct Queued {
    std::shared_ptr<NavPath> path;
    std::function<void(NavPath&)> onDone;
  };
  void compute(NavPath& path, int part = 0) const;
  NearestPoint nearestOn(int part, glm::vec3 p, int32_t graphMask, int32_t tagMask, NavNode hint) const;
  /// Gives a graph scratch for the pool's workers.
  void prepareWorkers(NavGraph& graph) const;
  /// Computes batch[0, n) into computed_ on the pool; returns n (0: nothing computed ahead).
  size_t computeAhead(const std::vector<Queued>& batch);
  /// Changes whenever a change to the graphs could change an answer (with revision_).
  uint64_t graphStamps() const;

  void buildRequested();
  /// Takes the graph from the cache when it has it, else builds it (and files it when caching).
  std::unique_ptr<NavGraph> makeGraph(const NavBuildInput& input, const NavBuildSettings& settings,
                                      const std::string& name, std::string* error) const;
  std::unique_ptr<NavGraphCache> cache_;
  World& world_;
  int hookId_ = 0;
  std::vector<Handle<NavGraphBuilder>> buildRequests_;
  std::vector<std::unique_ptr<NavGraph>> graphs_;
  std::vector<int32_t> connectivityMasks_;  // prepared on every graph (prepareConnectivity)
  uint64_t revision_ = 0;
  int activeGraphs_ = 0;  // the graphs in graphs_ (slots that hold one)
  std::vector<Queued> queue_;
  std::vector<Queued> processing_;  // the batch being computed (kept for its capacity)
  std::vector<NavPath> computed_;   // answers computed ahead, by batch position (request and result)
  bool batchUnderWay_ = false;      // a callback's own processQueue computes nothing ahead
  size_t lastComputedAhead_ = 0;
  /// Room in both queue lists for a request of every lent path object plus this many others.
  static constexpr size_t kQueueRoomBesideLent = 32;
  void keepQueueRoom();
  std::vector<std::shared_ptr<NavPath>> sparePaths_;
  int lentPaths_ = 0;
  size_t pathsMade_ = 0;  // by lendPath: the most that can be given back
  std::vector<MoverLists> spareMoverLists_;
  size_t moverListsMade_ = 0;  // by takeMoverLists: the most that can be given back
};

}  // namespace engine::navigation

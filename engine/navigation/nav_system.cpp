#include "engine/navigation/nav_system.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/content_paths.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/same_bits.h"
#include "engine/core/small_vector.h"
#include "engine/core/worker_pool.h"
#include "engine/navigation/nav_graph_builder.h"
#include "engine/navigation/nav_graph_cache.h"
#include "engine/navigation/nav_tag_volume.h"
#include "engine/physics/collider.h"

namespace engine::navigation {

namespace {
bool inMask(int32_t mask, int index) { return mask == kAnyGraph || (index < 32 && ((uint32_t(mask) >> index) & 1u)); }

bool sameRequest(const PathRequest& a, const PathRequest& b) {
  return sameBits(a.start, b.start) && sameBits(a.end, b.end) && a.tagMask == b.tagMask &&
         a.nearestTagMask == b.nearestTagMask && a.graphMask == b.graphMask && a.flee == b.flee &&
         sameBits(a.fleeLength, b.fleeLength);
}

// Room for `n` items as computing a path into the list would make it: the usual length at once,
// then doubling as the pushes fill it.
template <class T>
void roomAsComputed(std::vector<T>& list, size_t n) {
  if (n == 0 || list.capacity() >= n) return;
  size_t room = std::max(list.capacity(), NavGraph::kUsualPathLength);
  while (room < n) room *= 2;
  list.reserve(room);
}

// What computing `to` would have left in it, from an answer computed for the same request.
void takeAnswer(const NavPath& from, NavPath& to) {
  to.state = from.state;
  roomAsComputed(to.corners, from.corners.size());
  roomAsComputed(to.nodes, from.nodes.size());
  to.corners.assign(from.corners.begin(), from.corners.end());
  to.nodes.assign(from.nodes.begin(), from.nodes.end());
  to.error.assign(from.error);
}
}  // namespace

uint32_t defaultNavGeometryLayers() {
  return Layers::project().mask({"NavMesh-generating Geometry", "Collider to sample NavMesh"});
}

void NavTagVolume::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "size", size);
  field(v, "tag", tag);
  if (v.isReading() && (tag < 0 || tag > 30)) {
    log::error("NavTagVolume: tag " + std::to_string(tag) + " is outside 0 to 30; using 0");
    tag = 0;
  }
}

NavRegion NavTagVolume::region() const {
  glm::vec3 f = transform().forward();
  float yaw = glm::degrees(std::atan2(f.x, f.z));
  return NavRegion::box(transform().position(), size * 0.5f, yaw, tag);
}

NavSystem::NavSystem(World& world) : world_(world) {
  if (world.service<NavSystem>())
    log::error("NavSystem: this World already has a navigation system; the newer one replaces it");
  world.attachService(this);
  hookId_ = world.addHook(FramePhase::Late, HookOrder::Navigation, [this](World&) {
    buildRequested();
    processQueue();
  });
}

NavSystem::~NavSystem() {
  world_.removeHook(hookId_);
  world_.detachService(this);
}

int NavSystem::addGraph(std::unique_ptr<NavGraph> graph) {
  if (!graph) return -1;
  // The first free slot (a removed graph's) or a new one.
  size_t slot = 0;
  while (slot < graphs_.size() && graphs_[slot]) ++slot;
  if (slot >= 31) {
    log::error("NavSystem::addGraph: at most 31 graphs fit in a graph mask; graph \"" + graph->name + "\" refused");
    return -1;
  }
  graph->index_ = int(slot);
  prepareWorkers(*graph);
  ++revision_;
  ++activeGraphs_;
  for (int32_t mask : connectivityMasks_) graph->prepareConnectivity(mask);
  if (slot == graphs_.size())
    graphs_.push_back(std::move(graph));
  else
    graphs_[slot] = std::move(graph);
  return int(slot);
}

void NavSystem::removeGraph(int index) {
  if (!graph(index)) return;
  graphs_[size_t(index)].reset();
  ++revision_;
  --activeGraphs_;
  while (!graphs_.empty() && !graphs_.back()) graphs_.pop_back();
}

bool NavSystem::isOnlyGraphInMask(int index, int32_t graphMask) const {
  if (activeGraphs_ == 1) return graph(index) && inMask(graphMask, index);
  bool found = false;
  for (const auto& g : graphs_) {
    if (!g || !inMask(graphMask, g->index())) continue;
    if (g->index() != index) return false;
    found = true;
  }
  return found;
}

NavBuildInput NavSystem::gatherInput(uint32_t layerMask) const {
  NavBuildInput input;
  for (physics::Collider* c : world_.findAll<physics::Collider>()) {
    if (c->isTrigger) continue;
    int layer = c->gameObject().layer();
    if (layer < 0 || layer >= 32 || !((layerMask >> layer) & 1u)) continue;
    c->appendWorldTriangles(input.triangles);
  }
  for (NavTagVolume* v : world_.findAll<NavTagVolume>()) input.volumes.push_back(v->region());
  return input;
}

void NavSystem::setGraphCacheFolder(std::filesystem::path folder) {
  if (folder.empty())
    cache_.reset();
  else
    cache_ = std::make_unique<NavGraphCache>(std::move(folder), contentRoot() / "navigation");
}

std::unique_ptr<NavGraph> NavSystem::makeGraph(const NavBuildInput& input, const NavBuildSettings& settings,
                                               const std::string& name, std::string* error) const {
  if (!cache_) return NavGraph::build(input, settings, error);
  if (auto cached = cache_->load(name, input, settings)) return cached;
  NavGraphTile tile;
  auto built = NavGraph::build(input, settings, error, &tile);
  if (built) cache_->store(name, input, settings, tile);
  return built;
}

int NavSystem::buildFromWorld(const NavBuildSettings& settings, uint32_t layerMask, std::string name) {
  NavBuildInput input = gatherInput(layerMask);
  std::string error;
  auto graph = makeGraph(input, settings, name, &error);
  if (!graph) {
    log::error("Navigation: building graph \"" + name + "\" failed: " + error);
    return -1;
  }
  graph->name = std::move(name);
  return addGraph(std::move(graph));
}

int NavSystem::rebuildFromWorld(int index, const NavBuildSettings& settings, uint32_t layerMask, std::string name) {
  if (!graph(index)) return buildFromWorld(settings, layerMask, std::move(name));
  NavBuildInput input = gatherInput(layerMask);
  std::string error;
  auto built = makeGraph(input, settings, name, &error);
  if (!built) {
    log::error("Navigation: rebuilding graph \"" + name + "\" failed: " + error);
    return -1;
  }
  built->name = std::move(name);
  built->index_ = index;
  prepareWorkers(*built);
  graphs_[size_t(index)] = std::move(built);
  ++revision_;
  return index;
}

void NavSystem::requestBuild(NavGraphBuilder& builder) { buildRequests_.emplace_back(&builder); }

void NavSystem::buildRequested() {
  if (buildRequests_.empty()) return;
  std::vector<Handle<NavGraphBuilder>> requests;
  requests.swap(buildRequests_);
  for (const auto& h : requests)
    if (NavGraphBuilder* b = h.get()) b->rebuild();
}

void NavSystem::clear() {
  graphs_.clear();
  activeGraphs_ = 0;
  ++revision_;
  processQueue();
}

void NavSystem::prepareWorkers(NavGraph& graph) const {
  const WorkerPool* pool = world_.service<WorkerPool>();
  if (pool && !graph.prepareWorkers(pool->threadCount()))
    log::error("Navigation: no query objects for the worker threads; graph \"" + graph.name +
               "\" computes its paths on the main thread");
}

NearestPoint NavSystem::nearest(glm::vec3 p, int32_t graphMask, int32_t tagMask, NavNode hint) const {
  return nearestOn(0, p, graphMask, tagMask, hint);
}

NearestPoint NavSystem::nearestOn(int part, glm::vec3 p, int32_t graphMask, int32_t tagMask, NavNode hint) const {
  NearestPoint best;
  best.point = p;
  if (activeGraphs_ == 1 && graphs_.size() == 1) {
    // One graph: its answer is the answer when it is in the mask and its distance is below
    // infinity (the squared distance then is too: the same test without the root).
    if (!inMask(graphMask, 0)) return best;
    const NearestPoint n = graphs_[0]->nearestOn(part, p, tagMask, hint.graph == 0 ? hint : NavNode{});
    if (!n.found()) return best;
    const glm::vec3 d = p - n.point;
    return glm::dot(d, d) < INFINITY ? n : best;
  }
  float bestD = INFINITY;
  for (const auto& g : graphs_) {
    if (!g || !inMask(graphMask, g->index())) continue;
    NearestPoint n = g->nearestOn(part, p, tagMask, hint.graph == g->index() ? hint : NavNode{});
    if (!n.found()) continue;
    float d = glm::distance(n.point, p);
    if (d < bestD) {
      bestD = d;
      best = n;
    }
  }
  return best;
}

int NavSystem::tagOf(NavNode node) const {
  NavGraph* g = graph(node.graph);
  return g ? g->tagOf(node) : -1;
}

void NavSystem::compute(NavPath& path, int part) const {
  // The graph holding the node nearest to the start serves the path.
  NearestPoint a = nearestOn(part, path.request.start, path.request.graphMask, path.request.nearestTagMask, {});
  if (!a.found()) {
    path.state = NavPath::State::Failed;
    path.error = hasActiveGraph() ? "no node near the start" : "no navigation graph";
    path.corners.clear();
    path.nodes.clear();
    return;
  }
  // That graph's answer is the one computePath would ask for first (no hint, the same masks).
  graphs_[size_t(a.node.graph)]->computePathFrom(path, a, false, part);
}

std::shared_ptr<NavPath> NavSystem::computePath(const PathRequest& request) const {
  auto path = std::make_shared<NavPath>();
  path->request = request;
  compute(*path);
  return path;
}

std::shared_ptr<NavPath> NavSystem::queuePath(const PathRequest& request, bool atFront,
                                              std::function<void(NavPath&)> onDone) {
  return queuePath(std::make_shared<NavPath>(), request, atFront, std::move(onDone));
}

std::shared_ptr<NavPath> NavSystem::queuePath(std::shared_ptr<NavPath> path, const PathRequest& request, bool atFront,
                                              std::function<void(NavPath&)> onDone) {
  if (!path) return nullptr;
  path->state = NavPath::State::Pending;
  path->request = request;
  path->corners.clear();
  path->nodes.clear();
  path->error.clear();
  Queued q{path, std::move(onDone)};
  if (atFront)
    queue_.insert(queue_.begin(), std::move(q));
  else
    queue_.push_back(std::move(q));
  return path;
}

std::shared_ptr<NavPath> NavSystem::lendPath() {
  ++lentPaths_;
  keepQueueRoom();
  if (!sparePaths_.empty()) {
    std::shared_ptr<NavPath> path = std::move(sparePaths_.back());
    sparePaths_.pop_back();
    return path;
  }
  // Room at once for everything this one may be given back into.
  ++pathsMade_;
  if (sparePaths_.capacity() < pathsMade_) sparePaths_.reserve(std::max<size_t>(2 * sparePaths_.capacity(), 16));
  auto path = std::make_shared<NavPath>();
  path->corners.reserve(NavGraph::kUsualPathLength);
  path->nodes.reserve(NavGraph::kUsualPathLength);
  path->error.reserve(NavGraph::kPathErrorRoom);
  return path;
}

void NavSystem::giveBackPath(std::shared_ptr<NavPath> path) {
  if (!path) return;
  if (lentPaths_ > 0) --lentPaths_;
  // Held elsewhere (queued, or a mover's pending path): that holder still reads it.
  if (path.use_count() > 1 || sparePaths_.size() >= pathsMade_) return;
  path->state = NavPath::State::Pending;
  path->request = {};
  path->corners.clear();
  path->nodes.clear();
  path->error.clear();
  sparePaths_.push_back(std::move(path));
}

NavSystem::MoverLists NavSystem::takeMoverLists() {
  if (!spareMoverLists_.empty()) {
    MoverLists lists = std::move(spareMoverLists_.back());
    spareMoverLists_.pop_back();
    return lists;
  }
  ++moverListsMade_;
  if (spareMoverLists_.capacity() < moverListsMade_)
    spareMoverLists_.reserve(std::max<size_t>(2 * spareMoverLists_.capacity(), 16));
  return {};
}

void NavSystem::giveBackMoverLists(MoverLists&& lists) {
  if ((lists.corners.capacity() == 0 && lists.steps.capacity() == 0) || spareMoverLists_.size() >= moverListsMade_)
    return;
  lists.corners.clear();
  lists.steps.clear();
  spareMoverLists_.push_back(std::move(lists));
}

void NavSystem::keepQueueRoom() {
  const size_t room = size_t(lentPaths_) + kQueueRoomBesideLent;
  for (std::vector<Queued>* list : {&queue_, &processing_})
    if (list->capacity() < room) list->reserve(std::max(room, 2 * list->capacity()));
  // Answers computed ahead: one for each request the queue has room for, up to kMostComputedAhead,
  // each with room for a long path (answers go to one slot after another, so a slot meets every
  // length in turn: made with the room, none grows in play).
  const WorkerPool* pool = world_.service<WorkerPool>();
  const size_t slots = pool && pool->threadCount() > 0 ? std::min(queue_.capacity(), kMostComputedAhead) : 0;
  if (computed_.size() < slots) {
    computed_.reserve(slots);
    while (computed_.size() < slots) {
      NavPath& p = computed_.emplace_back();
      p.corners.reserve(kComputedCornerRoom);
      p.nodes.reserve(kComputedNodeRoom);
      p.error.reserve(NavGraph::kPathErrorRoom);
    }
  }
}

uint64_t NavSystem::graphStamps() const {
  uint64_t sum = 0;
  for (const auto& g : graphs_)
    if (g) sum += g->stateStamp();
  return sum;
}

size_t NavSystem::computeAhead(const std::vector<Queued>& batch) {
  if (batchUnderWay_ || batch.size() < kLeastBatchAhead) return 0;
  WorkerPool* pool = world_.service<WorkerPool>();
  if (!pool) return 0;
  const size_t count = std::min(batch.size(), computed_.size());
  const int parts = pool->partsFor(count, kLeastPerPart);
  if (parts < 2) return 0;
  // A pool attached after the graphs: their scratch for its workers is made now, once.
  for (const auto& g : graphs_)
    if (g && g->preparedWorkers() < parts - 1 && !g->prepareWorkers(pool->threadCount())) return 0;
  // Each part reads the graphs and the requests and writes its own answers and its own scratch.
  // Chunks taken as parts come free: the main thread starts at once and the workers join as
  // they wake; which part computes a path changes nothing in its answer.
  pool->parallelFor(
      count, kLeastPerPart,
      [this, &batch](size_t begin, size_t end, int part) {
        for (size_t i = begin; i < end; ++i) {
          NavPath& answer = computed_[i];
          answer.request = batch[i].path->request;
          compute(answer, part);
        }
      },
      kChunk);
  return count;
}

void NavSystem::processQueue() {
  // Requests queued by the callbacks below wait for the next pass.
  if (queue_.empty()) return;
  std::vector<Queued> batch;
  batch.swap(processing_);  // a callback that queues again cannot disturb this batch
  batch.swap(queue_);       // queue_ takes the old batch's (empty) buffer
  // Computed ahead: the paths before `ahead`, for the requests and graphs as they were. A callback
  // may change a later path's request (queuing it again) or the graphs: that path and, after a
  // graph change, every later one is computed at its turn as before.
  const size_t ahead = computeAhead(batch);
  lastComputedAhead_ = 0;
  const uint64_t revision = revision_, stamps = ahead ? graphStamps() : 0;
  const bool outer = !batchUnderWay_;
  batchUnderWay_ = true;
  for (size_t i = 0; i < batch.size(); ++i) {
    Queued& q = batch[i];
    if (i < ahead && revision_ == revision && graphStamps() == stamps && sameRequest(computed_[i].request, q.path->request)) {
      takeAnswer(computed_[i], *q.path);
      ++lastComputedAhead_;
    } else {
      compute(*q.path);
    }
    if (q.onDone) q.onDone(*q.path);
  }
  if (outer) batchUnderWay_ = false;
  batch.clear();
  if (processing_.capacity() < batch.capacity()) processing_.swap(batch);
}

void NavSystem::prepareConnectivity(int32_t tagMask) {
  if (std::find(connectivityMasks_.begin(), connectivityMasks_.end(), tagMask) == connectivityMasks_.end())
    connectivityMasks_.push_back(tagMask);
  for (const auto& g : graphs_)
    if (g) g->prepareConnectivity(tagMask);
}

bool NavSystem::isPathPossible(NavNode a, NavNode b, int32_t tagMask) const {
  if (a.graph != b.graph) return false;
  NavGraph* g = graph(a.graph);
  return g && g->isConnected(a, b, tagMask);
}

NearestPoint NavSystem::randomPointInZone(glm::vec3 center, glm::vec2 size, float yawDegrees, Random& random,
                                          int32_t graphMask, int32_t tagMask) const {
  float x = random.range(-size.x * 0.5f, size.x * 0.5f);
  float z = random.range(-size.y * 0.5f, size.y * 0.5f);
  float a = glm::radians(yawDegrees);
  glm::vec3 offset(x * std::cos(a) + z * std::sin(a), 0, -x * std::sin(a) + z * std::cos(a));
  return nearest(center + offset, graphMask, tagMask);
}

void NavSystem::spreadPoints(std::span<glm::vec3> points, float spacing, int32_t tagMask, int iterations) const {
  // In place for the usual few points (an ability's scatter of landing spots, in play).
  SmallVector<NearestPoint, 72> at;
  at.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    at[i] = nearest(points[i], kAnyGraph, tagMask);
    points[i] = at[i].point;
  }
  if (!(spacing > 0)) return;
  for (int round = 0; round < iterations; ++round) {
    bool moved = false;
    for (size_t i = 0; i < points.size(); ++i) {
      for (size_t j = i + 1; j < points.size(); ++j) {
        glm::vec3 d = points[j] - points[i];
        d.y = 0;
        float len = glm::length(d);
        if (len >= spacing) continue;
        glm::vec3 dir = len > 1e-4f ? d / len : glm::vec3(std::cos(float(j)), 0, std::sin(float(j)));
        glm::vec3 push = dir * ((spacing - len) * 0.5f);
        for (auto [k, sign] : {std::pair<size_t, float>{i, -1.0f}, std::pair<size_t, float>{j, 1.0f}}) {
          if (!at[k].found()) continue;
          NavGraph* g = graph(at[k].node.graph);
          NearestPoint r = g->moveAlongSurface(at[k].node, points[k], points[k] + sign * push, tagMask);
          if (r.found()) {
            at[k] = r;
            points[k] = r.point;
            moved = true;
          }
        }
      }
    }
    if (!moved) break;
  }
}

int NavSystem::applyRegion(const NavRegion& region, int32_t graphMask) {
  int changed = 0;
  for (const auto& g : graphs_)
    if (g && inMask(graphMask, g->index())) changed += g->applyRegion(region);
  return changed;
}

}  // namespace engine::navigation

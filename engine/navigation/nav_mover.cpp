#include "engine/navigation/nav_mover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/same_bits.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph.h"
#include "engine/navigation/nav_system.h"

namespace engine::navigation {

#if defined(__GLIBCXX__) && UINTPTR_MAX == UINT64_MAX
// The object memory hands out 384-byte blocks for these sizes, each on a cache line (see the layout note).
static_assert(sizeof(NavMover) > 368 && sizeof(NavMover) <= 384, "keep NavMover within a 384-byte block");
#endif

void NavMover::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  fieldInRange(v, "maxSpeed", maxSpeed, 0.0f, kMaxMoverSpeed);
  fieldInRange(v, "acceleration", acceleration, 0.0f, kMaxMoverAcceleration);
  fieldInRange(v, "rotationSpeed", rotationSpeed, 0.0f, kMaxMoverRotationSpeed);
  fieldInRange(v, "endReachedDistance", endReachedDistance, 0.0f, kMaxMoverDistance);
  fieldInRange(v, "pickNextWaypointDistance", pickNextWaypointDistance, 0.0f, kMaxMoverDistance);
  field(v, "slowDownAtEnd", slowDownAtEnd);
  field(v, "canMove", canMove);
  field(v, "autoRepath", autoRepath);
  fieldInRange(v, "repathInterval", repathInterval, 0.0f, 3600.0f);
  field(v, "graphMask", graphMask);
  field(v, "tagMask", tagMask);
}

namespace {
float flatDistance(glm::vec3 a, glm::vec4 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void NavMover::roomForPath(size_t corners) const {
  // A new mover first takes the lists a destroyed one gave back (kept by the navigation system).
  if (corners_.capacity() == 0 && longPath_.capacity() == 0)
    if (NavSystem* nav = world().service<NavSystem>()) {
      NavSystem::MoverLists lists = nav->takeMoverLists();
      corners_ = std::move(lists.corners);
      longPath_ = std::move(lists.steps);
    }
  // Room for the usual lengths at once, in both lists (a copy into a smaller list would allocate
  // each time a longer path comes along).
  const size_t room = std::max(NavGraph::kUsualPathLength, corners);
  if (corners_.capacity() < corners) corners_.reserve(room);
  if (longPath_.capacity() < corners) longPath_.reserve(room);
}

void NavMover::keepCorners(const std::vector<glm::vec3>& from) const {
  if (corners_.capacity() < from.size() || longPath_.capacity() < from.size()) roomForPath(from.size());
  corners_ = from;
  pathSize_ = static_cast<uint32_t>(from.size());
  // Each leg's length is kept beside its corner: the distance left adds them.
  glm::vec4* steps = shortPath_;
  if (from.size() > kShortPath) {
    longPath_.resize(from.size());
    steps = longPath_.data();
  }
  for (size_t i = 0; i < from.size(); ++i) steps[i] = glm::vec4(from[i], i ? glm::distance(from[i - 1], from[i]) : 0.0f);
}

void NavMover::onDestroyed() {
  // What a later mover can use: the path lists and the path object of its searches.
  NavSystem* nav = world().service<NavSystem>();
  if (!nav) return;
  setPending(nullptr);
  if (own_) nav->giveBackPath(std::move(own_));
  nav->giveBackMoverLists({std::move(corners_), std::move(longPath_)});
  corners_.clear();
  longPath_.clear();
  pathSize_ = 0;
  corner_ = 0;
  hasPath_ = false;
}

Transform& NavMover::ownTransform() const {
  if (!ownTransform_) ownTransform_ = &transform();
  return *ownTransform_;
}

World& NavMover::ownWorld() const {
  if (!ownWorld_) ownWorld_ = &world();
  return *ownWorld_;
}

void NavMover::setPending(std::shared_ptr<NavPath> path) const {
  pending_ = std::move(path);
  hasPending_ = pending_ != nullptr;
}

glm::vec3 NavMover::position() const { return ownTransform().position(); }
glm::quat NavMover::rotation() const { return ownTransform().rotation(); }

void NavMover::adoptPending() const {
  if (!hasPending_ || !pending_->done()) return;
  std::shared_ptr<NavPath> p = std::move(pending_);
  setPending(nullptr);
  if (p->succeeded() && !p->corners.empty()) {
    keepCorners(p->corners);
    corner_ = 0;
    hasPath_ = true;
  } else {
    corners_.clear();
    pathSize_ = 0;
    corner_ = 0;
    hasPath_ = false;
  }
}

void NavMover::advanceCorner(glm::vec3 pos) const {
  if (!hasPath_) return;
  const glm::vec4* steps = pathSteps();
  // A corner within pickNextWaypointDistance is passed, unless the way turns back there while the
  // mover has still to reach it: when the corner after it lies behind, seen from here along the
  // way to this one, heading for that one would take the mover away from the corner it has to go
  // round (along the edge it stands on, when it is clamped there) and it would never get round.
  // Such a corner is passed once it is reached or gone by.
  constexpr float kOnCorner = 0.01f;
  const glm::vec2 here(pos.x, pos.z);
  while (corner_ + 1 < pathSize_) {
    const glm::vec2 corner(steps[corner_].x, steps[corner_].z);
    const glm::vec2 toCorner = corner - here;
    const float d = glm::length(toCorner);
    if (d > pickNextWaypointDistance) break;
    if (corner_ > 0 && d > kOnCorner) {
      const glm::vec2 legIn = corner - glm::vec2(steps[corner_ - 1].x, steps[corner_ - 1].z);
      const glm::vec2 toNext = glm::vec2(steps[corner_ + 1].x, steps[corner_ + 1].z) - here;
      if (glm::dot(toCorner, legIn) > 0 && glm::dot(toNext, toCorner) <= 0) break;
    }
    ++corner_;
  }
}

float NavMover::remainingDistanceFrom(glm::vec3 pos) const {
  advanceCorner(pos);
  const glm::vec4* steps = pathSteps();
  float d = flatDistance(pos, steps[corner_]);
  for (size_t i = corner_ + 1; i < pathSize_; ++i) d += steps[i].w;
  return d;
}

bool NavMover::hasPath() const {
  adoptPending();
  return hasPath_;
}

bool NavMover::pathPending() const {
  adoptPending();
  return hasPending_;
}

float NavMover::remainingDistance() const {
  adoptPending();
  if (!hasPath_) return std::numeric_limits<float>::infinity();
  return remainingDistanceFrom(position());
}

bool NavMover::reachedEndOfPath() const {
  if (!hasPath()) return false;
  // The distance left is the way to the next corner plus the later legs, none negative, and a
  // float sum never falls below a part of it: when the first part alone is beyond the end
  // distance (or not a number), so is the whole.
  const glm::vec3 pos = position();
  advanceCorner(pos);
  if (!(flatDistance(pos, pathSteps()[corner_]) <= endReachedDistance)) return false;
  return remainingDistanceFrom(pos) <= endReachedDistance;
}

glm::vec3 NavMover::steeringTarget() const {
  adoptPending();
  const glm::vec3 pos = position();
  if (!hasPath_) return pos;
  advanceCorner(pos);
  return glm::vec3(pathSteps()[corner_]);
}

void NavMover::setPath(const std::shared_ptr<NavPath>& path) {
  if (!path) {
    clearPath();
    return;
  }
  if (!path->done()) {
    setPending(path);  // keeps following the current path until this one is ready
    return;
  }
  setPath(*path);
}

void NavMover::setPath(const NavPath& path) {
  setPending(nullptr);
  if (!path.succeeded() || path.corners.empty()) {
    clearPath();
    return;
  }
  keepCorners(path.corners);
  corner_ = 0;
  hasPath_ = true;
}


void NavMover::clearPath() {
  corners_.clear();
  pathSize_ = 0;
  corner_ = 0;
  hasPath_ = false;
  setPending(nullptr);
}

void NavMover::searchPath() {
  NavSystem* nav = world().service<NavSystem>();
  if (!nav || !finite(destination)) return;
  PathRequest req;
  req.start = position();
  req.end = destination;
  req.tagMask = tagMask;
  req.nearestTagMask = tagMask;
  req.graphMask = graphMask;
  // Its own path object again once neither the queue nor pending_ holds it (its lists keep their
  // capacity); a search started while the last one is still queued takes a new one.
  if (!own_)
    own_ = nav->lendPath();
  else if (own_.use_count() > 1)
    own_ = std::make_shared<NavPath>();
  setPending(nav->queuePath(own_, req));
  lastRepath_ = world().clock().time;
}

glm::quat NavMover::simulateRotationTowards(glm::vec3 direction, float maxDegrees) const {
  direction.y = 0;
  glm::quat current = rotation();
  if (glm::length(direction) < 1e-6f) return current;
  // The turn toward a direction is a function of the direction alone: a walker holding its course
  // asks for the same one frame after frame, so the last is kept (bit for bit).
  const glm::vec3 unit = glm::normalize(direction);
  if (!sameBits(unit, lookMemo_.direction)) lookMemo_ = {unit, lookRotation(unit)};
  const glm::quat target = lookMemo_.rotation;
  float cosHalf = std::min(1.0f, std::abs(glm::dot(current, target)));
  float angle = glm::degrees(2.0f * std::acos(cosHalf));
  if (angle <= maxDegrees || angle < 1e-4f) return target;
  return glm::slerp(current, target, std::max(0.0f, maxDegrees) / angle);
}

void NavMover::movementUpdate(float dt, glm::vec3& nextPosition, glm::quat& nextRotation) {
  adoptPending();
  const glm::vec3 pos = position();  // read once: nothing below moves it
  advanceCorner(pos);
  glm::vec3 desired(0);
  float toEnd = std::numeric_limits<float>::infinity();
  if (hasPath_) {
    // The corner is settled for this position (advanceCorner above), so the distance left is the
    // way to it plus the later legs (what remainingDistanceFrom adds), and the flat way to it is
    // also the length of the flattened direction (the same squares summed in the same order).
    const glm::vec4* steps = pathSteps();
    const float toCorner = flatDistance(pos, steps[corner_]);
    float rem = toCorner;
    for (size_t i = corner_ + 1; i < pathSize_; ++i) rem += steps[i].w;
    toEnd = corner_ + 1 == pathSize_ ? toCorner : flatDistance(pos, steps[pathSize_ - 1]);
    glm::vec3 dir = glm::vec3(steps[corner_]) - pos;
    dir.y = 0;
    const float len = toCorner;
    if (rem > 1e-4f && len > 1e-5f) {
      float speed = maxSpeed;
      if (slowDownAtEnd && acceleration > 0)
        speed = std::min(speed, std::max(0.05f, std::sqrt(2 * acceleration * rem)));
      desired = dir / len * speed;
    }
  }
  glm::vec3 change = desired - velocity_;
  change.y = 0;
  float maxChange = std::max(0.0f, acceleration) * std::max(0.0f, dt);
  if (glm::length(change) > maxChange) change = glm::normalize(change) * maxChange;
  velocity_ += change;
  velocity_.y = 0;
  glm::vec3 step = velocity_ * std::max(0.0f, dt);
  // Never beyond the end of the path.
  if (hasPath_ && corner_ + 1 == pathSize_ && glm::length(step) > toEnd)
    step = glm::length(step) > 0 ? glm::normalize(step) * toEnd : step;
  nextPosition = pos + step;
  nextRotation = glm::length(velocity_) > 1e-3f ? simulateRotationTowards(velocity_, rotationSpeed * dt) : rotation();
}

void NavMover::finalizeMovement(glm::vec3 nextPosition, glm::quat nextRotation) {
  if (!finite(nextPosition)) nextPosition = position();
  NavSystem* nav = ownWorld().service<NavSystem>();
  if (nav && nav->hasActiveGraph()) {
    // The nearest point to where it stands, with node_ as the hint. When the last move ended here
    // over node_ (its height read from node_ at this x, z), node_ is the only graph's node in the
    // mask and nothing changed since, that answer is known: node_ and this very point.
    const glm::vec3 from = position();
    NavGraph* settledGraph = nullptr;
    if (reuseSettledNode && settledValid_ && settled_.graphMask == graphMask && settled_.tagMask == tagMask &&
        settledNavRevision_ == nav->revision() &&
        sameBits(settled_.position, from))  // bit for bit (-0 and 0 differ in the answer)
      if (NavGraph* g = nav->graph(node_.graph); g && g->revision() == settledGraphRevision_) settledGraph = g;
    settledValid_ = false;
    NearestPoint here;
    if (settledGraph) {
      here.node = node_;
      here.point = from;
      ++settledStarts_;
    } else {
      here = nav->nearest(from, graphMask, tagMask, node_);
    }
    if (here.found()) {
      NavGraph* g = settledGraph ? settledGraph : nav->graph(here.node.graph);
      bool overNode = false;
      NearestPoint r = g->moveAlongSurface(here.node, here.point, nextPosition, tagMask, &overNode);
      if (r.found()) {
        nextPosition = r.point;
        // A move from the settled node that ends over that same node settles again: what made it
        // settled (the only graph in the mask, a node the tag mask accepts, the graph's height
        // setting) holds while the revisions are the same.
        const bool stayed = settledGraph && r.node == node_;
        node_ = r.node;
        if (overNode && (stayed || (g->settings().agentHeight >= 0 && nav->isOnlyGraphInMask(g->index(), graphMask) &&
                                    g->acceptsTag(node_, tagMask)))) {
          settledValid_ = true;
          settled_ = {nextPosition, graphMask, tagMask};
          settledNavRevision_ = nav->revision();
          settledGraphRevision_ = g->revision();
        }
      } else {
        nextPosition = here.point;
        node_ = here.node;
      }
    } else {
      node_ = {};
    }
  }
  ownTransform().setPositionAndRotation(nextPosition, nextRotation);
}

void NavMover::teleport(glm::vec3 p) {
  settledValid_ = false;
  if (NavSystem* nav = world().service<NavSystem>(); nav && nav->hasActiveGraph()) {
    NearestPoint n = nav->nearest(p, graphMask, tagMask);
    if (n.found()) {
      p = n.point;
      node_ = n.node;
    }
  }
  velocity_ = glm::vec3(0);
  ownTransform().setPosition(p);
}

void NavMover::onUpdate() {
  adoptPending();
  if (autoRepath && finite(destination) && !hasPending_ && world().clock().time - lastRepath_ >= repathInterval)
    searchPath();
  if (!canMove) return;
  glm::vec3 p;
  glm::quat r;
  movementUpdate(world().clock().deltaTime, p, r);
  finalizeMovement(p, r);
}

}  // namespace engine::navigation

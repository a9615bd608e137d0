// The query half of PhysicsWorld: rays, overlaps and sweeps.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "engine/physics/bullet_bridge.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The layer mask and trigger choice of one query, shared by the ray, contact and sweep collectors,
// which ask it from their needsCollision().
struct RayFilter {
  uint32_t mask;
  Triggers triggers;
  bool layersCurrent = false;  // no layer changed since the last sync (see queryAccepts)
  bool accepts(btBroadphaseProxy* proxy) const { return queryAccepts(proxy, mask, triggers, layersCurrent); }
};

/// Keeps the nearest hit of each collider (or only the nearest overall). Few colliders lie on
/// one ray, so a small list searched in order beats a hash map here. The list is the world's
/// scratch (`Impl::rayHits`), so a warm world's rays allocate nothing; rays run no user code, so
/// no second ray can start while one is collecting.
struct RayCollector : btCollisionWorld::RayResultCallback {
  using Hit = RayHitScratch;
  RayFilter filter;
  // True keeps a single hit for the whole ray; false keeps one for each collider.
  bool nearestOnly;
  // Refers to the caller's list, so the hits are still there when the collector is gone.
  std::vector<Hit>& best;

  RayCollector(RayFilter f, bool nearest, std::vector<Hit>& scratch) : filter(f), nearestOnly(nearest), best(scratch) {
    best.clear();
  }
  // Stands in for Bullet's own group and mask test, which is not called here.
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const ColliderEntry* e = entryOf(r.m_collisionObject);
    // Bullet may give the normal in the object's space. Only the rotation is applied to it, since
    // a direction has no position.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_collisionObject = r.m_collisionObject;
    if (nearestOnly) {
      if (best.empty())
        best.push_back({e, r.m_hitFraction, n});
      else if (r.m_hitFraction < best[0].fraction)
        best[0] = {e, r.m_hitFraction, n};
      // Shortening the ray to the best hit so far lets Bullet pass over whatever lies farther
      // away.
      m_closestHitFraction = best[0].fraction;
      return m_closestHitFraction;
    }
    // One collider can report several hits, for example from the triangles of a mesh; the smallest
    // fraction wins.
    auto it = std::find_if(best.begin(), best.end(), [e](const Hit& h) { return h.entry == e; });
    if (it == best.end())
      best.push_back({e, r.m_hitFraction, n});
    else if (r.m_hitFraction < it->fraction)
      *it = {e, r.m_hitFraction, n};
    return 1;  // keep going: every collider on the ray
  }
};

// Gathers what a probe touches, in one of two ways. With points set it records one contact point
// for each collider entry and leaves grow alone; otherwise it adds each collider once to grow. Run
// it through probeContacts(), which sets self.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
  RayFilter filter;
  // The probe, needed to tell which side of a contact is the other object; set only while the test
  // runs.
  const btCollisionObject* self;
  std::vector<Collider*>* grow = nullptr;  // every collider touched, each once
  std::unordered_map<const ColliderEntry*, btVector3>* points = nullptr;  // contact point on the other shape

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // A positive distance means the shapes are still apart; zero or less is touching or
    // overlapping.
    if (cp.getDistance() > 0) return 0;
    // The probe may come as either side of the pair. When it is second, the other object is first
    // and its contact point is the one on A.
    bool otherIsFirst = w0->getCollisionObject() != self;
    const btCollisionObject* other = otherIsFirst ? w0->getCollisionObject() : w1->getCollisionObject();
    ColliderEntry* e = entryOf(other);
    if (!e) return 0;
    if (points) {
      // The first point reported for an entry stays; later contacts with it change nothing.
      if (!points->count(e)) (*points)[e] = otherIsFirst ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB();
      return 0;
    }
    Collider* c = e->collider;
    if (grow && std::find(grow->begin(), grow->end(), c) == grow->end()) grow->push_back(c);
    return 0;
  }
};

/// Whether a pair test found a touching contact (what a shape without a core in the grid needs).
struct TouchTest : btCollisionWorld::ContactResultCallback {
  // Set by a touching contact and not reset, so each pair test needs a fresh object.
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) touching = true;
    return 0;
  }
};

// Runs `cb` over everything touching `shape` placed at `at` (a probe that is in no world).
void probeContacts(btCollisionWorld& world, btCollisionShape& shape, const btTransform& at, ContactCollector& cb) {
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(at);
  // Must be set before the test, because the callback compares each contact's objects with it.
  cb.self = &probe;
  world.contactTest(&probe, cb);
  // The probe dies with this function, so the pointer must not stay behind.
  cb.self = nullptr;
}

// Keeps the nearest hit of each collider along a convex sweep, with the normal turned into world
// space.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  RayFilter filter;
  // For each entry: the fraction of the sweep, then the contact point and the world normal.
  std::unordered_map<const ColliderEntry*, std::pair<btScalar, std::pair<btVector3, btVector3>>> best;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const ColliderEntry* e = entryOf(r.m_hitCollisionObject);
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    auto it = best.find(e);
    if (it == best.end() || r.m_hitFraction < it->second.first) best[e] = {r.m_hitFraction, {r.m_hitPointLocal, n}};
    // The closest fraction is left as it was, so the sweep keeps its full length and colliders
    // behind the first are reported too.
    return 1;
  }
};

}  // namespace

// Compares the world's count of layer changes with the one stored at the last sync. Queries hand
// the answer to their filter.
bool PhysicsWorld::layersCurrent() const { return world_.layerChangeCount() == impl_->layerChangesAtSync; }

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                uint32_t layerMask, Triggers triggers) {
  float len = glm::length(direction);
  // Written as negated comparisons so that NaN is refused too. An infinite reach passes and is cut
  // down below.
  if (!(len > 0) || !(maxDistance > 0) || !finite(origin) || !std::isfinite(len)) return std::nullopt;
  glm::vec3 dir = direction / len;
  // An infinite reach would give an end point that is not finite.
  if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
  btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
  RayCollector cb({layerMask, triggers, layersCurrent()}, true, impl_->rayHits);
  impl_->dynamics.rayTest(from, to, cb);
  if (cb.best.empty()) return std::nullopt;
  RaycastHit hit;
  // The fraction is of the whole ray, whose length is maxDistance: 0.25 of a reach of 40 is a
  // distance of 10.
  hit.distance = float(cb.best[0].fraction) * maxDistance;
  hit.point = origin + dir * hit.distance;
  hit.normal = glm::normalize(toGlm(cb.best[0].normal));
  hit.collider = cb.best[0].entry->collider;
  return hit;
}

namespace {

// Runs a ray that keeps every collider's nearest hit in the world's ray scratch, nearest first
// (equal distances in the colliders' id order, so the order does not depend on the broad phase).
// False when the ray is refused (no length, no reach, not finite).
bool collectRayHits(PhysicsWorld::Impl& impl, bool current, glm::vec3 origin, glm::vec3& direction, float& maxDistance,
                    uint32_t layerMask, Triggers triggers) {
  // Cleared before the checks, so a refused ray leaves no hits of an earlier one.
  impl.rayHits.clear();
  const float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0) || !finite(origin) || !std::isfinite(len)) return false;
  // The direction and the reach are changed in the caller's variables: rayHitOf() needs the unit
  // direction and the capped reach to turn fractions back into points.
  direction /= len;
  if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
  btVector3 from = toBt(origin), to = toBt(origin + direction * maxDistance);
  RayCollector cb({layerMask, triggers, current}, false, impl.rayHits);
  impl.dynamics.rayTest(from, to, cb);
  std::sort(impl.rayHits.begin(), impl.rayHits.end(), [](const RayHitScratch& a, const RayHitScratch& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.entry->id.value() < b.entry->id.value();
  });
  return true;
}

// Turns a scratch hit into a result. The direction and reach must be those collectRayHits() left
// behind, since the fraction is measured along that ray.
RaycastHit rayHitOf(const RayHitScratch& scratch, glm::vec3 origin, glm::vec3 unitDirection, float maxDistance) {
  RaycastHit h;
  h.distance = float(scratch.fraction) * maxDistance;
  h.point = origin + unitDirection * h.distance;
  h.normal = glm::normalize(toGlm(scratch.normal));
  h.collider = scratch.entry->collider;
  return h;
}

}  // namespace

// Copies the hits out of the world's scratch, so the result stays valid when the next ray reuses
// it.
std::vector<RaycastHit> PhysicsWorld::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 uint32_t layerMask, Triggers triggers) {
  std::vector<RaycastHit> hits;
  if (!collectRayHits(*impl_, layersCurrent(), origin, direction, maxDistance, layerMask, triggers)) return hits;
  hits.reserve(impl_->rayHits.size());
  for (const RayHitScratch& scratch : impl_->rayHits) hits.push_back(rayHitOf(scratch, origin, direction, maxDistance));
  return hits;
}

int PhysicsWorld::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::span<RaycastHit> out,
                             uint32_t layerMask, Triggers triggers) {
  if (!collectRayHits(*impl_, layersCurrent(), origin, direction, maxDistance, layerMask, triggers)) return 0;
  const std::vector<RayHitScratch>& found = impl_->rayHits;
  // Writes the nearest hits that fit and returns how many were found. With 5 hits and room for 3,
  // it fills 3 and returns 5, so the caller must not read past its own span.
  for (size_t i = 0; i < found.size() && i < out.size(); ++i) out[i] = rayHitOf(found[i], origin, direction, maxDistance);
  return static_cast<int>(found.size());
}

namespace {

// Fills the overlap scratch with the colliders touching the sphere, in id order.
void collectSphereOverlaps(PhysicsWorld::Impl& impl, bool current, glm::vec3 center, float radius, uint32_t layerMask,
                           Triggers triggers) {
  std::vector<ColliderEntry*>& hits = impl.overlapHits;
  hits.clear();
  // Declared before the probe that points at it, so it is destroyed after it.
  std::optional<btSphereShape> probeShape;  // made only when a shape needs Bullet's own pair test
  std::optional<btCollisionObject> probe;
  const glm::vec3 reach(radius);
  // The box around the sphere only picks candidates; each must still pass the filter and then a
  // test against the sphere itself.
  impl.grid.visit(center - reach, center + reach, [&](GridRecord& r) {
    // The filter comes first, which spares refused colliders the shape test.
    if (!groupAccepts(r.group, r.entry, layerMask, triggers, current)) return;
    if (r.core != ShapeCore::Other) {
      if (!r.touchesSphere(center, radius)) return;
    } else {
      // Built for the first shape that needs it and used again for the others in this call.
      if (!probe) {
        probeShape.emplace(radius);
        probe.emplace();
        probe->setCollisionShape(&*probeShape);
        probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
      }
      TouchTest touch;
      impl.dynamics.contactPairTest(&*probe, r.entry->object.get(), touch);
      if (!touch.touching) return;
    }
    hits.push_back(r.entry);
  });
  // In the order of the colliders' ids, whatever cells they were found in.
  std::sort(hits.begin(), hits.end(),
            [](const ColliderEntry* a, const ColliderEntry* b) { return a->id.value() < b->id.value(); });
}

}  // namespace

int PhysicsWorld::overlapSphere(glm::vec3 center, float radius, std::span<Collider*> out, uint32_t layerMask,
                                Triggers triggers) {
  if (!(radius > 0) || !finite(center)) return 0;
  collectSphereOverlaps(*impl_, layersCurrent(), center, radius, layerMask, triggers);
  const std::vector<ColliderEntry*>& hits = impl_->overlapHits;
  // When the span is too short it receives the lowest ids, not the nearest colliders; the returned
  // count still covers all that were found.
  for (size_t i = 0; i < hits.size() && i < out.size(); ++i) out[i] = hits[i]->collider;
  return static_cast<int>(hits.size());
}

std::vector<Collider*> PhysicsWorld::overlapSphere(glm::vec3 center, float radius, uint32_t layerMask,
                                                   Triggers triggers) {
  std::vector<Collider*> result;
  if (!(radius > 0) || !finite(center)) return result;
  collectSphereOverlaps(*impl_, layersCurrent(), center, radius, layerMask, triggers);
  result.reserve(impl_->overlapHits.size());
  for (ColliderEntry* e : impl_->overlapHits) result.push_back(e->collider);
  return result;
}

std::vector<Collider*> PhysicsWorld::overlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                                                uint32_t layerMask, Triggers triggers) {
  std::vector<Collider*> result;
  // A box with any half extent of zero or less finds nothing.
  if (!finite(center) || !finite(halfExtents) || glm::any(glm::lessThanEqual(halfExtents, glm::vec3(0)))) return result;
  btBoxShape shape(toBt(halfExtents));
  ContactCollector cb;
  cb.filter = {layerMask, triggers, layersCurrent()};
  // The colliders land straight in the result in the order Bullet reports them; unlike
  // overlapSphere(), nothing sorts them by id.
  cb.grow = &result;
  probeContacts(impl_->dynamics, shape, btTransform(toBt(glm::normalize(rotation)), toBt(center)), cb);
  return result;
}

int PhysicsWorld::overlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, std::span<Collider*> out,
                             uint32_t layerMask, Triggers triggers) {
  if (!finite(center) || !finite(halfExtents) || glm::any(glm::lessThanEqual(halfExtents, glm::vec3(0)))) return 0;
  // Collects in a list the world keeps, so its capacity serves later calls; the part that fits is
  // then copied to the span.
  std::vector<Collider*>& hits = impl_->overlapBoxHits;
  hits.clear();
  btBoxShape shape(toBt(halfExtents));
  ContactCollector cb;
  cb.filter = {layerMask, triggers, layersCurrent()};
  cb.grow = &hits;
  probeContacts(impl_->dynamics, shape, btTransform(toBt(glm::normalize(rotation)), toBt(center)), cb);
  for (size_t i = 0; i < hits.size() && i < out.size(); ++i) out[i] = hits[i];
  // The number found, which may be larger than the span.
  return static_cast<int>(hits.size());
}

// Works in two passes: an overlap test at the origin gives the colliders touched from the start,
// at distance 0, and a sweep then adds those met on the way.
std::vector<RaycastHit> PhysicsWorld::sphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction,
                                                    float maxDistance, uint32_t layerMask, Triggers triggers) {
  std::vector<RaycastHit> hits;
  // A zero direction or zero reach is allowed: the sweep is skipped and only the starting overlaps
  // are returned.
  if (!(radius > 0) || !finite(origin) || !finite(direction) || maxDistance < 0) return hits;
  if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
  float len = glm::length(direction);
  glm::vec3 dir = len > 0 ? direction / len : glm::vec3(0);

  // Shapes the sphere already overlaps at the start.
  btSphereShape shape(radius);
  std::unordered_map<const ColliderEntry*, btVector3> starting;
  ContactCollector overlap;
  overlap.filter = {layerMask, triggers, layersCurrent()};
  overlap.points = &starting;
  probeContacts(impl_->dynamics, shape, btTransform(btQuaternion::getIdentity(), toBt(origin)), overlap);
  for (auto& [e, p] : starting) {
    RaycastHit h;
    h.distance = 0;
    h.point = toGlm(p);
    // A starting overlap has no surface met by the sweep, so its normal points back against the
    // cast; it is zero when the direction is.
    h.normal = -dir;
    h.collider = e->collider;
    hits.push_back(h);
  }

  if (len > 0 && maxDistance > 0) {
    SweepCollector sweep;
    sweep.filter = {layerMask, triggers, layersCurrent()};
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * maxDistance));
    impl_->dynamics.convexSweepTest(&shape, from, to, sweep, 0);
    for (auto& [e, r] : sweep.best) {
      // The sweep can meet a collider that was touched at the start; skipping it keeps one hit per
      // collider, the one at distance 0.
      if (starting.count(e)) continue;
      RaycastHit h;
      // This is how far the sphere's centre travels, not the distance to the contact point. A
      // sphere of radius 1 cast 20 units at a wall 10 away stops at fraction 0.45, so the distance
      // is 9 while the point lies 10 from the origin.
      h.distance = float(r.first) * maxDistance;
      h.point = toGlm(r.second.first);
      h.normal = glm::normalize(toGlm(r.second.second));
      h.collider = e->collider;
      hits.push_back(h);
    }
  }
  // Puts the starting overlaps ahead of every sweep hit with a positive distance.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace engine::physics

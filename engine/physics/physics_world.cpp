#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/trigger_listener.h"

namespace engine::physics {

namespace {

// The bytes of a collider's own fields from its centre (the centre, trigger flag, layers it meets
// and whether it hears triggers, then its class's: a capsule's radius, height and direction),
// which a visit reads.
constexpr size_t kColliderFieldBytes = sizeof(PhysicsSetting<glm::vec3>) + 2 * sizeof(PhysicsSetting<bool>) +
                                       sizeof(PhysicsSetting<uint32_t>) + 3 * sizeof(PhysicsSetting<float>);

PairKey keyOf(ObjectId x, ObjectId y) {
  uint64_t a = x.value(), b = y.value();
  return a < b ? PairKey{a, b} : PairKey{b, a};
}

ObjectId idFromValue(uint64_t v) { return ObjectId{uint32_t(v & 0xffffffffu), uint32_t(v >> 32)}; }

glm::vec3 absScale(const Transform& t) { return glm::abs(t.lossyScale()); }

bool nearlyEqual(glm::vec3 a, glm::vec3 b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(1e-6f))); }
bool nearlyEqual(glm::quat a, glm::quat b) { return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < 1e-7f; }

// c.attachedRigidBody() (`e` is c's entry): the body kept from the last walk while the objects
// it walked are unchanged, else a new walk (kept when it is at most kChainKept objects long).
// The last object's version covers its parent link (a move to another parent changes it), so a
// kept walk reads no parent past it.
RigidBody* attachedBody(ColliderEntry& e) {
  if (e.chainDepth > 0 && e.owner->hierarchyVersion() == e.ownVersion) {
    const GameObject* g = e.owner;
    int i = 1;
    for (; i < e.chainDepth; ++i) {
      g = g->parent();
      if (!g || g->hierarchyVersion() != e.chainVersion(i)) break;
    }
    if (i == e.chainDepth) return e.chainBody;
  }
  e.chainDepth = 0;
  e.chainBody = nullptr;
  e.chainFromBuild = false;
  int depth = 0;
  for (const GameObject* g = e.owner; g; g = g->parent()) {
    if (depth < ColliderEntry::kChainKept) e.chainVersion(depth) = g->hierarchyVersion();
    ++depth;
    if (RigidBody* body = g->getComponent<RigidBody>()) {
      e.chainBody = body;
      break;
    }
  }
  if (depth <= ColliderEntry::kChainKept) e.chainDepth = static_cast<int8_t>(depth);
  return e.chainBody;
}

// `body` is c.attachedRigidBody(), which the caller has already looked up; `shape` is c.shape().
BodyKind desiredKind(const Collider& c, GameObject& owner, ColliderShape shape, const RigidBody* body,
                     bool* dynamicOwner) {
  *dynamicOwner = false;
  if (!body) return BodyKind::Static;
  if (body->isKinematic || shape == ColliderShape::Mesh || &body->gameObject() != &owner) return BodyKind::Kinematic;
  // Only the first enabled collider on the body's own object carries the simulation. (A walk of
  // the component list rather than getComponents: this runs for every body on every step.)
  for (Component* comp : owner.components()) {
    auto* other = GameObject::match<Collider>(comp);
    if (!other || !other->isActiveAndEnabled() || other->shape() == ColliderShape::Mesh) continue;
    if (other != &c) return BodyKind::Kinematic;
    break;
  }
  *dynamicOwner = true;
  return BodyKind::Dynamic;
}

const SmallVector<ListenerCache::Item, 2>& listenersOn(ListenerCache& cache, GameObject& go) {
  if (cache.object != go.id().value() || cache.version != go.hierarchyVersion()) {
    cache.listeners.clear();
    for (Component* c : go.components())
      if (c->alive())
        if (auto* l = dynamic_cast<TriggerListener*>(c)) cache.listeners.push_back({c, l});
    cache.object = go.id().value();
    cache.version = go.hierarchyVersion();
  }
  return cache.listeners;
}

// `entryOf()` gives self's entry as it is now (callbacks may remove it), or null: then the
// components are cast one by one.
template <class EntryOf>
void listenersDeliver(PhysicsWorld::Impl& impl, EntryOf&& entryOf, Collider& self, Collider& other, int kind) {
  // kind: 0 enter, 1 stay, 2 exit
  if (impl.deliveryScratch.size() <= impl.deliveryDepth) impl.deliveryScratch.resize(impl.deliveryDepth + 1);
  const size_t level = impl.deliveryDepth++;
  auto deliverOn = [&](GameObject& go, ListenerCache* cache) {
    // A copy (reused from call to call): callbacks may add or destroy components.
    auto& todo = impl.deliveryScratch[level];
    if (cache) {
      const auto& listed = listenersOn(*cache, go);
      todo.assign(listed.begin(), listed.end());
    } else {
      todo.clear();
      for (Component* c : go.components())
        if (auto* l = dynamic_cast<TriggerListener*>(c)) todo.push_back({c, l});
    }
    for (size_t i = 0; i < todo.size(); ++i) {
      auto [c, l] = todo[i];
      if (!c->alive()) continue;
      if (kind == 0)
        l->onTriggerEnter(other);
      else if (kind == 1) {
        if (l->wantsTriggerStay()) l->onTriggerStay(other);
      } else
        l->onTriggerExit(other);
    }
  };
  GameObject& own = self.gameObject();
  const uint64_t removals = impl.removals;
  ColliderEntry* e = entryOf();
  deliverOn(own, e ? &e->ownListeners : nullptr);
  if (impl.removals != removals) e = entryOf();  // a callback removed colliders: look it up again
  if (RigidBody* body = e ? attachedBody(*e) : self.attachedRigidBody(); body && &body->gameObject() != &own) {
    deliverOn(body->gameObject(), e ? &e->bodyListeners : nullptr);
  }
  --impl.deliveryDepth;
}

std::unique_ptr<btCollisionShape> makeConvexShape(const ShapeParams& p, glm::vec3 s) {
  switch (p.kind) {
    case ColliderShape::Sphere:
      return std::make_unique<btSphereShape>(std::max(1e-4f, p.size.x * std::max({s.x, s.y, s.z})));
    case ColliderShape::Capsule: {
      int dir = std::clamp(int(p.size.z), 0, 2);
      float axisScale = s[dir];
      float sideScale = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
      float r = std::max(1e-4f, p.size.x * sideScale);
      float cyl = std::max(0.0f, p.size.y * axisScale - 2 * r);
      if (dir == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (dir == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderShape::Box:
      return std::make_unique<btBoxShape>(toBt(glm::max(glm::abs(p.size) * s * 0.5f, glm::vec3(1e-4f))));
    case ColliderShape::Mesh:
      break;
  }
  return nullptr;
}

}  // namespace

int ColliderEntry::layer() const { return collider ? collider->gameObject().layer() : -1; }

bool PhysicsWorld::Impl::LayerFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  namespace f = proxyflags;
  const int g0 = p0->m_collisionFilterGroup, g1 = p1->m_collisionFilterGroup;
  if (!(g0 & f::kManaged) || !(g1 & f::kManaged))  // not one of ours: Bullet's own rule
    return (g0 & p1->m_collisionFilterMask) != 0 && (g1 & p0->m_collisionFilterMask) != 0;
  const auto row0 = static_cast<uint32_t>(p0->m_collisionFilterMask);
  const auto row1 = static_cast<uint32_t>(p1->m_collisionFilterMask);
  if (!((row0 >> (g1 & f::kLayerBits)) & 1u) || !((row1 >> (g0 & f::kLayerBits)) & 1u)) return false;
  // Two triggers whose listeners act on no trigger: nobody acts on the pair's events.
  if (g0 & g1 & f::kDeafTrigger) return false;
  const int either = g0 | g1;
  // A dynamic body needs its contacts. Without one, nothing answers a contact: only a trigger
  // with a body on one side (its events) needs the pair. Kinematic characters therefore never
  // pair with the terrain or with each other.
  if (either & f::kDynamic) return true;
  return (either & f::kTrigger) && (either & f::kBody);
}

void StepWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
  // Appended last to the world's list (when it was not in it already): the candidates follow.
  if (!candidatesStale_ && object->getWorldArrayIndex() == m_collisionObjects.size() - 1 && mayBeAwake(*object))
    append(object);
}

void StepWorld::removeCollisionObject(btCollisionObject* object) {
  // (Bullet's removal of a rigid body goes through removeRigidBody, which follows it.)
  if (!btRigidBody::upcast(object)) followRemoval(*object);
  btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void StepWorld::removeRigidBody(btRigidBody* body) {
  followRemoval(*body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

bool StepWorld::listedLast(const btCollisionObject& o) const {
  return !candidates_.empty() && candidates_.back().proxy == o.getBroadphaseHandle();
}

void StepWorld::followRemoval(const btCollisionObject& o) {
  // Bullet's removal moves its last object into the gap. The list follows without a walk of the
  // world when the removed object and the last one are both listed (the last object's candidate
  // is the last one, which takes the removed one's place: every candidate before that place is
  // of an earlier object, every one after it of a later one) or both unlisted (nothing moves in
  // the list), and when the removed object is the last one. Otherwise (one of the two a sleeping
  // static collider) the list is taken again before its next use.
  if (candidatesStale_) return;
  const int index = o.getWorldArrayIndex(), n = m_collisionObjects.size();
  if (index < 0 || index >= n || m_collisionObjects[index] != &o) {
    candidatesStale_ = true;
    return;
  }
  const ColliderEntry* e = static_cast<const ColliderEntry*>(o.getUserPointer());
  const bool listed = mayBeAwake(o);
  const size_t place = e ? e->awakeIndex : candidates_.size();
  if (listed && (place >= candidates_.size() || candidates_[place].proxy != o.getBroadphaseHandle())) {
    candidatesStale_ = true;  // (not where its entry says: never so while the list is current)
    return;
  }
  const btCollisionObject& last = *m_collisionObjects[n - 1];
  if (&last == &o) {
    if (listed) {
      candidates_.pop_back();
      kept_.pop_back();
    }
    return;
  }
  const bool lastListed = mayBeAwake(last);
  if (!listed && !lastListed) return;
  if (!listed || !lastListed || !listedLast(last)) {
    candidatesStale_ = true;
    return;
  }
  candidates_[place] = candidates_.back();
  kept_[place] = kept_.back();
  candidates_.pop_back();
  kept_.pop_back();
  if (auto* moved = static_cast<ColliderEntry*>(last.getUserPointer())) moved->awakeIndex = uint32_t(place);
}

bool StepWorld::candidatesFollowTheWorld() {
  if (candidatesStale_) return true;  // taken again before their next use
  size_t at = 0;
  for (int i = 0, n = m_collisionObjects.size(); i < n; ++i) {
    const btCollisionObject* o = m_collisionObjects[i];
    if (!mayBeAwake(*o)) continue;
    if (at >= candidates_.size() || candidates_[at].proxy != o->getBroadphaseHandle()) return false;
    if (const auto* e = static_cast<const ColliderEntry*>(o->getUserPointer()); e && e->awakeIndex != at) return false;
    if (kept_[at]) {
      btVector3 lo, hi;
      o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
      const Awake& a = candidates_[at];
      for (int k = 0; k < 3; ++k)
        if (a.min[k] != lo[k] || a.max[k] != hi[k]) return false;
    }
    ++at;
  }
  return at == candidates_.size();
}

void StepWorld::append(btCollisionObject* o) {
  if (auto* e = static_cast<ColliderEntry*>(o->getUserPointer())) e->awakeIndex = uint32_t(candidates_.size());
  Awake a;
  a.proxy = o->getBroadphaseHandle();
  candidates_.push_back(a);
  kept_.push_back(0);  // the bounds pass computes them from the object first
}

void StepWorld::poseWritten(const ColliderEntry& e, const GridRecord* grid) {
  // A kinematic body is always listed, and its entry's index holds while the list is current (a
  // removal makes it stale; the list taken again gives every entry its new index).
  const uint32_t index = e.awakeIndex;
  if (candidatesStale_ || index >= candidates_.size()) return;
  // (A kinematic body is made awake for good and with no mass, which Bullet marks static: see
  // build. Its object's flags and state are not read here.)
  const btCollisionObject& o = *e.object;
  if (!grid || (grid->core != ShapeCore::Point && grid->core != ShapeCore::Segment)) {
    kept_[index] = 0;
    return;
  }
  // btSphereShape::getAabb and btCapsuleShape::getAabb at the pose, from the record's margin (the
  // radius) and its half axis in the shape's space (the half height along the capsule's axis,
  // zero across it: r + 0 is r, so the half extents are the capsule's own).
  const btTransform& t = o.getWorldTransform();
  const btVector3& center = t.getOrigin();
  const btScalar r = grid->margin;
  btVector3 lo, hi;
  if (grid->core == ShapeCore::Point) {
    const btVector3 extent(r, r, r);
    lo = center - extent;
    hi = center + extent;
  } else {
    const glm::vec3 axis = grid->localHalfAxis;
    const btVector3 halfExtents(r + axis.x, r + axis.y, r + axis.z);
    const btMatrix3x3 absBasis = t.getBasis().absolute();
    const btVector3 extent = halfExtents.dot3(absBasis[0], absBasis[1], absBasis[2]);
    lo = center - extent;
    hi = center + extent;
  }
  Awake& a = candidates_[index];
  for (int i = 0; i < 3; ++i) {
    a.min[i] = lo[i];
    a.max[i] = hi[i];
  }
  kept_[index] = 1;
}

std::vector<StepWorld::Awake>& StepWorld::awakeCandidates() {
  if (candidatesStale_) {
    candidates_.clear();
    kept_.clear();
    for (int i = 0, n = m_collisionObjects.size(); i < n; ++i)
      if (mayBeAwake(*m_collisionObjects[i])) append(m_collisionObjects[i]);
    candidatesStale_ = false;
  }
  return candidates_;
}

void StepWorld::saveKinematicState(btScalar) {
  // Done by PhysicsWorld::sync before the step (see the class comment).
}

void StepWorld::updateAabbs() {
  // Bullet's own loop (every awake object, in the world's order), fetching ahead what the update
  // of an object reads: the object, then its shape and broadphase proxy (for bounds kept: the
  // proxy and its tree leaf). Forced to update every object, it visits every object.
  if (m_forceUpdateAllAabbs) {
    for (int i = 0, n = m_collisionObjects.size(); i < n; ++i) updateBounds(m_collisionObjects[i], kNotListed);
    return;
  }
  std::vector<Awake>& objects = awakeCandidates();
  for (size_t i = 0, n = objects.size(); i < n; ++i) {
    if (i + 8 < n && !kept_[i + 8]) prefetchBounded(*objects[i + 8].object());
    if (i + 4 < n) {
      __builtin_prefetch(objects[i + 4].proxy);
      if (!kept_[i + 4]) __builtin_prefetch(objects[i + 4].object()->getCollisionShape());
    }
    if (i + 2 < n)  // the proxy's tree leaf (our broadphase is a btDbvtBroadphase)
      __builtin_prefetch(static_cast<const btDbvtProxy*>(objects[i + 2].proxy)->leaf);
    if (kept_[i]) {
      updateKeptBounds(objects[i]);  // a kinematic body is always active
    } else if (btCollisionObject* o = objects[i].object(); o->isActive()) {
      updateBounds(o, i);
    }
  }
}

void StepWorld::updateBounds(btCollisionObject* o, size_t index) {
  // btCollisionWorld::updateSingleAabb, which for an object that is not a dynamic rigid body
  // takes its shape's bounds at its pose, widened by the contact threshold, to the broadphase
  // (asking the object's type only when it is a dynamic one: that word sits on a line of its own).
  if (!o->isStaticOrKinematicObject()) {
    updateSingleAabb(o);
    return;
  }
  btVector3 minAabb, maxAabb;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), minAabb, maxAabb);
  if (index != kNotListed && keepable(*o)) {
    Awake& a = candidates_[index];
    for (int i = 0; i < 3; ++i) {
      a.min[i] = minAabb[i];
      a.max[i] = maxAabb[i];
    }
    kept_[index] = 1;
  }
  const btVector3 contactThreshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  minAabb -= contactThreshold;
  maxAabb += contactThreshold;
  if (o->isStaticObject() || (maxAabb - minAabb).length2() < btScalar(1e12)) {
    m_broadphasePairCache->setAabb(o->getBroadphaseHandle(), minAabb, maxAabb, m_dispatcher1);
  } else {
    updateSingleAabb(o);  // Bullet's handling of bounds too large to be right
  }
}

void StepWorld::updateKeptBounds(const Awake& a) {
  // updateBounds of a kinematic body marked static, from its kept bounds.
  const btVector3 contactThreshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  const btVector3 minAabb = btVector3(a.min[0], a.min[1], a.min[2]) - contactThreshold;
  const btVector3 maxAabb = btVector3(a.max[0], a.max[1], a.max[2]) + contactThreshold;
  m_broadphasePairCache->setAabb(a.proxy, minAabb, maxAabb, m_dispatcher1);
}

void StepDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                               btDispatcher* dispatcher) {
  struct Callback : btOverlapCallback {
    StepDispatcher& self;
    const btDispatcherInfo& info;
    const btBroadphasePair* pairs;
    const btBroadphasePair* end;
    Callback(StepDispatcher& d, const btDispatcherInfo& i, btOverlappingPairCache& cache)
        : self(d), info(i), pairs(cache.getOverlappingPairArrayPtr()), end(pairs + cache.getNumOverlappingPairs()) {}
    static const btCollisionObject* objectOf(const btBroadphaseProxy* p) {
      return static_cast<const btCollisionObject*>(p->m_clientObject);
    }
    bool processOverlap(btBroadphasePair& pair) override {
      // The pairs are visited in the array's order; a pair outside it (another cache) fetches nothing.
      const btBroadphasePair* at = &pair;
      if (at >= pairs && at < end) {
        if (end - at > 8) {
          __builtin_prefetch(at[8].m_pProxy0);
          __builtin_prefetch(at[8].m_pProxy1);
          __builtin_prefetch(at[8].m_algorithm);
        }
        if (end - at > 4) {
          for (const btBroadphaseProxy* p : {at[4].m_pProxy0, at[4].m_pProxy1}) {
            const char* o = reinterpret_cast<const char*>(objectOf(p));
            for (int line = 0; line < 5; ++line) __builtin_prefetch(o + 64 * line);
          }
        }
        if (end - at > 2) {
          __builtin_prefetch(objectOf(at[2].m_pProxy0)->getCollisionShape());
          __builtin_prefetch(objectOf(at[2].m_pProxy1)->getCollisionShape());
        }
      }
      (*self.getNearCallback())(pair, self, info);
      return false;
    }
  } callback(*this, info, *pairCache);
  pairCache->processAllOverlappingPairs(&callback, dispatcher, info);
}

void StepWorld::calculateSimulationIslands() {
  if (!nothingToSolve()) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void StepWorld::solveConstraints(btContactSolverInfo& solverInfo) {
  if (!nothingToSolve()) btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

StepDispatcher::StepDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  m_manifoldsPtr.reserve(kManifoldRoom);
}

btPersistentManifold* StepDispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
  btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
  if (m_manifoldsPtr.size() - 1 == bulletCapacity_) {  // Bullet's list would grow now
    bulletCapacity_ = bulletCapacity_ ? 2 * bulletCapacity_ : 1;
    listBlock_.grow(size_t(bulletCapacity_) * sizeof(btPersistentManifold*));
  }
  return m;
}

PhysicsWorld::Impl::Impl() {
  broadphase.m_releasepaircache = true;  // it frees the cache as it would its own
  // A moving body's tree box reaches ahead of it along each axis it moves on by its half size
  // (Bullet's velocity prediction; by default it reaches 5 cm round the body only), so a character
  // walking a few centimetres a step stays inside its box for several steps: its box is updated
  // in the tree and tested against the others about once in five steps instead of at every one.
  // Wider boxes only add candidate pairs: every pair is still decided by its shapes' contact.
  broadphase.setVelocityPrediction(kBoxPrediction);
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dynamics.setForceUpdateAllAabbs(false);
  // Room for the trigger deliveries of a frame from the start: callbacks nest a level or two
  // (a callback that disables a collider delivers its exits inside), and an object has a few
  // listeners. Deeper or longer lists grow as needed.
  deliveryScratch.resize(kDeliveryLevelsKept);
  for (auto& level : deliveryScratch) level.reserve(kListenersKept);
  // A removal ends every trigger pair of its collider: a cloud in a crowd has dozens.
  removalScratch.resize(kDeliveryLevelsKept);
  for (auto& level : removalScratch) level.reserve(kRemovalExitsKept);
  // A ray through a crowd meets a few dozen colliders at most: room for them, so that the first
  // rays of play (a press on the screen) allocate nothing.
  rayHits.reserve(64);
  // Room for kTriggerPairRoom trigger pairs from the start, not at the crowd's first new highs of
  // play: the map's buckets, and the pool's node blocks (the pool keeps what it handed out, so
  // pairs put in and taken out leave their nodes for later ones). Where the map keeps a pair
  // decides nothing: a step's exits and a removal's are told in their pairs' order.
  pairs.reserve(kTriggerPairRoom);
  for (uint64_t i = 1; i <= kTriggerPairRoom; ++i) pairs.emplace(PairKey{0, i}, TriggerPair{});
  pairs.clear();
}

void PhysicsWorld::Impl::linkPair(TriggerPairNode& n, ColliderEntry& a, ColliderEntry& b) {
  ColliderEntry* sides[2] = {&a, &b};
  for (int s = 0; s < 2; ++s) {
    ColliderEntry& e = *sides[s];
    n.second.next[s] = e.triggerPairs;
    n.second.prev[s] = nullptr;
    if (TriggerPairNode* head = e.triggerPairs) head->second.prev[head->first.a == e.id.value() ? 0 : 1] = &n;
    e.triggerPairs = &n;
  }
}

void PhysicsWorld::Impl::unlinkPair(TriggerPairNode& n, ColliderEntry* a, ColliderEntry* b) {
  ColliderEntry* sides[2] = {a, b};
  for (int s = 0; s < 2; ++s) {
    const uint64_t self = s == 0 ? n.first.a : n.first.b;
    auto sideIn = [self](const TriggerPairNode& m) { return m.first.a == self ? 0 : 1; };
    TriggerPairNode* next = n.second.next[s];
    TriggerPairNode* prev = n.second.prev[s];
    if (prev)
      prev->second.next[sideIn(*prev)] = next;
    else if (sides[s])
      sides[s]->triggerPairs = next;
    if (next) next->second.prev[sideIn(*next)] = prev;
  }
}

PhysicsWorld::Impl::~Impl() {
  for (ColliderEntry* e : order)
    if (e->object && e->inWorld) dynamics.removeCollisionObject(e->object.get());
  for (ColliderEntry* e : order) e->~ColliderEntry();
}

ColliderEntry* PhysicsWorld::Impl::newEntry() {
  if (freePlaces.empty()) {
    // As many new places as there are already (kEntryBlock at first), in one block.
    const size_t places = std::max(kEntryBlock, entryPlaces);
    entryBlocks.push_back(std::make_unique<EntryPlace[]>(places));
    entryPlaces += places;
    freePlaces.reserve(entryPlaces);
    EntryPlace* block = entryBlocks.back().get();
    for (size_t i = places; i-- > 0;) freePlaces.push_back(&block[i]);  // the first place is taken first
    keepPairRoom();
  }
  EntryPlace* place = freePlaces.back();
  freePlaces.pop_back();
  return new (place) ColliderEntry();
}

void PhysicsWorld::Impl::keepPairRoom() {
  // Past the room made with the world only: a scene's colliders stay within it.
  const size_t pairRoom = kPairsPerEntry * entryPlaces;
  if (pairRoom > size_t(kPairRoom)) {
    static_cast<PairCache*>(broadphase.getOverlappingPairCache())->keepRoom(int(pairRoom), int(entryPlaces));
    dispatcher.keepRoom(int(pairRoom));
  }
  const size_t triggerRoom = kTriggerPairsPerEntry * entryPlaces;
  if (triggerRoom > triggerPairRoom) {
    triggerPairRoom = triggerRoom;
    // The map's buckets and the pool's nodes, as at the start: stand-in pairs put in, then taken
    // out (no collider's id is 0).
    pairs.reserve(triggerRoom);
    const uint64_t standIns = triggerRoom - pairs.size();
    for (uint64_t i = 1; i <= standIns; ++i) pairs.emplace(PairKey{0, i}, TriggerPair{});
    for (uint64_t i = 1; i <= standIns; ++i) pairs.erase(PairKey{0, i});
    if (touching.capacity() < triggerRoom) touching.reserve(triggerRoom);
    if (events.capacity() < 2 * triggerRoom) events.reserve(2 * triggerRoom);
  }
}

void PhysicsWorld::Impl::deleteEntry(ColliderEntry* e) {
  e->~ColliderEntry();
  freePlaces.push_back(reinterpret_cast<EntryPlace*>(e));  // within the capacity reserved with its block
}

void PhysicsWorld::Impl::objectChanged(void* impl, GameObject& go) {
  auto& self = *static_cast<Impl*>(impl);
  const uint32_t index = go.id().index;
  if (index >= self.onObject.size()) return;
  for (ColliderEntry* e = self.onObject[index]; e; e = e->nextOnObject)
    if (e->owner == &go) self.list(*e);
}

void PhysicsWorld::Impl::link(ColliderEntry& e) {
  const uint32_t index = e.owner->id().index;
  if (index >= onObject.size()) onObject.resize(e.owner->world().slotListSize(index, onObject.size()));
  e.nextOnObject = onObject[index];
  onObject[index] = &e;
  e.owner->watchChanges(WatchKind::Physics);
}

void PhysicsWorld::Impl::unlink(ColliderEntry& e) {
  const uint32_t index = e.owner->id().index;
  if (index < onObject.size()) {
    for (ColliderEntry** at = &onObject[index]; *at; at = &(*at)->nextOnObject)
      if (*at == &e) {
        *at = e.nextOnObject;
        break;
      }
    if (!onObject[index]) e.owner->unwatchChanges(WatchKind::Physics);
  }
  e.nextOnObject = nullptr;
  e.listed = false;
}

void PhysicsWorld::Impl::reserveScratch() {
  // Room for a query's hits (at most one per collider), a step's kinematic bodies whose velocities
  // wait, and its touching trigger pairs and events (one pair per collider, each with an enter or
  // stay and an exit), grown along with the collider list: a frame's query or step then allocates
  // nothing. More pairs grow as needed.
  const size_t room = order.capacity();
  if (overlapHits.capacity() < room) overlapHits.reserve(room);
  if (dueScratch.capacity() < room) dueScratch.reserve(room);
  if (due.capacity() < room / 64 + 1) due.reserve(room / 64 + 1);
  if (touching.capacity() < room) touching.reserve(room);
  if (deferredKinematic.capacity() < room) deferredKinematic.reserve(room);
  if (events.capacity() < 2 * room) events.reserve(2 * room);
  dynamics.reserveCandidates(room);
}

GameObject* RaycastHit::object() const { return collider ? &collider->gameObject() : nullptr; }

PhysicsWorld::PhysicsWorld(World& world, float fixedStep)
    : matrix(LayerCollisionMatrix::project()),
      world_(world),
      fixedStep_(fixedStep > 0 ? fixedStep : 1.0f / 50.0f),
      impl_(std::make_unique<Impl>()) {
  impl_->proxyMatrix = matrix;
  if (world.service<PhysicsWorld>())
    log::error("PhysicsWorld: this World already has a physics world; the newer one replaces it");
  world.attachService(this);
  world.setChangeWatcher(WatchKind::Physics, &Impl::objectChanged, impl_.get());
  hookId_ = world.addHook(FramePhase::Fixed, HookOrder::Physics, [this](World& w) {
    accumulator_ += w.clock().deltaTime;
    int steps = 0;
    while (accumulator_ >= fixedStep_ && steps < maxStepsPerFrame) {
      step(fixedStep_);
      accumulator_ -= fixedStep_;
      ++steps;
    }
    if (accumulator_ >= fixedStep_) accumulator_ = 0;  // fell behind: drop the backlog rather than spiral
  });
  impl_->slotRoomHook = world.addHook(FramePhase::Late, HookOrder::Physics,
                                      [this](World& w) { impl_->followSlotRoom(w.slotCapacity()); });
  for (Collider* c : world.findAll<Collider>()) addCollider(*c);
}

PhysicsWorld::~PhysicsWorld() {
  world_.setChangeWatcher(WatchKind::Physics, nullptr, nullptr);
  world_.removeHook(hookId_);
  world_.removeHook(impl_->slotRoomHook);
  world_.detachService(this);
}

void PhysicsWorld::setFixedStep(float seconds) {
  if (!(seconds > 0)) {
    log::error("PhysicsWorld::setFixedStep: the step must be positive; keeping " + std::to_string(fixedStep_));
    return;
  }
  fixedStep_ = seconds;
}

WaitUntil PhysicsWorld::waitForNextStep() const {
  const World* w = &world_;
  uint64_t now = stepCount_;
  return WaitUntil{[w, now] {
    PhysicsWorld* p = w->service<PhysicsWorld>();
    return !p || p->stepCount() > now;
  }};
}

int PhysicsWorld::colliderCount() const {
  int n = 0;
  for (const ColliderEntry* e : impl_->order) n += e->inWorld ? 1 : 0;
  return n;
}

// Building ----------------------------------------------------------------------------------------

namespace {

// The query grid's record of a collider: its shape's core and margin as Bullet built them.
GridRecord describe(ColliderEntry& e) {
  GridRecord r;
  r.entry = &e;
  r.group = e.object->getBroadphaseHandle()->m_collisionFilterGroup;
  switch (e.shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      r.core = ShapeCore::Point;
      r.margin = static_cast<const btSphereShape&>(*e.shape).getRadius();
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(*e.shape);
      r.core = ShapeCore::Segment;
      r.margin = capsule.getRadius();
      r.localHalfAxis[capsule.getUpAxis()] = capsule.getHalfHeight();
      break;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(*e.shape);
      r.core = ShapeCore::Box;
      r.margin = box.getMargin();
      r.half = toGlm(box.getHalfExtentsWithoutMargin());
      break;
    }
    default:
      r.core = ShapeCore::Other;  // decided by Bullet's pair test
      break;
  }
  return r;
}

// Sets the record's placement and bounds from the Bullet object's pose.
void place(GridRecord& r, const btCollisionObject& object) {
  const btTransform& t = object.getWorldTransform();
  r.center = toGlm(t.getOrigin());
  const btMatrix3x3& m = t.getBasis();
  glm::vec3 extent(r.margin);
  switch (r.core) {
    case ShapeCore::Point:
      break;
    case ShapeCore::Segment:
      r.halfAxis = toGlm(m * toBt(r.localHalfAxis));
      extent += glm::abs(r.halfAxis);
      break;
    case ShapeCore::Box:
      for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) r.basis[col][row] = m[row][col];
      for (int axis = 0; axis < 3; ++axis)
        extent[axis] += std::abs(m[axis][0]) * r.half.x + std::abs(m[axis][1]) * r.half.y +
                        std::abs(m[axis][2]) * r.half.z;
      break;
    case ShapeCore::Other: {
      btVector3 lo, hi;
      object.getCollisionShape()->getAabb(t, lo, hi);
      r.min = toGlm(lo);
      r.max = toGlm(hi);
      return;
    }
  }
  r.min = r.center - extent;
  r.max = r.center + extent;
}

void gridInsert(QueryGrid& grid, ColliderEntry& e) {
  GridRecord r = describe(e);
  place(r, *e.object);
  grid.insert(r);
}

// The collider's Bullet object moved: its record follows.
void gridMove(QueryGrid& grid, const ColliderEntry& e) {
  if (e.gridIndex == QueryGrid::kNone) return;
  place(grid.record(e.gridIndex), *e.object);
  grid.relist(e.gridIndex);
}

// The collider's Bullet object was just moved to its object's pose (by a sync or a teleport): its
// grid record follows, and a kinematic body's kept bounds (StepWorld).
void poseMoved(PhysicsWorld::Impl& impl, const ColliderEntry& e) {
  gridMove(impl.grid, e);
  if (e.kind == BodyKind::Kinematic)
    impl.dynamics.poseWritten(e, e.gridIndex != QueryGrid::kNone ? &impl.grid.record(e.gridIndex) : nullptr);
}

void removeFromBullet(btDiscreteDynamicsWorld& dyn, QueryGrid& grid, ColliderEntry& e) {
  if (e.gridIndex != QueryGrid::kNone) grid.remove(e.gridIndex);
  if (e.object && e.inWorld) dyn.removeCollisionObject(e.object.get());
  e.inWorld = false;
  e.object.reset();
  e.shape.reset();
  e.meshBase.reset();
  e.meshArray.reset();
  e.meshRef.reset();
}

btTransform poseOf(const Collider& c) {
  btTransform t;
  t.setOrigin(toBt(c.worldCenter()));
  t.setRotation(toBt(c.transform().rotation()));
  return t;
}

int proxyGroup(const ColliderEntry& e) {
  namespace f = proxyflags;
  int g = f::kManaged | (std::clamp(e.builtLayer, 0, 31) & f::kLayerBits);
  if (e.builtLayer < 0 || e.builtLayer > 31) g |= f::kNoLayer;
  if (e.kind != BodyKind::Static) g |= f::kBody;
  if (e.kind == BodyKind::Dynamic) g |= f::kDynamic;
  if (e.trigger) g |= f::kTrigger;
  if (e.trigger && !e.builtHears) g |= f::kDeafTrigger;
  return g;
}

int proxyMask(const ColliderEntry& e, const LayerCollisionMatrix& matrix) {
  return static_cast<int>(e.builtLayer >= 0 && e.builtLayer < 32 ? matrix.row(e.builtLayer) & e.builtMeets : 0u);
}

void build(btDiscreteDynamicsWorld& dyn, QueryGrid& grid, ColliderEntry& e, glm::vec3 gravity,
           const LayerCollisionMatrix& matrix) {
  removeFromBullet(dyn, grid, e);
  e.posesKept = false;
  e.poseWritten = true;  // a new body: its velocities are computed at the next step
  e.kinematicSettled = false;
  e.angularKept = false;
  Collider& c = *e.collider;
  e.params = c.params();
  e.scale = absScale(c.transform());
  e.trigger = c.isTrigger;
  e.builtLayer = c.gameObject().layer();
  e.builtMeets = c.meetsLayers;
  e.builtHears = c.hearsTriggers;
  e.body = attachedBody(e);
  e.chainFromBuild = true;
  e.kind = desiredKind(c, *e.owner, e.params.kind, e.body.get(), &e.dynamicOwner);

  if (e.params.kind == ColliderShape::Mesh) {
    auto* mc = static_cast<MeshCollider*>(&c);
    if (!mc->mesh) return;  // not given yet
    if (mc->mesh->triangleCount() == 0 || !mc->mesh->valid()) {
      log::warning("MeshCollider on \"" + std::string(c.gameObject().name()) +
                   "\" has no valid mesh; it is left out of physics");
      return;
    }
    e.meshRef = mc->mesh;
    const TriangleMesh& m = *e.meshRef;
    e.meshArray = std::make_unique<btTriangleIndexVertexArray>(
        m.triangleCount(), reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())), int(3 * sizeof(uint32_t)),
        int(m.vertices.size()), const_cast<btScalar*>(&m.vertices[0].x), int(sizeof(glm::vec3)));
    e.meshBase = std::make_unique<btBvhTriangleMeshShape>(e.meshArray.get(), true);
    e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(e.meshBase.get(), toBt(e.scale));
  } else {
    e.shape = makeConvexShape(e.params, e.scale);
  }

  btTransform pose = poseOf(c);
  if (e.kind == BodyKind::Static) {
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setWorldTransform(pose);
    e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Asleep, like Bullet's own static bodies: the step's bounds pass skips it (a move updates its
    // bounds where it is written), and it meets only bodies that are awake, which is all a
    // contact with it can matter for. A static trigger stays awake: a body that fell asleep
    // inside a zone moved onto it must still be seen entering.
    if (!e.trigger) e.object->setActivationState(ISLAND_SLEEPING);
  } else {
    float mass = 0;
    btVector3 inertia(0, 0, 0);
    if (e.kind == BodyKind::Dynamic) {
      mass = e.body->mass > 0 ? e.body->mass : 1.0f;
      e.shape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e.shape.get(), inertia);
    info.m_startWorldTransform = pose;
    auto body = std::make_unique<btRigidBody>(info);
    if (e.kind == BodyKind::Kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Awake for good: Bullet never puts it to sleep (DISABLE_DEACTIVATION holds against every
      // request but a forced one, and nothing forces one), so the step's passes over kinematic
      // bodies never read their activation state. (With no mass, Bullet marks it static too.)
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    // Every sync sets a dynamic body's gravity from its own useGravity: the world's gravity,
    // which the step hands to every body that does not opt out, must not undo that.
    if (e.kind == BodyKind::Dynamic) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    e.object = std::move(body);
  }
  if (e.trigger) e.object->setCollisionFlags(e.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  const int group = proxyGroup(e), mask = proxyMask(e, matrix);
  keepOnObject(*e.object, e, group);
  if (e.kind == BodyKind::Static) {
    dyn.addCollisionObject(e.object.get(), group, mask);
  } else {
    auto* rb = static_cast<btRigidBody*>(e.object.get());
    dyn.addRigidBody(rb, group, mask);
    if (e.kind == BodyKind::Dynamic) {
      rb->setGravity(e.body->useGravity ? toBt(gravity) : btVector3(0, 0, 0));
      rb->setLinearVelocity(toBt(e.body->velocity()));
    }
  }
  e.inWorld = true;
  gridInsert(grid, e);
  e.lastWrittenPosition = c.transform().position();
  e.lastWrittenRotation = c.transform().rotation();
}

// c.params() for the collider of `e` (read straight off its class, known from the kind it was
// built with: the four collider classes are final and each has one kind), then c.worldCenter():
// the collider's header (its class and object) is not read.
ShapeParams paramsOf(const ColliderEntry& e) {
  const Collider& c = *e.collider;
  switch (e.params.kind) {
    case ColliderShape::Sphere:
      return static_cast<const SphereCollider&>(c).SphereCollider::params();
    case ColliderShape::Capsule:
      return static_cast<const CapsuleCollider&>(c).CapsuleCollider::params();
    case ColliderShape::Box:
      return static_cast<const BoxCollider&>(c).BoxCollider::params();
    case ColliderShape::Mesh:
      break;
  }
  return static_cast<const MeshCollider&>(c).MeshCollider::params();
}
btTransform poseOf(const ColliderEntry& e) {
  const Transform& t = e.owner->transform();
  btTransform pose;
  pose.setOrigin(toBt(t.transformPoint(e.collider->center)));
  pose.setRotation(toBt(t.rotation()));
  return pose;
}

ColliderEntry::LocalPose localPoseOf(const Transform& t) {
  return {t.localPosition(), t.localRotation(), t.localScale()};
}

bool samePose(const ColliderEntry::LocalPose& a, const ColliderEntry::LocalPose& b) {
  static_assert(sizeof(ColliderEntry::LocalPose) == 10 * sizeof(float), "no padding between the fields");
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A static collider checked in full by this sync and left as it was: its chain's poses are kept.
void keepStaticPoses(ColliderEntry& e) {
  e.posesKept = false;
  if (e.kind != BodyKind::Static || e.chainDepth == 0 || e.chainBody) return;
  const GameObject* g = e.owner;
  for (int i = 0; i < e.chainDepth; ++i, g = g->parent()) {
    if (!g) return;
    e.chainPoses[i] = localPoseOf(g->transform());
  }
  e.posesKept = g == nullptr;  // the kept walk reached the root
}

// Whether a full check of a static collider would find nothing to do: the objects up to the root
// are the ones kept, with the same versions and local poses (so the same world pose, scale and no
// body), and its own fields are as built.
bool staticUnchanged(const ColliderEntry& e) {
  if (!e.posesKept) return false;
  const Collider& c = *e.collider;
  if (c.isTrigger != e.trigger || c.meetsLayers != e.builtMeets || e.owner->layer() != e.builtLayer) return false;
  if (e.trigger && c.hearsTriggers != e.builtHears) return false;
  const GameObject* g = e.owner;
  for (int i = 0; i < e.chainDepth; ++i, g = g->parent()) {
    if (!g || g->hierarchyVersion() != e.chainVersion(i)) return false;
    if (!samePose(localPoseOf(g->transform()), e.chainPoses[i])) return false;
  }
  return g == nullptr && paramsOf(e) == e.params;
}

// handle.get() == body for a body attachedBody() returned (alive: a kept walk's body is one
// whose destruction was not requested, or its object's version would have changed), told by ids
// alone instead of a look-up in the object table.
bool sameBody(const Handle<RigidBody>& handle, const RigidBody* body) {
  if (!body) return handle.get() == nullptr;
  return handle.id() == body->id() && handle.tableId() == body->table().tableId();
}

bool needsRebuild(ColliderEntry& e) {
  const Collider& c = *e.collider;
  const RigidBody* body = attachedBody(e);  // once: it may walk the object and its parents
  bool owner = false;
  if (desiredKind(c, *e.owner, e.params.kind, body, &owner) != e.kind || owner != e.dynamicOwner) return true;
  if (c.isTrigger != e.trigger || !(paramsOf(e) == e.params)) return true;
  // The broadphase filters pairs by layer only when they first overlap: a layer change re-enters.
  if (e.owner->layer() != e.builtLayer || c.meetsLayers != e.builtMeets) return true;
  if (e.trigger && c.hearsTriggers != e.builtHears) return true;
  if (!nearlyEqual(absScale(e.owner->transform()), e.scale)) return true;
  // A body kept from the walk made when the collider was built is the built one.
  if (e.kind != BodyKind::Static && !e.chainFromBuild && !sameBody(e.body, body)) return true;
  return false;
}

// Whether two rotations are the same bit for bit.
bool sameBasis(const btMatrix3x3& a, const btMatrix3x3& b) {
  for (int r = 0; r < 3; ++r)
    if (std::memcmp(a[r].m_floats, b[r].m_floats, 3 * sizeof(btScalar)) != 0) return false;
  return true;
}

// Bullet's kinematic-state pass for one kinematic body (btDiscreteDynamicsWorld::saveKinematicState
// visits every awake kinematic body), except that a body not moved since a computation that was
// itself made without a move keeps its values: the same transforms and step give the same velocities.
// And a body whose rotation is the one its last computation began and ended at, for the same step,
// gets its angular velocities from that computation (they are what it would give again: Bullet
// derives them from the two rotations and the step alone); only the linear ones are computed,
// as Bullet computes them. `solverFree`: no dynamic body was in the last step, so no solver
// wrote a kinematic body's velocities since.
void saveKinematicState(ColliderEntry& e, btScalar step, bool sameStep, bool solverFree) {
  const bool moved = e.poseWritten;
  if (!moved && sameStep && e.kinematicSettled && !e.velocityOwed) return;
  auto* body = static_cast<btRigidBody*>(e.object.get());
  // (Bullet's pass passes over sleeping bodies; a kinematic body of ours never sleeps: see build.)
  const btTransform& from = body->getInterpolationWorldTransform();
  const btTransform& to = body->getWorldTransform();
  const bool oneRotation = sameBasis(from.getBasis(), to.getBasis());
  // (No body of ours has a motion state: bodies are made without one and never given one, so
  // Bullet's computation would not read one either.)
  if (oneRotation && e.angularKept && sameStep && solverFree) {
    // btRigidBody::saveKinematicState with the angular velocities left as they are (its linear
    // velocity as btTransformUtil::calculateVelocity computes it).
    const btVector3 linear = (to.getOrigin() - from.getOrigin()) / step;
    body->setLinearVelocity(linear);
    body->setInterpolationLinearVelocity(linear);
    body->setInterpolationWorldTransform(to);
  } else {
    body->saveKinematicState(step);
  }
  e.angularKept = oneRotation;
  e.poseWritten = false;
  e.kinematicSettled = !moved;
  e.velocityOwed = false;
}

// What saveKinematicState leaves of a body whose velocities nothing will read in this step: its
// start pose for the next computation, as Bullet sets it (its pose now).
void owedKinematicState(ColliderEntry& e) {
  auto* body = static_cast<btRigidBody*>(e.object.get());
  body->setInterpolationWorldTransform(body->getWorldTransform());
  e.angularKept = false;
  e.poseWritten = false;
  e.kinematicSettled = true;
  e.velocityOwed = true;
}

}  // namespace

void PhysicsWorld::addCollider(Collider& collider) {
  if (impl_->find(collider.id())) return;
  ColliderEntry* slot = impl_->newEntry();
  slot->collider = &collider;
  slot->owner = &collider.gameObject();
  slot->id = collider.id();
  slot->orderIndex = impl_->order.size();
  impl_->order.push_back(slot);
  impl_->reserveScratch();
  const ObjectId id = collider.id();
  if (id.index >= impl_->byIndex.size())
    impl_->byIndex.resize(collider.world().slotListSize(id.index, impl_->byIndex.size()));
  impl_->byIndex[id.index] = slot;
  impl_->link(*slot);
  impl_->list(*slot);  // its first sync checks it in full
  build(impl_->dynamics, impl_->grid, *slot, gravity, impl_->proxyMatrix);
}

void PhysicsWorld::removeCollider(Collider& collider) {
  ColliderEntry* found = impl_->find(collider.id());
  if (!found) return;
  // Its place is lent to the next entry only once this removal's exits are delivered.
  struct Release {
    Impl& impl;
    ColliderEntry* entry;
    ~Release() { impl.deleteEntry(entry); }
  } release{*impl_, found};
  ColliderEntry* const entry = found;
  ++impl_->removals;
  if (impl_->byIndex[entry->id.index] == entry) impl_->byIndex[entry->id.index] = nullptr;
  impl_->unlink(*entry);
  std::vector<ColliderEntry*>& order = impl_->order;
  // The last entry takes its place, and its due bit with it.
  const size_t last = order.size() - 1;
  if (impl_->isDue(last))
    impl_->markDue(entry->orderIndex);
  else
    impl_->clearDue(entry->orderIndex);
  impl_->clearDue(last);
  order[entry->orderIndex] = order.back();
  order[entry->orderIndex]->orderIndex = entry->orderIndex;
  order.pop_back();
  removeFromBullet(impl_->dynamics, impl_->grid, *entry);

  // End every trigger pair of this collider; both sides hear the exit.
  uint64_t self = collider.id().value();
  if (impl_->removalScratch.size() <= impl_->removalDepth) impl_->removalScratch.resize(impl_->removalDepth + 1);
  const size_t level = impl_->removalDepth++;
  struct Leave {
    size_t& depth;
    ~Leave() { --depth; }
  } leave{impl_->removalDepth};
  std::vector<Collider*>& others = impl_->removalScratch[level];
  others.clear();
  while (TriggerPairNode* p = entry->triggerPairs) {
    const bool selfFirst = p->first.a == self;
    const uint64_t other = selfFirst ? p->first.b : p->first.a;
    ColliderEntry* oe = impl_->find(idFromValue(other));
    if (oe) {
      others.push_back(oe->collider);
      --oe->pairCount;
    }
    --entry->pairCount;
    if (selfFirst)
      Impl::unlinkPair(*p, entry, oe);
    else
      Impl::unlinkPair(*p, oe, entry);
    impl_->pairs.erase(p->first);
  }
  // The exits come in the other colliders' id order, as a step's exits come in their pairs'
  // order: where the map keeps a pair depends on every other pair in it, so its order would make
  // what a removal tells first depend on pairs that have nothing to do with it.
  std::sort(others.begin(), others.end(),
            [](const Collider* x, const Collider* y) { return x->id().value() < y->id().value(); });
  for (size_t k = 0; k < others.size(); ++k) {
    Collider* other = others[k];
    if (!impl_->find(other->id())) continue;  // removed meanwhile, by a callback of an earlier exit
    ColliderEntry* removed = entry;
    listenersDeliver(*impl_, [removed] { return removed; }, collider, *other, 2);
    ColliderEntry* otherNow = impl_->find(other->id());
    if (!otherNow) continue;
    listenersDeliver(
        *impl_,
        [this, otherNow, other]() mutable {
          ColliderEntry* r = otherNow ? otherNow : impl_->find(other->id());
          otherNow = nullptr;
          return r;
        },
        *other, collider, 2);
  }
}

void PhysicsWorld::teleport(RigidBody& body) {
  // Walks the object's own list (no list of its colliders is made: a teleport happens in play).
  for (Component* component : body.gameObject().components()) {
    Collider* c = GameObject::match<Collider>(component);
    if (!c || !component->alive()) continue;
    ColliderEntry* e = impl_->find(c->id());
    if (!e || !e->object) continue;
    btTransform pose = poseOf(*c);
    e->object->setWorldTransform(pose);
    if (e->kind != BodyKind::Static) static_cast<btRigidBody*>(e->object.get())->setInterpolationWorldTransform(pose);
    e->poseWritten = true;
    e->angularKept = false;  // its start pose is this one now
    impl_->list(*e);
    e->lastWrittenPosition = c->transform().position();
    e->lastWrittenRotation = c->transform().rotation();
    if (e->inWorld) impl_->dynamics.updateSingleAabb(e->object.get());
    poseMoved(*impl_, *e);
  }
}

void PhysicsWorld::syncTransforms() { sync(false); }

void PhysicsWorld::sync(bool beforeStep) {
  // Every entry is checked in full when a layer, the matrix or the step length changed; otherwise
  // only the due ones: those whose objects changed or whose settings were assigned (listed), the
  // dynamic bodies and the kinematic bodies whose velocities are not settled.
  bool everything = impl_->layerChangesAtSync != world_.layerChangeCount();
  impl_->layerChangesAtSync = world_.layerChangeCount();  // the loop below rebuilds every changed layer
  if (!(impl_->proxyMatrix == matrix)) {
    everything = true;
    // The matrix changed: pairs that start overlapping from now on follow the new one (pairs
    // already found stay until they separate, as the broadphase decides a pair only once).
    impl_->proxyMatrix = matrix;
    for (ColliderEntry* ep : impl_->order)
      if (ep->object && ep->inWorld) ep->object->getBroadphaseHandle()->m_collisionFilterMask = proxyMask(*ep, matrix);
  }
  // Before a step Bullet runs, each kinematic body's velocities (Bullet's kinematic-state pass)
  // are computed here, right after its pose was written (StepWorld).
  const btScalar kinematicStep = beforeStep ? impl_->kinematicStep : 0;
  const bool sameStep = kinematicStep == impl_->lastKinematicStep;
  if (kinematicStep > 0 && !sameStep) everything = true;  // every kinematic body's velocities change
  if (kinematicStep > 0) impl_->lastKinematicStep = kinematicStep;
  const bool solverFree = !impl_->dynamicAtLastStep;
  bool dynamicNow = false;  // for the step this sync comes before
  // Kinematic velocities are read by the solver alone, which runs only in a step with a dynamic
  // body. While the world has none, a kinematic body's computation waits for the end of the sync:
  // if no dynamic body was built meanwhile, the body only takes its pose as its next start pose
  // (what Bullet's computation leaves besides the velocities) and owes its velocities; otherwise
  // it computes them then (its start pose is still the one Bullet's would have). Velocities are
  // Bullet's own function of the start pose, the pose and the step, so a body owing them computes
  // the very values at the first step with a dynamic body: that sync looks at every entry.
  const bool defer = kinematicStep > 0 && impl_->dynamics.getNonStaticRigidBodies().size() == 0;
  if (kinematicStep > 0 && !defer && impl_->velocitiesOwed) everything = true;
  std::vector<ColliderEntry*>& deferred = impl_->deferredKinematic;
  deferred.clear();
  // One entry's check and, when its object moved, the move (the loop below passes over static
  // colliders known to be unchanged).
  auto syncEntry = [&](ColliderEntry& e) {
    if (needsRebuild(e)) {
      build(impl_->dynamics, impl_->grid, e, gravity, impl_->proxyMatrix);
      return;
    }
    if (!e.object) return;
    if (e.kind == BodyKind::Static) keepStaticPoses(e);
    const Transform& tf = e.owner->transform();
    glm::vec3 pos = tf.position();
    glm::quat rot = tf.rotation();
    if (e.kind == BodyKind::Dynamic) {
      auto* rb = static_cast<btRigidBody*>(e.object.get());
      rb->setGravity(e.body->useGravity ? toBt(gravity) : btVector3(0, 0, 0));
      if (e.body->velocityPending_) {
        rb->setLinearVelocity(toBt(e.body->velocity_));
        rb->activate(true);
        e.body->velocityPending_ = false;
      }
    }
    if (nearlyEqual(pos, e.lastWrittenPosition) && nearlyEqual(rot, e.lastWrittenRotation)) return;
    // Moved by its object (or teleported): the body follows. (Written in place: setWorldTransform
    // would also count a revision in another line of the object, which nothing of ours or
    // Bullet's reads.)
    e.object->getWorldTransform() = poseOf(e);
    const btTransform& pose = e.object->getWorldTransform();
    e.poseWritten = true;
    if (e.kind == BodyKind::Dynamic) {
      static_cast<btRigidBody*>(e.object.get())->setInterpolationWorldTransform(pose);
      e.object->activate(true);
    }
    e.lastWrittenPosition = pos;
    e.lastWrittenRotation = rot;
    if (!beforeStep || e.kind == BodyKind::Static) impl_->dynamics.updateSingleAabb(e.object.get());
    poseMoved(*impl_, e);
  };
  const std::vector<ColliderEntry*>& order = impl_->order;
  // A quiet entry: nothing above its collider changed and none of its settings was assigned (it
  // would be listed otherwise), so only a kinematic body's pending velocities can call for work.
  auto quiet = [kinematicStep](const ColliderEntry& e) {
    if (e.listed || e.kind == BodyKind::Dynamic) return false;
    if (e.kind == BodyKind::Kinematic) {
      if (kinematicStep > 0 && (e.poseWritten || !e.kinematicSettled)) return false;
      if (e.chainBody && !e.chainBody->isKinematic) return false;
    }
    return true;
  };
  // Whether the entry needs a look at the next sync though nothing tells of it: a dynamic body
  // (the simulation moves it), a kinematic body whose velocities are not settled, and a collider
  // that follows a dynamic body kinematically.
  auto staysDue = [](const ColliderEntry& e) {
    if (e.kind == BodyKind::Dynamic) return true;
    if (e.kind != BodyKind::Kinematic) return false;
    return e.poseWritten || !e.kinematicSettled || (e.chainBody && !e.chainBody->isKinematic);
  };
  uint64_t visited = 0;
  auto visit = [&](ColliderEntry& e) {
    ++visited;
    e.listed = false;
    if (!staticUnchanged(e)) syncEntry(e);
    if (kinematicStep > 0 && e.kind == BodyKind::Kinematic && e.object) {
      if (!defer)
        saveKinematicState(e, kinematicStep, sameStep, solverFree);
      else if (e.poseWritten || !e.kinematicSettled)
        deferred.push_back(&e);
    }
    if (e.kind == BodyKind::Dynamic && e.object) dynamicNow = true;
  };
  // What the next entries' visits read comes in while this one is visited: the entry (its first
  // two lines; a static collider's kept poses), then its collider's fields and, for a body, the
  // parts of its Bullet object a move writes or a velocity computation reads, then the
  // collider's object (its layer, parent and version, and its transform) and body.
  auto fetchAhead = [](const ColliderEntry* in8, const ColliderEntry* in4, const ColliderEntry* in2) {
    if (in8) {
      __builtin_prefetch(in8);
      __builtin_prefetch(reinterpret_cast<const char*>(in8) + 64);
    }
    if (in4) {
      prefetchRange(&in4->collider->center, kColliderFieldBytes);
      if (in4->kind == BodyKind::Static) {
        __builtin_prefetch(in4->chainPoses);
      } else if (const btCollisionObject* o = in4->object.get()) {
        // (a body's object is a rigid body)
        prefetchMoved(*static_cast<const btRigidBody*>(o), in4->kind == BodyKind::Dynamic);
      }
    }
    if (in2) {
      const GameObject& go = *in2->owner;
      if (in2->kind == BodyKind::Static) {
        __builtin_prefetch(&go);
        __builtin_prefetch(&go.transform());
      } else {
        const char* from = reinterpret_cast<const char*>(&go);
        const char* to = reinterpret_cast<const char*>(&go.transform() + 1);
        for (const char* line = from; line < to; line += 64) __builtin_prefetch(line);
        if (in2->chainBody) {
          __builtin_prefetch(in2->chainBody);
          __builtin_prefetch(reinterpret_cast<const char*>(in2->chainBody) + 64);
        }
      }
    }
  };
  const size_t n = order.size();
  ++syncCounts_.syncs;
  if (!everything) {
    // Only the due entries, in the entries' order as the full walk below goes (builds and
    // rebuilds then happen in the same order, which Bullet's results follow). Every other entry
    // is quiet: its object, everything above it and its settings are as the last sync left them.
    std::vector<uint32_t>& places = impl_->dueScratch;
    places.clear();
    const std::vector<uint64_t>& due = impl_->due;
    for (size_t w = 0, words = due.size(); w < words; ++w)
      for (uint64_t bits = due[w]; bits; bits &= bits - 1)
        places.push_back(static_cast<uint32_t>(w * 64 + size_t(std::countr_zero(bits))));
    syncCounts_.looked += places.size();
    for (size_t k = 0, m = places.size(); k < m; ++k) {
      fetchAhead(k + 8 < m ? order[places[k + 8]] : nullptr, k + 4 < m ? order[places[k + 4]] : nullptr,
                 k + 2 < m ? order[places[k + 2]] : nullptr);
      ColliderEntry& e = *order[places[k]];
      if (!quiet(e)) visit(e);
      if (!staysDue(e)) impl_->clearDue(places[k]);
    }
  } else {
    syncCounts_.looked += n;
    for (size_t i = 0; i < n; ++i) {
      fetchAhead(i + 8 < n ? order[i + 8] : nullptr, i + 4 < n ? order[i + 4] : nullptr,
                 i + 2 < n ? order[i + 2] : nullptr);
      ColliderEntry& e = *order[i];
      visit(e);
      if (staysDue(e))
        impl_->markDue(i);
      else
        impl_->clearDue(i);
    }
  }
  if (defer) {
    if (!dynamicNow) {
      for (ColliderEntry* e : deferred) {
        owedKinematicState(*e);
        if (!staysDue(*e)) impl_->clearDue(e->orderIndex);
      }
      if (!deferred.empty()) impl_->velocitiesOwed = true;
    } else {
      // A dynamic body was built in this sync: the bodies looked at compute as they would have,
      // and so does every body owing its velocities from earlier syncs.
      for (ColliderEntry* e : deferred) saveKinematicState(*e, kinematicStep, sameStep, solverFree);
      if (impl_->velocitiesOwed)
        for (ColliderEntry* e : order)
          if (e->velocityOwed && e->kind == BodyKind::Kinematic && e->object)
            saveKinematicState(*e, kinematicStep, sameStep, solverFree);
      impl_->velocitiesOwed = false;
    }
  } else if (kinematicStep > 0) {
    impl_->velocitiesOwed = false;  // every entry was looked at (see above)
  }
  syncCounts_.visited += visited;
  if (kinematicStep > 0) impl_->dynamicAtLastStep = dynamicNow;
}

void PhysicsWorld::step(float dt) {
  if (impl_->delivering) {
    log::error("PhysicsWorld::step called from a trigger callback; the step is skipped");
    return;
  }
  if (!(dt > 0)) return;
  // Bullet runs a step of dt (and its kinematic-state pass) unless dt is too short to count.
  impl_->kinematicStep = btFuzzyZero(dt) ? btScalar(0) : btScalar(dt);
  sync(true);
  impl_->kinematicStep = 0;
  impl_->dynamics.setGravity(toBt(gravity));
  impl_->dynamics.stepSimulation(dt, 0, dt);
  ++stepCount_;

  // Dynamic bodies write their poses back to their objects (Bullet lists the dynamic ones: with
  // none, no entry needs a look).
  const bool anyDynamic = impl_->dynamics.getNonStaticRigidBodies().size() > 0;
  for (ColliderEntry* ep : impl_->order) {
    if (!anyDynamic) break;
    ColliderEntry& e = *ep;
    if (e.kind != BodyKind::Dynamic || !e.object || !e.body) continue;
    auto* rb = static_cast<btRigidBody*>(e.object.get());
    const btTransform& t = rb->getWorldTransform();
    Transform& tf = e.collider->transform();
    glm::quat rot = toGlm(t.getRotation());
    glm::vec3 offset = rot * (tf.lossyScale() * e.collider->center.value());
    tf.setPositionAndRotation(toGlm(t.getOrigin()) - offset, rot);
    e.lastWrittenPosition = tf.position();
    e.lastWrittenRotation = tf.rotation();
    e.body->velocity_ = toGlm(rb->getLinearVelocity());
    gridMove(impl_->grid, e);
  }

  // Trigger pairs touching in this step: new ones enter, known ones stay, known ones not seen exit.
  // Each side is read from its Bullet object alone (what build() kept there: the entry, the id
  // and the proxy group), so a manifold costs its own lines and its two objects' instead of a
  // walk through entries, colliders and objects; the manifolds and objects ahead are fetched
  // while this one is read. Right after the sync no layer has changed (layersCurrent), so the
  // layers kept are the objects' own.
  std::vector<PairKey>& touching = impl_->touching;
  touching.clear();
  btDispatcher& disp = impl_->dispatcher;
  const bool layersNow = layersCurrent();
  btPersistentManifold** manifolds = disp.getInternalManifoldPointer();
  for (int i = 0, n = disp.getNumManifolds(); i < n; ++i) {
    if (i + 8 < n) prefetchManifold(*manifolds[i + 8]);
    if (i + 4 < n) {
      prefetchSide(manifolds[i + 4]->getBody0());
      prefetchSide(manifolds[i + 4]->getBody1());
    }
    btPersistentManifold* m = manifolds[i];
    const btCollisionObject* oa = m->getBody0();
    const btCollisionObject* ob = m->getBody1();
    if (!entryOf(oa) || !entryOf(ob)) continue;
    const int ga = keptGroup(*oa), gb = keptGroup(*ob);
    namespace f = proxyflags;
    if (!((ga | gb) & f::kTrigger)) continue;
    if (!((ga | gb) & f::kBody)) continue;
    auto layerOf = [layersNow](const btCollisionObject& o, int group) {
      return layersNow && !(group & f::kNoLayer) ? group & f::kLayerBits : entryOf(&o)->layer();
    };
    if (!matrix.meets(layerOf(*oa, ga), layerOf(*ob, gb))) continue;
    bool touchingNow = false;
    for (int j = 0; j < m->getNumContacts() && !touchingNow; ++j)
      touchingNow = m->getContactPoint(j).getDistance() <= 0;
    if (touchingNow) touching.push_back(keyOf(keptId(*oa), keptId(*ob)));
  }
  std::sort(touching.begin(), touching.end(),
            [](const PairKey& x, const PairKey& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  touching.erase(std::unique(touching.begin(), touching.end()), touching.end());

  using Event = Impl::TriggerEvent;
  std::vector<Event>& events = impl_->events;
  events.clear();
  const uint64_t seen = stepCount_;
  for (const PairKey& k : touching) {
    auto it = impl_->pairs.find(k);
    if (it == impl_->pairs.end()) {
      events.push_back({k, 0});
    } else {
      it->second.lastSeen = seen;
      events.push_back({k, 1});
    }
  }
  const size_t firstExit = events.size();
  for (auto& [k, state] : impl_->pairs)
    if (state.lastSeen != seen) events.push_back({k, 2});
  // A stable order (enters and stays by pair, then exits by pair) keeps runs reproducible.
  std::sort(events.begin() + static_cast<std::ptrdiff_t>(firstExit), events.end(),
            [](const Event& x, const Event& y) { return x.key.a != y.key.a ? x.key.a < y.key.a : x.key.b < y.key.b; });

  impl_->delivering = true;
  // Pairs end only through removals (and this loop's own exits): while no collider was removed
  // since the events were listed, every enter and stay still has its pair.
  const uint64_t removalsAtEvents = impl_->removals;
  auto pairGone = [&](const PairKey& key) { return impl_->removals != removalsAtEvents && !impl_->pairs.count(key); };
  // What the events ahead read comes in while one is delivered: their index slots, then their
  // entries (the id, the listener caches and the kept walk), then their colliders. Only the index
  // table and entries alive now are read for it (callbacks may remove colliders at any time).
  auto slotOf = [this](uint64_t idValue) -> ColliderEntry* const* {
    const uint32_t index = idFromValue(idValue).index;
    return index < impl_->byIndex.size() ? &impl_->byIndex[index] : nullptr;
  };
  for (size_t i = 0, n = events.size(); i < n; ++i) {
    if (i + 6 < n) {
      for (uint64_t v : {events[i + 6].key.a, events[i + 6].key.b})
        if (ColliderEntry* const* slot = slotOf(v)) __builtin_prefetch(slot);
    }
    if (i + 3 < n) {
      for (uint64_t v : {events[i + 3].key.a, events[i + 3].key.b})
        if (ColliderEntry* const* slot = slotOf(v); slot && *slot) {
          const ColliderEntry* e = *slot;
          __builtin_prefetch(e);
          __builtin_prefetch(reinterpret_cast<const char*>(e) + 64);
          __builtin_prefetch(&e->ownListeners);
          __builtin_prefetch(&e->bodyListeners);
        }
    }
    if (i + 1 < n) {
      for (uint64_t v : {events[i + 1].key.a, events[i + 1].key.b})
        if (ColliderEntry* const* slot = slotOf(v); slot && *slot && (*slot)->id.value() == v)
          __builtin_prefetch((*slot)->collider);
    }
    const Event& ev = events[i];
    ColliderEntry* a = impl_->find(idFromValue(ev.key.a));
    ColliderEntry* b = impl_->find(idFromValue(ev.key.b));
    if (ev.kind == 2) {
      auto at = impl_->pairs.find(ev.key);
      if (at == impl_->pairs.end()) continue;  // already ended by a removal
      // (A pair still kept has both sides: a removal ends every pair of its collider.)
      Impl::unlinkPair(*at, a, b);
      impl_->pairs.erase(at);
      if (a) --a->pairCount;
      if (b) --b->pairCount;
      if (!a || !b) continue;
    } else {
      if (!a || !b) continue;
      if (ev.kind == 0) {
        if (auto [at, made] = impl_->pairs.try_emplace(ev.key, TriggerPair{seen}); made) {
          ++a->pairCount;
          ++b->pairCount;
          Impl::linkPair(*at, *a, *b);
        } else {
          at->second.lastSeen = seen;
        }
      } else if (pairGone(ev.key))
        continue;
    }
    Collider* ca = a->collider;
    Collider* cb = b->collider;
    // The entry found now first, then (after callbacks ran) looked up again.
    auto entryNow = [this](ColliderEntry* known, Collider* c) {
      return [this, known, c]() mutable {
        ColliderEntry* r = known ? known : impl_->find(c->id());
        known = nullptr;
        return r;
      };
    };
    listenersDeliver(*impl_, entryNow(a, ca), *ca, *cb, ev.kind);
    ColliderEntry* bNow = impl_->find(cb->id());
    if (!bNow || !impl_->find(ca->id())) continue;
    if (ev.kind != 2 && pairGone(ev.key)) continue;
    listenersDeliver(*impl_, entryNow(bNow, cb), *cb, *ca, ev.kind);
  }
  impl_->delivering = false;
}

}  // namespace engine::physics

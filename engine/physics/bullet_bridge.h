// Internal to engine/physics: the Bullet side of PhysicsWorld. Never included by other modules.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/core/small_vector.h"
#include "engine/physics/collider.h"
#include "engine/physics/pair_cache.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/query_grid.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/trigger_listener.h"

namespace engine::physics {

inline btVector3 toBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

enum class BodyKind : uint8_t { Static, Kinematic, Dynamic };

/// The trigger listeners among one object's components, as of the object's hierarchy version
/// (which changes whenever a component is added or its destruction requested): delivering an
/// event then casts nothing. Only components alive when listed are kept, so a listed one that
/// is destroyed later changes the version before it goes.
/// The first listeners sit in the cache itself (an object has one or two), so listing them
/// allocates nothing.
struct ListenerCache {
  struct Item {
    Component* component;
    TriggerListener* listener;
  };
  uint64_t object = 0;  // the object's id value (ids are never reused); 0: nothing listed
  uint64_t version = 0;
  SmallVector<Item, 2> listeners;
};

struct PairKey {
  uint64_t a = 0, b = 0;  // ObjectId values, a < b
  friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
  size_t operator()(const PairKey& k) const noexcept {
    return std::hash<uint64_t>{}(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
  }
};
/// A trigger pair's state: the last step that saw it touching, and its places in its two
/// colliders' lists of trigger pairs (side 0: the collider of PairKey::a, side 1: of b), so that a
/// removal finds its collider's pairs without walking every pair.
struct TriggerPair {
  uint64_t lastSeen = 0;
  std::pair<const PairKey, TriggerPair>* next[2] = {};
  std::pair<const PairKey, TriggerPair>* prev[2] = {};
};
using TriggerPairNode = std::pair<const PairKey, TriggerPair>;

/// One collider in the Bullet world. Owned by the Impl; the Bullet object's user pointer points here.
/// What every sync of a moving body reads and writes comes first, in two cache lines (a world of
/// thousands of moving bodies is bound by the memory a step reads); what building, removing and
/// trigger delivery use, a deeper kept walk and a static collider's kept poses follow.
struct alignas(64) ColliderEntry {
  static constexpr int kChainKept = 6;
  // A static collider's chain (the same objects, up to the root) with each object's local pose,
  // as of the last sync that checked it in full and left it as it was. While every version and
  // every pose is the same bit for bit, so are its world pose, scale and body: a sync then checks
  // only its own fields (static colliders of a scene mostly never move).
  struct LocalPose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };

  // (first line)
  Collider* collider = nullptr;  // valid while the entry exists (removed in the collider's onDisable)
  // The collider's object (a component's object never changes), so that a sync reads the
  // collider's own fields but not its header.
  GameObject* owner = nullptr;
  std::unique_ptr<btCollisionObject> object;
  // The collider's attachedRigidBody() as last walked, with the hierarchy versions of the objects
  // the walk visited (the collider's own first, kept here; the rest in chainVersions). While none
  // of them changed, none gained a component, had one's destruction requested or moved to another
  // parent, so the walk would find the same body (attachedBody() in physics_world.cpp). Walks
  // deeper than kChainKept are not kept.
  RigidBody* chainBody = nullptr;
  uint64_t ownVersion = 0;
  ShapeParams params;
  // (second line)
  glm::vec3 scale{1};
  glm::vec3 lastWrittenPosition{0};
  glm::quat lastWrittenRotation{1, 0, 0, 0};
  BodyKind kind = BodyKind::Static;
  bool trigger = false;
  bool dynamicOwner = false;  // the collider that carries its dynamic body's simulation
  bool inWorld = false;
  bool posesKept = false;  // chainPoses hold (see LocalPose)
  // A kinematic body's velocity bookkeeping (see PhysicsWorld::sync): its world pose was written
  // since its velocities were last computed; that computation was made without a move.
  bool poseWritten = false;
  bool kinematicSettled = false;
  // Its object (or one above it) changed since the last sync (see sync; its Impl::due bit is set).
  bool listed = false;
  // Its angular velocities (the body's own and interpolation ones) are those of its last
  // computation, which began and ended at one rotation, bit for bit (a body that only moves
  // along): while its start pose (the interpolation transform) is written by nothing but that
  // computation, a computation for the same step from the same rotation gives them again.
  bool angularKept = false;
  // chainBody is still the body `body` was taken from when the collider was built (no walk since),
  // so the two agree without reading the handle.
  bool chainFromBuild = false;
  // A kinematic body's velocities were left uncomputed (no dynamic body was in the step: see
  // PhysicsWorld::sync); its start pose (the interpolation transform) is still Bullet's.
  bool velocityOwed = false;
  int8_t chainDepth = 0;  // 0: nothing kept (see chainBody)
  int builtLayer = 0;
  uint32_t gridIndex = QueryGrid::kNone;  // its record in Impl::grid while in the Bullet world
  // Its Bullet object's place in the step's list of objects that may be awake (StepWorld), while
  // that list is current.
  uint32_t awakeIndex = 0;
  // (the rest)
  alignas(64) ObjectId id;
  Handle<RigidBody> body;
  uint64_t chainVersions[kChainKept - 1] = {};  // the versions of the walk's later objects

  size_t orderIndex = 0;  // where it sits in Impl::order
  // The collider's meetsLayers as built (in its proxy's mask), and its hearsTriggers (in its
  // proxy's group, for a trigger).
  uint32_t builtMeets = ~0u;
  bool builtHears = true;
  // The trigger pairs (Impl::pairs) this collider is a side of, and the first of them (the rest
  // follow through TriggerPair::next).
  uint32_t pairCount = 0;
  TriggerPairNode* triggerPairs = nullptr;
  ColliderEntry* nextOnObject = nullptr;  // the next entry of the same object (Impl::onObject)
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<const TriangleMesh> meshRef;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btBvhTriangleMeshShape> meshBase;
  ListenerCache ownListeners;   // on the collider's object
  ListenerCache bodyListeners;  // on its rigid body's object, when that is another one
  LocalPose chainPoses[kChainKept] = {};

  /// The hierarchy version kept for the walk's i-th object.
  uint64_t& chainVersion(int i) { return i == 0 ? ownVersion : chainVersions[i - 1]; }
  uint64_t chainVersion(int i) const { return i == 0 ? ownVersion : chainVersions[i - 1]; }

  ColliderEntry() = default;
  ColliderEntry(const ColliderEntry&) = delete;
  ColliderEntry& operator=(const ColliderEntry&) = delete;
  ~ColliderEntry() {  // the Bullet object before the shapes it uses, each shape before what it wraps
    object.reset();
    shape.reset();
    meshBase.reset();
    meshArray.reset();
  }

  int layer() const;
  bool hasBody() const { return kind != BodyKind::Static; }
};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // members with constructors: the layout is still fixed
static_assert(offsetof(ColliderEntry, scale) == 64 && offsetof(ColliderEntry, gridIndex) < 128 &&
                  offsetof(ColliderEntry, id) == 128,
              "what a sync of a moving body reads sits in the entry's first two lines");
#pragma GCC diagnostic pop

/// What the broadphase filter needs of a collider, kept in its proxy's filter group and mask so
/// that deciding a candidate pair reads nothing else: the group holds the layer (bits 0-4) and
/// the flags below, the mask holds the layer's row of the collision matrix.
namespace proxyflags {
constexpr int kLayerBits = 0x1f;
constexpr int kManaged = 1 << 8;  ///< a collider of ours (query probes lack it)
constexpr int kBody = 1 << 9;     ///< kinematic or dynamic
constexpr int kDynamic = 1 << 10;
constexpr int kTrigger = 1 << 11;
constexpr int kNoLayer = 1 << 12;  ///< built with a layer outside 0..31: no query takes it
constexpr int kDeafTrigger = 1 << 13;  ///< a trigger whose listeners act on no other trigger
}  // namespace proxyflags


/// One collider's nearest hit on a ray, collected while the ray runs.
struct RayHitScratch {
  const ColliderEntry* entry;
  btScalar fraction;
  btVector3 normal;
};

/// Bullet's world with some of its per-step passes made cheaper for a world of moving kinematic
/// characters, giving the same results:
/// - kinematic velocities (the velocity of each move, which a pushed dynamic body takes on) are
///   not computed in a pass of their own: PhysicsWorld::sync computes them for each body right
///   after writing its pose, while its memory is at hand (each body's values depend on nothing
///   but its own transforms and the step, so the order does not matter), and only for bodies
///   whose pose was written since or whose last computation still came from a move; the others
///   would get the same values again. The only caller of stepSimulation is PhysicsWorld::step,
///   right after that sync;
/// - without dynamic bodies, constraints or actions there are no islands to build or solve: the
///   island passes over every object are skipped;
/// - the bounds pass is Bullet's, with the next objects' memory fetched ahead;
/// - the kinematic-velocity and bounds passes visit only the objects that can be awake: every
///   rigid body and every static object added awake (our static triggers), in the world's order.
///   A static object added asleep (every other static collider) is passed over by Bullet's own
///   loops, and nothing wakes it: Bullet activates a static object only when forced, which only
///   its owner does (we never do), and its island passes skip static objects;
/// - a kinematic capsule or sphere keeps its shape's bounds at its pose in that list, taken when
///   its pose is written (by the sync or a teleport, from its query grid record, which holds the
///   shape's radius and half height as Bullet's bounds read them; by the bounds pass itself after
///   a build): the bounds pass then reads the list and the broadphase proxy alone, not the object
///   and its shape. A kinematic body never sleeps and nothing else moves it, so the kept bounds
///   are the ones Bullet's pass would compute (the same computation, from the same pose and
///   dimensions).
class StepWorld : public btDiscreteDynamicsWorld {
 private:
  /// An object that may be awake (its proxy's client), with its shape's bounds when kept.
  struct alignas(32) Awake {
    float min[3] = {}, max[3] = {};
    btBroadphaseProxy* proxy = nullptr;
    btCollisionObject* object() const { return static_cast<btCollisionObject*>(proxy->m_clientObject); }
  };
  static_assert(sizeof(Awake) == 32, "two to a cache line");
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void addCollisionObject(btCollisionObject* object, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* object) override;
  void removeRigidBody(btRigidBody* body) override;
  /// The pose of a kinematic body's object was just written and its grid record placed there: a
  /// capsule or sphere keeps its bounds, anything else (or one without a record) keeps none.
  void poseWritten(const ColliderEntry& e, const GridRecord* grid);
  /// Whether the list of objects that may be awake is the world's, in its order, with their
  /// entries' places and the bounds kept (or stale: taken again before its next use). For tests.
  bool candidatesFollowTheWorld();
  bool candidatesStale() const { return candidatesStale_; }
  /// Room for `objects` objects in the awake candidates' lists (grown with the collider list).
  void reserveCandidates(size_t objects) {
    if (candidates_.capacity() < objects) candidates_.reserve(objects);
    if (kept_.capacity() < objects) kept_.reserve(objects);
  }

 protected:
  void saveKinematicState(btScalar timeStep) override;
  void updateAabbs() override;
  /// updateSingleAabb with the same result, reading less of a static or kinematic object; a
  /// kinematic capsule or sphere keeps the bounds in candidate `index` (kNotListed: none).
  void updateBounds(btCollisionObject* object, size_t index);
  static constexpr size_t kNotListed = ~size_t(0);
  /// The same for bounds kept (of a kinematic body Bullet marks static: never checked for size).
  void updateKeptBounds(const Awake& awake);
  void calculateSimulationIslands() override;
  void solveConstraints(btContactSolverInfo& solverInfo) override;

 private:
  bool nothingToSolve() const {
    return m_nonStaticRigidBodies.size() == 0 && m_constraints.size() == 0 && m_actions.size() == 0;
  }
  static bool mayBeAwake(const btCollisionObject& o) {
    return !(o.isStaticObject() && o.getActivationState() == ISLAND_SLEEPING);
  }
  /// Whether the bounds of the object may be kept: a kinematic capsule or sphere that never sleeps
  /// (DISABLE_DEACTIVATION holds against every request but a forced one, which nothing makes) and
  /// that Bullet marks static as well (ours are made with no mass), so that its bounds are never
  /// checked for size.
  static bool keepable(const btCollisionObject& o) {
    if (!o.isKinematicObject() || !o.isStaticObject() || o.getActivationState() != DISABLE_DEACTIVATION) return false;
    const int type = o.getCollisionShape()->getShapeType();
    return type == CAPSULE_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE;
  }
  void append(btCollisionObject* o);
  /// Before Bullet removes `o` (moving its last object into the gap): the list does the same.
  void followRemoval(const btCollisionObject& o);
  bool listedLast(const btCollisionObject& o) const;
  /// The objects that may be awake, in the order of m_collisionObjects.
  std::vector<Awake>& awakeCandidates();
  // An addition appends to both lists, so the order holds; a removal moves the world's last
  // object into the gap, and so does the list (followRemoval); when it cannot, it is taken again
  // from the world before its next use (with no bounds kept: the pass computes them once).
  std::vector<Awake> candidates_;
  std::vector<uint8_t> kept_;  // per candidate: its bounds are kept (1) or not (0)
  bool candidatesStale_ = false;
};

/// Routes Bullet's allocations to the object memory (bullet_memory.cpp). Made first in every
/// Impl, so it is in place before any Bullet object exists; it stays for the whole process.
struct BulletMemory {
  BulletMemory();
};

/// Bullet's dispatcher, whose pass over the overlapping pairs (Bullet's own: each pair in the
/// pair cache's order through the near callback) fetches what the pairs ahead will read while one
/// is handled: their proxies, then their objects, then the objects' shapes.
/// Its list of contact manifolds has room for kManifoldRoom from the start (on the heap); a
/// stand-in takes from Bullet's regions the blocks the growing list would have taken there (see
/// RegionStandIn), so the regions hand out every other block as before.
class StepDispatcher : public btCollisionDispatcher {
 public:
  static constexpr int kManifoldRoom = 4096;
  explicit StepDispatcher(btCollisionConfiguration* config);
  /// Room for `manifolds` in the list, on the heap (the stand-in is untouched).
  void keepRoom(int manifolds) {
    if (m_manifoldsPtr.capacity() < manifolds) m_manifoldsPtr.reserve(manifolds);
  }
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;

 private:
  int bulletCapacity_ = 0;  // what Bullet's list would hold now (it begins empty)
  RegionStandIn listBlock_;
};

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  /// The tree's velocity prediction (see the constructor).
  static constexpr btScalar kBoxPrediction = 1;
  /// Pairs the broadphase holds before its cache grows (a crowd's triggers meet many bodies).
  static constexpr int kPairRoom = 4096;
  BulletMemory memory;
  btDefaultCollisionConfiguration config;
  StepDispatcher dispatcher{&config};
  // The cache is made where the broadphase would make its own, and freed by it (the constructor
  // hands it over).
  btDbvtBroadphase broadphase{new PairCache(kPairRoom)};
  btSequentialImpulseConstraintSolver solver;
  StepWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  struct LayerFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  } filter;

  // Every entry, in a flat list that the per-step passes walk (owned: see newEntry). Removal
  // swaps the last entry into the gap.
  std::vector<ColliderEntry*> order;
  // Entries live in blocks, made as needed and kept: a removed entry's place is lent to the next
  // one, so colliders that come and go allocate nothing once the blocks hold as many as ever lived
  // at once, and entries made together (a scene's build) sit together. A new block has as many
  // places as the blocks before it (kEntryBlock at first): a crowd that keeps growing finds its
  // room made well before its new highs (when it passed half of them), for at most as many places
  // again.
  static constexpr size_t kEntryBlock = 64;
  struct alignas(ColliderEntry) EntryPlace {
    unsigned char bytes[sizeof(ColliderEntry)];
  };
  std::vector<std::unique_ptr<EntryPlace[]>> entryBlocks;
  size_t entryPlaces = 0;               // in every block
  std::vector<EntryPlace*> freePlaces;  // taken from the back
  ColliderEntry* newEntry();
  /// The pairs' room follows the entries' (see keepPairRoom): a crowd pressed together has about
  /// eight broadphase pairs and four trigger pairs a collider (10,000 monsters fighting: ~88,000
  /// and ~45,000 of 10,900 colliders, still rising). Made when a new entry block is, so a crowd
  /// has it from about half its later highs on, before play's frames need it.
  static constexpr size_t kPairsPerEntry = 8;
  static constexpr size_t kTriggerPairsPerEntry = 4;
  void keepPairRoom();
  void deleteEntry(ColliderEntry* e);
  /// Sizes the scratch lists of queries and steps for the colliders' count (see physics_world.cpp).
  void reserveScratch();
  QueryGrid grid;                           // what sphere overlaps walk (query_grid.h)
  std::vector<ColliderEntry*> overlapHits;  // scratch of one sphere overlap
  std::vector<Collider*> overlapBoxHits;    // scratch of one box overlap into a caller's span
  std::vector<RayHitScratch> rayHits;       // scratch of one ray (physics_queries.cpp)
  // Overlapping trigger pairs, each with the last step that saw it touching. Kept from step to
  // step: a step looks up the pairs it sees and ends those it did not see.
  // Their nodes come from a pool, so pairs that begin and end all the time allocate nothing once
  // the pool holds as many as ever overlapped at once.
  std::pmr::unsynchronized_pool_resource pairPool;
  std::pmr::unordered_map<PairKey, TriggerPair, PairKeyHash> pairs{&pairPool};
  /// Puts a pair just made into the lists of its colliders' entries, and takes one out (an entry
  /// already gone is passed as null).
  static void linkPair(TriggerPairNode& n, ColliderEntry& a, ColliderEntry& b);
  static void unlinkPair(TriggerPairNode& n, ColliderEntry* a, ColliderEntry* b);
  // Component lists copied for delivery, one per nesting level of trigger callbacks (a callback
  // may disable a collider, whose exits are delivered inside it).
  // A deque: a nested level added while an outer one is delivering leaves the outer list in place.
  std::deque<std::vector<ListenerCache::Item>> deliveryScratch;
  size_t deliveryDepth = 0;
  static constexpr size_t kDeliveryLevelsKept = 4, kListenersKept = 8, kRemovalExitsKept = 256;
  static constexpr size_t kTriggerPairRoom = 2048;
  size_t triggerPairRoom = kTriggerPairRoom;  // made so far (keepPairRoom)
  // The colliders a removal ends pairs with, one list per nesting level of removals (an exit
  // callback may remove another collider).
  std::deque<std::vector<Collider*>> removalScratch;
  size_t removalDepth = 0;
  uint64_t removals = 0;  // colliders removed so far (entries kept across a callback are checked by it)
  struct TriggerEvent {
    PairKey key;
    int kind;  // 0 enter, 1 stay, 2 exit
  };
  std::vector<PairKey> touching;     // scratch of one step
  std::vector<TriggerEvent> events;  // scratch of one step
  LayerCollisionMatrix proxyMatrix;  // the matrix the proxies' masks were taken from
  uint64_t layerChangesAtSync = 0;   // World::layerChangeCount() when the proxies' layers were taken
  // The step the sync before it computes kinematic velocities for (0: none, as for a sync for
  // queries or a step too short for Bullet to run), and the step length they were computed for last.
  btScalar kinematicStep = 0;
  btScalar lastKinematicStep = -1;
  // A dynamic body was in the world at the last step: the solver may then have written velocities
  // of kinematic bodies it met (see angularKept).
  bool dynamicAtLastStep = false;
  // Some kinematic body owes its velocities (ColliderEntry::velocityOwed), and the kinematic bodies
  // a sync with no dynamic body left for its end.
  bool velocitiesOwed = false;
  std::vector<ColliderEntry*> deferredKinematic;
  bool delivering = false;

  // The same entries by their collider's object-table index, for lookups (one array read and the
  // entry's own id instead of a hash-map node): ids are checked in full, so an index whose object
  // has changed reads as absent.
  std::vector<ColliderEntry*> byIndex;
  // The first entry of each object with colliders, by the object's table index (the rest follow
  // through nextOnObject): every collider's object is watched (GameObject::watchChanges), and a
  // change of it or above it (or an assignment of one of its colliders' or bodies' settings)
  // lists its entries.
  std::vector<ColliderEntry*> onObject;
  /// Both lists by table index follow the object table's room once a frame (a late hook), so the
  /// frame that grew the table (a scene's first frames building in code) sizes them too, not the
  /// first collider made past their old size in play.
  int slotRoomHook = 0;
  void followSlotRoom(size_t room) {
    if (byIndex.size() < room) byIndex.resize(room);
    if (onObject.size() < room) onObject.resize(room);
  }
  // The entries the next sync must look at, one bit per place in `order`: those listed since the
  // last sync, and those that need a look at every step whatever their objects do (dynamic bodies,
  // kinematic bodies whose velocities are not settled: see PhysicsWorld::sync). A removal moves
  // the last entry's bit with it.
  std::vector<uint64_t> due;
  std::vector<uint32_t> dueScratch;  // the places of one sync's due entries, in order
  void markDue(size_t place) {
    if (place / 64 >= due.size()) due.resize(place / 64 + 1, 0);
    due[place / 64] |= uint64_t(1) << (place % 64);
  }
  void clearDue(size_t place) {
    if (place / 64 < due.size()) due[place / 64] &= ~(uint64_t(1) << (place % 64));
  }
  bool isDue(size_t place) const { return place / 64 < due.size() && ((due[place / 64] >> (place % 64)) & 1u); }
  /// Lists the entries of `go` (the world's change watcher).
  static void objectChanged(void* impl, GameObject& go);
  void link(ColliderEntry& e);
  void unlink(ColliderEntry& e);
  void list(ColliderEntry& e) {
    e.listed = true;
    markDue(e.orderIndex);
  }

  ColliderEntry* find(ObjectId id) {
    ColliderEntry* e = id.index < byIndex.size() ? byIndex[id.index] : nullptr;
    return e && e->id == id ? e : nullptr;
  }
};

inline ColliderEntry* entryOf(const btCollisionObject* o) {
  return o ? static_cast<ColliderEntry*>(o->getUserPointer()) : nullptr;
}

/// What the step's pass over the contact manifolds reads of a collider, kept with its Bullet
/// object next to the user pointer (one cache line): the entry, the collider's id and the proxy
/// group it was built with (layer and flags, see proxyflags). Set when the object is built; the
/// object is rebuilt whenever any of them would change.
inline void keepOnObject(btCollisionObject& o, ColliderEntry& e, int group) {
  o.setUserPointer(&e);
  o.setUserIndex(static_cast<int>(e.id.index));
  o.setUserIndex2(static_cast<int>(e.id.generation));
  o.setUserIndex3(group);
}
inline ObjectId keptId(const btCollisionObject& o) {
  return ObjectId{static_cast<uint32_t>(o.getUserIndex()), static_cast<uint32_t>(o.getUserIndex2())};
}
inline int keptGroup(const btCollisionObject& o) { return o.getUserIndex3(); }
/// Where those fields sit in any Bullet object (a derived class may name protected members), and
/// the fields a step's per-object passes read of a static or kinematic object.
struct KeptFields : btCollisionObject {
  static constexpr void* btCollisionObject::*user() { return &KeptFields::m_userObjectPointer; }
  static constexpr int btCollisionObject::*group() { return &KeptFields::m_userIndex3; }
  static constexpr btBroadphaseProxy* btCollisionObject::*proxy() { return &KeptFields::m_broadphaseHandle; }
  static constexpr int btCollisionObject::*activation() { return &KeptFields::m_activationState1; }
};
/// Asks for the cache lines of [from, from + bytes) (a hint only: no memory is read).
inline void prefetchRange(const void* from, size_t bytes) {
  const auto first = reinterpret_cast<uintptr_t>(from) & ~uintptr_t(63);
  const auto last = reinterpret_cast<uintptr_t>(from) + bytes - 1;
  for (uintptr_t line = first; line <= last; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(line));
}
/// What a step's bounds pass reads of an object: its pose, then its proxy, shape, flags and
/// activation state (one run of fields).
inline void prefetchBounded(const btCollisionObject& o) {
  prefetchRange(&o.getWorldTransform(), sizeof(btTransform));
  const char* proxy = reinterpret_cast<const char*>(&(o.*KeptFields::proxy()));
  prefetchRange(proxy, size_t(reinterpret_cast<const char*>(&(o.*KeptFields::activation())) - proxy) + sizeof(int));
}
/// What a sync's move of a body writes and its velocity computation reads and writes: the pose,
/// the start pose and its velocities (one run), a dynamic body's flags and activation state, and
/// the body's own velocities.
inline void prefetchMoved(const btRigidBody& body, bool dynamic) {
  const char* pose = reinterpret_cast<const char*>(&body.getWorldTransform());
  prefetchRange(pose, size_t(reinterpret_cast<const char*>(&body.getInterpolationAngularVelocity() + 1) - pose));
  if (dynamic) {
    const char* proxy = reinterpret_cast<const char*>(&(body.*KeptFields::proxy()));
    prefetchRange(proxy, size_t(reinterpret_cast<const char*>(&(body.*KeptFields::activation())) - proxy) + sizeof(int));
  }
  const char* velocity = reinterpret_cast<const char*>(&body.getLinearVelocity());
  prefetchRange(velocity, size_t(reinterpret_cast<const char*>(&body.getAngularVelocity() + 1) - velocity));
}
/// Asks for the lines keepOnObject writes (a hint only: no memory is read).
inline void prefetchSide(const btCollisionObject* o) {
  if (!o) return;
  __builtin_prefetch(&(o->*KeptFields::user()));
  __builtin_prefetch(&(o->*KeptFields::group()));
}
/// Asks for what the step reads of a manifold: its first contact point and the body pointers
/// after the contact points.
inline void prefetchManifold(const btPersistentManifold& m) {
  const btManifoldPoint* points = &m.getContactPoint(0);
  __builtin_prefetch(&points->m_distance1);
  __builtin_prefetch(points + MANIFOLD_CACHE_SIZE);
}

/// Whether a query with this mask and trigger rule takes the collider behind this proxy. While no
/// object changed its layer since the last sync (`layersCurrent`), the layer and trigger flag kept
/// in the proxy are read, so rejecting a candidate touches nothing but the broadphase node;
/// otherwise the collider's object is asked for its layer now.
/// The same for a proxy's filter group and its entry (a grid record holds both).
inline bool groupAccepts(int group, const ColliderEntry* e, uint32_t layerMask, Triggers triggers,
                         bool layersCurrent) {
  namespace f = proxyflags;
  if (!(group & f::kManaged)) return false;
  if ((group & f::kTrigger) && triggers == Triggers::Ignore) return false;
  int layer = group & f::kLayerBits;
  if (!layersCurrent) {
    if (!e || !e->collider) return false;
    layer = e->layer();
  } else if (group & f::kNoLayer) {
    return false;
  }
  return layer >= 0 && layer < 32 && ((layerMask >> layer) & 1u) != 0;
}

inline bool queryAccepts(const btBroadphaseProxy* proxy, uint32_t layerMask, Triggers triggers, bool layersCurrent) {
  // The entry is read only when the kept layers may be stale (it lives with the Bullet object).
  const ColliderEntry* e =
      layersCurrent ? nullptr : entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  return groupAccepts(proxy->m_collisionFilterGroup, e, layerMask, triggers, layersCurrent);
}

}  // namespace engine::physics

// PhysicsWorld: the physics of one engine::World, on Bullet (single precision).
//
// Module rules:
// - Create one per World and keep it alive as long as the World runs (apps and tests own it:
//   `engine::physics::PhysicsWorld physics(world);`). Colliders find it with world.service<PhysicsWorld>().
//   It must be destroyed before its World.
// - It steps inside the World's frame, in the fixed phase, at a fixed rate (50 Hz by default)
//   driven by game time: frames shorter than a step run none, longer ones run several (at most
//   `maxStepsPerFrame`). step() can also be called by hand.
// - Before each step every collider is synced to its object's transform; after it, dynamic
//   bodies write their poses back and trigger events are delivered (trigger_listener.h).
// - Queries see the colliders as of the last sync; call syncTransforms() first to see objects
//   moved since then. Queries take a 32-bit layer mask (bit n = layer n) and whether triggers
//   count; the layer collision matrix does not filter queries.
// - Query results hold raw collider pointers valid until the end of the current frame: keep
//   handles (Handle<Collider>) across frames.
// - Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/sequence.h"
#include "engine/core/world.h"
#include "engine/physics/layer_collision_matrix.h"

namespace engine::physics {

class Collider;
class RigidBody;

/// Whether trigger colliders take part in a query.
enum class Triggers { Include, Ignore };

constexpr uint32_t kAllLayers = 0xffffffffu;

struct RaycastHit {
  glm::vec3 point{0};
  glm::vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* object() const;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world, float fixedStep = 1.0f / 50.0f);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return world_; }

  // Stepping ---------------------------------------------------------------------------------
  float fixedStep() const { return fixedStep_; }
  /// Seconds of game time per step; values <= 0 are refused (logged).
  void setFixedStep(float seconds);
  int maxStepsPerFrame = 8;
  glm::vec3 gravity{0, -9.81f, 0};
  /// The layer pairs that meet; a copy of LayerCollisionMatrix::project() at creation.
  LayerCollisionMatrix matrix;

  /// Runs one step of `dt` seconds now: sync, simulation, pose write-back, trigger events.
  void step(float dt);
  /// Steps run since creation.
  uint64_t stepCount() const { return stepCount_; }
  /// A sequence wait that ends after the next physics step has run.
  WaitUntil waitForNextStep() const;
  /// Moves every collider to its object's current pose (done before each step).
  void syncTransforms();

  // Queries ----------------------------------------------------------------------------------
  /// Nearest hit along the ray within maxDistance (direction need not be unit length; zero gives none).
  std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    uint32_t layerMask = kAllLayers, Triggers triggers = Triggers::Include);
  std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance, uint32_t layerMask = kAllLayers,
                                    Triggers triggers = Triggers::Include) {
    return raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
  }
  /// Every collider the ray hits (its nearest hit each), nearest first.
  std::vector<RaycastHit> raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     uint32_t layerMask = kAllLayers, Triggers triggers = Triggers::Include);
  /// The same into a caller's buffer, nearest first: returns how many colliders the ray hits,
  /// which may exceed out.size() (only the nearest out.size() are written). Allocates nothing once
  /// the world's ray scratch has grown to the largest answer.
  int raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::span<RaycastHit> out,
                 uint32_t layerMask = kAllLayers, Triggers triggers = Triggers::Include);
  /// Colliders overlapping the sphere, each once.
  std::vector<Collider*> overlapSphere(glm::vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                       Triggers triggers = Triggers::Include);
  /// The same into a caller's buffer: returns the number of colliders found, which may exceed
  /// out.size() (only the first out.size() are written). Allocates nothing.
  int overlapSphere(glm::vec3 center, float radius, std::span<Collider*> out, uint32_t layerMask = kAllLayers,
                    Triggers triggers = Triggers::Include);
  /// Colliders overlapping the oriented box (half extents along the rotated axes), each once.
  std::vector<Collider*> overlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation,
                                    uint32_t layerMask = kAllLayers, Triggers triggers = Triggers::Include);
  /// The same into `out` (as many as fit, in the same order); returns how many overlap. Allocates
  /// nothing once the world's scratch list has grown to the largest answer.
  int overlapBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, std::span<Collider*> out,
                 uint32_t layerMask = kAllLayers, Triggers triggers = Triggers::Include);
  /// A sphere swept along the direction: every collider it touches (nearest touch each), nearest
  /// first. Colliders already overlapping the sphere at the start are included with distance 0,
  /// normal opposite to the sweep and the point of contact on their surface.
  std::vector<RaycastHit> sphereCastAll(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                                        uint32_t layerMask = kAllLayers, Triggers triggers = Triggers::Include);

  /// Colliders in the physics world now.
  int colliderCount() const;

  /// What the syncs did since creation: how many ran, how many collider entries they looked at
  /// (every entry when a layer, the matrix or the step length changed; else only those whose
  /// objects or settings changed, dynamic bodies and kinematic bodies still settling their
  /// velocities) and how many of those they visited (checked against their objects).
  struct SyncCounts {
    uint64_t syncs = 0;
    uint64_t looked = 0;
    uint64_t visited = 0;
  };
  const SyncCounts& syncCounts() const { return syncCounts_; }

  struct Impl;

 private:
  friend class Collider;
  friend class RigidBody;
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  void teleport(RigidBody& body);
  /// syncTransforms; `beforeStep`: the step that follows refreshes the bounds of every moving
  /// body itself, so only static colliders moved by their objects refresh theirs here.
  void sync(bool beforeStep);
  /// No object changed its layer since the last sync: the layers kept with the proxies hold.
  bool layersCurrent() const;

  World& world_;
  float fixedStep_;
  double accumulator_ = 0;
  uint64_t stepCount_ = 0;
  SyncCounts syncCounts_;
  int hookId_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics

/*
 * Adds the collider types and the rigid body to the shared type registry, each under its base
 * type. Core types are registered first, and Collider precedes the four shapes that name it as
 * their base.
 */
#include "engine/physics/register_physics_types.h"

#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine::physics {

void registerPhysicsTypes() {
  registerCoreTypes();
  TypeRegistry& r = TypeRegistry::instance();
  r.add<Collider, Component>("Collider", "Engine");
  r.add<SphereCollider, Collider>("SphereCollider", "Engine");
  r.add<CapsuleCollider, Collider>("CapsuleCollider", "Engine");
  r.add<BoxCollider, Collider>("BoxCollider", "Engine");
  r.add<MeshCollider, Collider>("MeshCollider", "Engine");
  r.add<RigidBody, Component>("RigidBody", "Engine");
}

}  // namespace engine::physics

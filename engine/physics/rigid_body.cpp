/*
 * Moves a body by writing its object's transform first and then, if the world has a physics
 * service, telling it to teleport the body. Positions and rotations are read straight from the
 * transform.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {

void RigidBody::setPosition(glm::vec3 position) {
  transform().setPosition(position);
  if (PhysicsWorld* p = world().service<PhysicsWorld>()) p->teleport(*this);
}

void RigidBody::setRotation(glm::quat rotation) {
  transform().setRotation(rotation);
  if (PhysicsWorld* p = world().service<PhysicsWorld>()) p->teleport(*this);
}

glm::vec3 RigidBody::position() const { return transform().position(); }
glm::quat RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  // The visitor works on a plain bool; assigning it back goes through PhysicsSetting.
  bool kinematic = isKinematic;
  field(v, "isKinematic", kinematic);
  isKinematic = kinematic;
  field(v, "mass", mass);
  field(v, "useGravity", useGravity);
}

}  // namespace engine::physics

// RigidBody: makes the colliders of its object (and of descendants without a body of their own)
// move in the physics world instead of being static.
// - Kinematic (the default for game characters and projectiles): the body follows the object's
//   transform; it pushes dynamic bodies and raises trigger events.
// - Dynamic (`isKinematic` false): gravity and contacts move it; after each step the object's
//   position and rotation are written from the simulation. A dynamic body simulates with the
//   first collider on its own object; other colliders follow it kinematically.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/physics/physics_setting.h"

namespace engine::physics {

class RigidBody final : public Component {
 public:
  /// A PhysicsSetting: an assignment tells the physics world, which rebuilds the body's colliders.
  PhysicsSetting<bool> isKinematic{this, true};
  float mass = 1;  ///< kilograms, dynamic bodies only (values <= 0 count as 1)
  bool useGravity = true;

  void describeFields(FieldVisitor& v) override;

  /// Moves the body and its object at once (a teleport; the next step starts there).
  void setPosition(glm::vec3 position);
  void setRotation(glm::quat rotation);
  glm::vec3 position() const;
  glm::quat rotation() const;

  /// Linear velocity of a dynamic body (m/s) as of the last step; zero for kinematic bodies.
  glm::vec3 velocity() const { return velocity_; }
  /// Sets the linear velocity of a dynamic body; applied at the next step.
  void setVelocity(glm::vec3 v) {
    velocity_ = v;
    velocityPending_ = true;
  }

 private:
  friend class PhysicsWorld;
  glm::vec3 velocity_{0};
  bool velocityPending_ = false;
};

}  // namespace engine::physics

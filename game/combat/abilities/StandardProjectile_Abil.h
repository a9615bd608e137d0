// StandardProjectile_Abil: the base of abilities that throw something along a lobbed arc. It plans
// a quadratic path from the launch point over a raised control point to the destination, places
// the projectile for a given flight time, and calls OnLanded exactly once on arrival. When and
// what to throw, and what landing does, belong to the concrete ability.
//
// The control point is the midpoint raised by min(0.2 d, 3), so a level throw peaks halfway at
// min(0.1 d, 1.5); the flight takes d x 1.1 / speed. A flight time of 0 or less (no distance, or
// a speed of 0 or less, which is logged) lands at the first placement.
#pragma once

#include <glm/vec3.hpp>

#include "game/combat/abilities/CharacterAbility.h"

namespace engine::physics {
class RigidBody;
}

namespace hw {

class StandardProjectile_Abil : public CharacterAbility {
 public:
  void InitTrajectory(glm::vec3 startCoord, glm::vec3 destination, float approx_speedPerSec);
  /// Places the projectile `elapsed_sec` into the flight: on the rigid body when given, else on
  /// this object's transform. Nothing once landed.
  void FlyToDestination(float elapsed_sec, engine::physics::RigidBody* rb_toMove = nullptr);

  /// The path point at flight fraction t (0..1).
  glm::vec3 pointAt(float t) const;

  glm::vec3 startCoord() const { return _startCoord; }
  glm::vec3 trajectoryTop() const { return _trajectoryTop; }
  glm::vec3 landDestination() const { return _landDestination; }
  float flyTime() const { return _flyTime; }
  bool landed() const { return _landed; }

 protected:
  virtual void OnLanded() = 0;

 private:
  glm::vec3 _startCoord{0.0f};
  glm::vec3 _trajectoryTop{0.0f};
  glm::vec3 _landDestination{0.0f};
  float _flyTime = 0.0f;
  bool _landed = false;
};

}  // namespace hw

/*
 * Plans a quadratic Bezier arc in InitTrajectory and samples it in FlyToDestination. The caller
 * supplies the elapsed time on each placement, so the trajectory must be set before the first one.
 */
#include "game/combat/abilities/StandardProjectile_Abil.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"

namespace hw {

void StandardProjectile_Abil::InitTrajectory(glm::vec3 startCoord, glm::vec3 destination, float approx_speedPerSec) {
  _startCoord = startCoord;
  _landDestination = destination;
  const float d = glm::length(destination - startCoord);
  _trajectoryTop = (startCoord + destination) * 0.5f + glm::vec3(0, 1, 0) * std::min(0.2f * d, 3.0f);
  if (approx_speedPerSec > 0.0f) {
    _flyTime = d * 1.1f / approx_speedPerSec;
  } else {
    engine::log::warning("StandardProjectile_Abil: a throw speed of 0 or less; the projectile lands at once");
    _flyTime = 0.0f;
  }
}

// Blends the interpolated points of the two legs. A level throw over 10 units raises the control
// point by 2, so at t = 0.5 both legs are 1 up and so is the projectile.
glm::vec3 StandardProjectile_Abil::pointAt(float t) const {
  const glm::vec3 a = _startCoord + (_trajectoryTop - _startCoord) * t;
  const glm::vec3 b = _trajectoryTop + (_landDestination - _trajectoryTop) * t;
  return a + (b - a) * t;
}

void StandardProjectile_Abil::FlyToDestination(float elapsed_sec, engine::physics::RigidBody* rb_toMove) {
  if (_landed) return;
  const float t = _flyTime > 0.0f ? std::clamp(elapsed_sec / _flyTime, 0.0f, 1.0f) : 1.0f;
  const glm::vec3 p = t >= 1.0f ? _landDestination : pointAt(t);
  if (rb_toMove)
    rb_toMove->setPosition(p);
  else
    transform().setPosition(p);
  if (t >= 1.0f) {
    // Set before OnLanded, so a placement made from inside that call returns at once.
    _landed = true;
    OnLanded();
  }
}

}  // namespace hw

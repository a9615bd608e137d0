/*
 * Spins its object at a fixed rate from a step registered with Core at creation and removed on
 * destruction.
 */
#include "game/presentation/RotateObject.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

void RotateObject::onCreated() { registerCoreStep(this, &RotateObject::step); }
void RotateObject::onDestroyed() { unregisterCoreStep(this, &RotateObject::step); }
void RotateObject::step() {
  const float degrees = 15 * world().clock().deltaTime;
  // Multiplying on the left turns about the world's axis; a 0.02 s frame gives 0.3 degrees.
  transform().setRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)) * transform().rotation());
}

}  // namespace hw

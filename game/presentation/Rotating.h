// Rotating: turns its object by `rotationSpeed` degrees per second (game time) about its own or the
// world's axes, in Core's per-frame step.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace hw {

enum class RotationSpace { Self = 0, World = 1 };

class Rotating : public engine::Component {
 public:
  glm::vec3 rotationSpeed{0};
  RotationSpace relativeTo = RotationSpace::Self;
  /// Turns by rotationSpeed x time now.
  void ForcedRotation(float time);
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void step();
};

}  // namespace hw

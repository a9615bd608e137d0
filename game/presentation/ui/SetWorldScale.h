// SetWorldScale: a budgeted widget that gives its object a world scale of `worldScale` (nothing
// while a component of the parent's world scale is below 0.0001).
#pragma once

#include <glm/glm.hpp>

#include "game/presentation/ui/UI_with_OptimizedUpdates.h"

namespace hw {

class SetWorldScale : public UI_with_OptimizedUpdates {
 public:
  glm::vec3 worldScale{1, 1, 1};
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnUpdate() override;
};

}  // namespace hw

// InEditorSphereGizmo: an editor marker: a sphere size and colour kept with the object, drawn by nothing here.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace hw {

class InEditorSphereGizmo : public engine::Component {
 public:
  float _size = 0;
  glm::vec4 color{1};
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw

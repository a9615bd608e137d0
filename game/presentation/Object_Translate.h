// Object_Translate: moves its object's local position along the curves.
#pragma once

#include <glm/glm.hpp>

#include "game/presentation/Object_CurveMover.h"

namespace hw {

class Object_Translate : public Object_CurveMover {
 public:
  bool _translateX = false, _translateY = false, _translateZ = false;
  glm::vec3 _pos{0};  ///< the base position
  Object_Translate() : Object_CurveMover(1) {}
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool axisOn(int axis) const override { return axis == 0 ? _translateX : axis == 1 ? _translateY : _translateZ; }
  glm::vec3& base() override { return _pos; }
  glm::vec3 read() const override;
  void write(glm::vec3 v) override;
};

}  // namespace hw

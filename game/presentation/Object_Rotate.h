// Object_Rotate: turns its object's local Euler angles along the curves (in degrees: the multiplier is 360).
#pragma once

#include <glm/glm.hpp>

#include "game/presentation/Object_CurveMover.h"

namespace hw {

class Object_Rotate : public Object_CurveMover {
 public:
  bool _rotateX = false, _rotateY = false, _rotateZ = false;
  glm::vec3 _rot{0};  ///< the base angles
  Object_Rotate() : Object_CurveMover(360) {}
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  bool axisOn(int axis) const override { return axis == 0 ? _rotateX : axis == 1 ? _rotateY : _rotateZ; }
  glm::vec3& base() override { return _rot; }
  glm::vec3 read() const override;
  void write(glm::vec3 v) override;
};

}  // namespace hw

// Ours: a project helper, not one of the game's given classes.
// Object_CurveMover: the shared rule of Object_Rotate and Object_Translate: per enabled axis, base + curve(time) x
// multiplier over `_duration` after `_delay`; a looping pass starts from where the last one left.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/curve.h"
#include "game/foundation/CoreStepComponent.h"

namespace hw {

class Object_CurveMover : public CoreStepComponent {
 public:
  bool _loop = false;
  float _duration = 1;
  float _delay = 0;
  float _multiplier = 1;
  engine::Curve _curveX = engine::Curve::linear(0, 0, 1, 1);
  engine::Curve _curveY = engine::Curve::linear(0, 0, 1, 1);
  engine::Curve _curveZ = engine::Curve::linear(0, 0, 1, 1);
  float _time = 0;

 protected:
  explicit Object_CurveMover(float multiplier) : _multiplier(multiplier) {}
  virtual bool axisOn(int axis) const = 0;
  virtual glm::vec3& base() = 0;
  virtual glm::vec3 read() const = 0;
  virtual void write(glm::vec3 v) = 0;
  void describeShared(engine::FieldVisitor& v);
  void onEnable() override;
  void onStart() override;

 private:
  void step() override;
};

}  // namespace hw

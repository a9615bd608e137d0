// AnimParamId: the id of one animator parameter, found by its name the first time it is used with
// an animator and kept for that animator and its controller. A later use with another animator,
// or after the animator's controller was set again, finds it again; so per-frame code reads and
// writes parameters by id without looking their names up. A name the controller lacks goes to the
// animator's by-name call each time, which reports it (once) as before.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/animation/animator.h"
#include "engine/core/object.h"

namespace hw {

class AnimParamId {
 public:
  /// The id of `name` in `animator` (-1: the controller has no such parameter). Give one
  /// AnimParamId the same name at every call.
  int of(const engine::animation::Animator& animator, std::string_view name) {
    if (animator.id() != _animator || animator.controllerChanges() != _controllerChanges) {
      _id = animator.parameterId(name);
      _animator = animator.id();
      _controllerChanges = animator.controllerChanges();
    }
    return _id;
  }
  void setFloat(engine::animation::Animator& animator, std::string_view name, float value) {
    if (const int id = of(animator, name); id >= 0)
      animator.setFloatById(id, value);
    else
      animator.setFloat(name, value);
  }
  void setInteger(engine::animation::Animator& animator, std::string_view name, int value) {
    if (const int id = of(animator, name); id >= 0)
      animator.setIntegerById(id, value);
    else
      animator.setInteger(name, value);
  }
  void setBool(engine::animation::Animator& animator, std::string_view name, bool value) {
    if (const int id = of(animator, name); id >= 0)
      animator.setBoolById(id, value);
    else
      animator.setBool(name, value);
  }
  int getInteger(const engine::animation::Animator& animator, std::string_view name) {
    const int id = of(animator, name);
    return id >= 0 ? animator.getIntegerById(id) : animator.getInteger(name);
  }

 private:
  engine::ObjectId _animator;
  uint32_t _controllerChanges = 0;
  int _id = -1;
};

}  // namespace hw

// AnimParamId: the id of one animator parameter, found by its key the first time it is used with
// an animator and kept for that animator and its controller. A later use with another animator,
// or after the animator's controller was set again, finds it again (by the key's hash: no name is
// looked up). A key the controller lacks goes to the animator's by-key call each time, which
// reports it (once) as before.
#pragma once

#include <cstdint>

#include "engine/animation/animator.h"
#include "engine/animation/param_key.h"
#include "engine/core/object.h"

namespace hw {

class AnimParamId {
 public:
  using Key = engine::animation::ParamKey;
  /// The id of `key` in `animator` (-1: the controller has no such parameter). Give one
  /// AnimParamId the same key at every call.
  int of(const engine::animation::Animator& animator, Key key) {
    if (animator.id() != _animator || animator.controllerChanges() != _controllerChanges) {
      _id = animator.parameterId(key);
      _animator = animator.id();
      _controllerChanges = animator.controllerChanges();
    }
    return _id;
  }
  void setFloat(engine::animation::Animator& animator, Key key, float value) {
    if (const int id = of(animator, key); id >= 0)
      animator.setFloatById(id, value);
    else
      animator.setFloat(key, value);
  }
  void setInteger(engine::animation::Animator& animator, Key key, int value) {
    if (const int id = of(animator, key); id >= 0)
      animator.setIntegerById(id, value);
    else
      animator.setInteger(key, value);
  }
  void setBool(engine::animation::Animator& animator, Key key, bool value) {
    if (const int id = of(animator, key); id >= 0)
      animator.setBoolById(id, value);
    else
      animator.setBool(key, value);
  }
  int getInteger(const engine::animation::Animator& animator, Key key) {
    const int id = of(animator, key);
    return id >= 0 ? animator.getIntegerById(id) : animator.getInteger(key);
  }
  float getFloat(const engine::animation::Animator& animator, Key key) {
    const int id = of(animator, key);
    return id >= 0 ? animator.getFloatById(id) : animator.getFloat(key);
  }

 private:
  engine::ObjectId _animator;
  uint32_t _controllerChanges = 0;
  int _id = -1;
};

}  // namespace hw

// LazyAnimatorParmSetter: moves one float animator parameter toward a target at separate rising
// and falling rates, in Core's late group, in game time. One smoother per (owner, parameter
// name), cached class-wide until dispose; a disposed smoother ignores every call. Smoothers, their
// names and the cache's entries live in the object memory: a villager made in play takes no heap.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/animation/animator.h"
#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"
#include "game/foundation/FastFunc.h"
#include "game/presentation/anim/AnimParamId.h"

namespace hw {

class LazyAnimatorParmSetter : public std::enable_shared_from_this<LazyAnimatorParmSetter> {
 public:
  /// `originalValue` is not used: a new smoother starts from the controller's current value.
  static std::shared_ptr<LazyAnimatorParmSetter> getExisting_or_MakeNew(
      engine::Object* owner, std::string_view paramName, float originalValue, engine::animation::Animator* myAnimator,
      float negativeChangePerSec_abs, float posChangePerSec_abs);
  static void dispose(const std::shared_ptr<LazyAnimatorParmSetter>& lazy);
  static void clearCache_forTests();

  void Enable_shift_towards(float towards);
  void setChangePerSec(float negativeChangePerSec_abs, float posChangePerSec_abs);
  float prevParamVal() const { return _prevParamVal; }
  std::string_view paramName() const { return _paramName; }
  engine::ObjectId owner() const { return _owner; }
  bool destroyed() const { return _destroyed; }

  ~LazyAnimatorParmSetter();

 private:
  using Key = std::pair<uint64_t, engine::ObjectMemoryString>;
  /// Orders keys as the pair does, and finds one by (owner, name view) without copying the name.
  struct KeyLess {
    using is_transparent = void;
    using View = std::pair<uint64_t, std::string_view>;
    static View view(const Key& k) { return {k.first, k.second}; }
    static const View& view(const View& v) { return v; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return view(a) < view(b);
    }
  };
  using Cache = std::map<Key, std::shared_ptr<LazyAnimatorParmSetter>, KeyLess,
                         engine::ObjectMemoryAllocator<std::pair<const Key, std::shared_ptr<LazyAnimatorParmSetter>>>>;
  static Cache cache;

  LazyAnimatorParmSetter() = default;
  void subscribe_ifNeeded();
  void LateUpdate_Lerp();
  void destroy();

  engine::animation::ParamKey paramKey() const { return {_paramHash, _paramName}; }

  engine::ObjectId _owner;
  engine::Handle<engine::animation::Animator> _myAnimator;
  engine::ObjectMemoryString _paramName;
  uint64_t _paramHash = 0;  // its key's hash
  AnimParamId _paramId;     // of _paramName in _myAnimator: each late step writes by id
  float _negativeChangePerSec = 0;
  float _positiveChangePerSec = 0;
  float _towards = 0;
  float _prevParamVal = 0;
  bool _subscribedToCore = false;
  bool _destroyed = false;
  Callback0 _lateStep;
};

}  // namespace hw

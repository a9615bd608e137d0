#include "game/presentation/anim/LazyAnimatorParmSetter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

LazyAnimatorParmSetter::Cache LazyAnimatorParmSetter::cache;

std::shared_ptr<LazyAnimatorParmSetter> LazyAnimatorParmSetter::getExisting_or_MakeNew(
    engine::Object* owner, std::string_view paramName, float /*originalValue*/,
    engine::animation::Animator* myAnimator, float negativeChangePerSec_abs, float posChangePerSec_abs) {
  engine::ObjectId id = owner ? owner->id() : engine::ObjectId{};
  if (auto it = cache.find(KeyLess::View{id.value(), paramName}); it != cache.end()) return it->second;
  // One block for the smoother and its count (the constructor is private to everyone else).
  struct Made : LazyAnimatorParmSetter {};
  std::shared_ptr<LazyAnimatorParmSetter> s = std::allocate_shared<Made>(engine::ObjectMemoryAllocator<Made>{});
  s->_owner = id;
  s->_myAnimator = myAnimator;
  s->_paramName.assign(paramName);
  s->_paramHash = engine::animation::ParamKey::hashOf(paramName);
  s->_negativeChangePerSec = std::fabs(negativeChangePerSec_abs);
  s->_positiveChangePerSec = std::fabs(posChangePerSec_abs);
  s->_prevParamVal = myAnimator ? myAnimator->getFloat(s->paramKey()) : 0.0f;
  cache.emplace(std::piecewise_construct, std::forward_as_tuple(id.value(), paramName), std::forward_as_tuple(s));
  return s;
}

void LazyAnimatorParmSetter::dispose(const std::shared_ptr<LazyAnimatorParmSetter>& lazy) {
  if (!lazy) return;
  // Found by a view of the name: a death (the usual caller) copies no text.
  auto it = cache.find(KeyLess::View{lazy->_owner.value(), lazy->_paramName});
  if (it == cache.end() || it->second != lazy) return;
  cache.erase(it);
  lazy->destroy();
}

void LazyAnimatorParmSetter::clearCache_forTests() {
  for (auto& [k, s] : cache) s->destroy();
  cache.clear();
}

LazyAnimatorParmSetter::~LazyAnimatorParmSetter() { destroy(); }

void LazyAnimatorParmSetter::destroy() {
  if (_destroyed) return;
  _destroyed = true;
  if (_subscribedToCore) Core::unregister_LateUpdate(_lateStep);
  _subscribedToCore = false;
}

void LazyAnimatorParmSetter::subscribe_ifNeeded() {
  if (_subscribedToCore) return;
  // Bound to this smoother itself: it leaves the late group (at once: a removed callback is not
  // called again, not even later in a running pass) when it is disposed or destroyed. A lambda of
  // one pointer is held in the function's own room (a weak pointer was not).
  _lateStep = Callback0::lambda(nullptr, [this] { LateUpdate_Lerp(); });
  Core::register_forLateUpdate(_lateStep);
  _subscribedToCore = true;
}

void LazyAnimatorParmSetter::Enable_shift_towards(float towards) {
  if (_destroyed) return;
  _towards = towards;
  subscribe_ifNeeded();
}

void LazyAnimatorParmSetter::setChangePerSec(float negativeChangePerSec_abs, float posChangePerSec_abs) {
  if (_destroyed) return;
  _negativeChangePerSec = std::fabs(negativeChangePerSec_abs);
  _positiveChangePerSec = std::fabs(posChangePerSec_abs);
  subscribe_ifNeeded();
}

void LazyAnimatorParmSetter::LateUpdate_Lerp() {
  if (_destroyed) return;
  engine::animation::Animator* a = _myAnimator.get();
  if (!a) return;
  float d = _towards - _prevParamVal;
  float rate = d < 0 ? _negativeChangePerSec : _positiveChangePerSec;
  float sign = d < 0 ? -1.0f : 1.0f;
  float v = _prevParamVal + rate * sign * a->world().clock().deltaTime;
  v = d < 0 ? std::max(v, _towards) : std::min(v, _towards);
  _prevParamVal = v;
  _paramId.setFloat(*a, paramKey(), v);
}

}  // namespace hw

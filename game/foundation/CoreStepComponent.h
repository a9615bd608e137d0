// CoreStepComponent: the base of a game component whose one frame step runs in Core's usual group
// from its start until it is destroyed, with no engine per-frame calls of its own (it asks the
// engine only for its start step). registerCoreStep and unregisterCoreStep are the same pattern
// for a component that registers a step of its own at another moment.
#pragma once

#include "engine/core/component.h"
#include "game/foundation/Core.h"

namespace hw {

template <class T>
void registerCoreStep(T* self, void (T::*step)()) {
  Core::registerForUpdate(Callback0(self, step));
}
template <class T>
void unregisterCoreStep(T* self, void (T::*step)()) {
  Core::unregisterForUpdate(Callback0(self, step));
}

/// A component whose step() runs in Core's usual group from its first frame until it is
/// destroyed. A subclass with more to do at its start overrides onStart and calls this one last
/// (returning before it leaves the step unregistered); one with more to do at its end overrides
/// onDestroyed and calls this one.
class CoreStepComponent : public engine::Component {
 protected:
  uint32_t engineCalls() const override { return engine::kStartCall; }
  void onStart() override {
    registerCoreStep<CoreStepComponent>(this, &CoreStepComponent::step);
    registered_ = true;
  }
  void onDestroyed() override {
    if (registered_) unregisterCoreStep<CoreStepComponent>(this, &CoreStepComponent::step);
  }
  virtual void step() = 0;

 private:
  bool registered_ = false;
};

}  // namespace hw

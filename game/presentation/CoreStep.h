// CoreStep: the small pattern most effect components share: a frame step registered with Core's
// usual group, and removed again when the component is destroyed.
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
/// destroyed. A subclass with more to do at its start overrides onStart and calls this one last.
class CoreStepComponent : public engine::Component {
 protected:
  uint32_t engineCalls() const override { return engine::kUpdateCall; }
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

// CoreStep: the small pattern most effect components share: a frame step registered with Core's
// usual group, and removed again when the component is destroyed.
#pragma once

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

}  // namespace hw

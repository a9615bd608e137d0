/*
 * Registers an update step with Core on creation and removes it with an equal callback on
 * destruction; percent wraps once the summed deltaTime reaches about 100.
 */
#include "game/foundation/debug/CycleCamera.h"

#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

engine::Handle<CycleCamera> CycleCamera::_instance;

void CycleCamera::onCreated() {
  _instance = this;
  Core::registerForUpdate(Callback0(this, &CycleCamera::UpdateMe));
}

void CycleCamera::onDestroyed() { Core::unregisterForUpdate(Callback0(this, &CycleCamera::UpdateMe)); }

void CycleCamera::UpdateMe() {
  if (!cycleCamera) return;
  percent += world().clock().deltaTime * 0.01f;
  if (percent >= 1) percent = 0;
}

}  // namespace hw

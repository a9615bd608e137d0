/*
 * Keeps one live clock object, which reads the system clock at its start and again in each step.
 */
#include "game/presentation/ui/TimeCore.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

engine::Handle<TimeCore> TimeCore::_instance;

void TimeCore::onStart() {
  if (TimeCore* live = _instance.get(); live && live != this) {
    world().destroy(this);
    return;
  }
  _instance = engine::Handle<TimeCore>(this);
  gameObject().setParent(nullptr, true);
  world().keepAcrossLoads(&gameObject());
  // Both times start equal, so the getters give a real time before the first step.
  _login_UTC_Time = _true_UTC_time = std::chrono::system_clock::now();
  CoreStepComponent::onStart();
}

void TimeCore::onDestroyed() {
  // A duplicate that is being destroyed must not clear the handle to the live instance.
  if (_instance.id() == id()) _instance = {};
  CoreStepComponent::onDestroyed();
}

}  // namespace hw

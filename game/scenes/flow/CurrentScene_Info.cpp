/*
 * Ties the scene's name component to the class-wide slot: destroying a duplicate leaves the slot
 * alone, as only its holder may empty it.
 */
#include "game/scenes/flow/CurrentScene_Info.h"

#include "engine/core/fields.h"
#include "game/foundation/Extensions.h"

namespace hw {

void CurrentScene_Info::onCreated() { Extensions::TrySet_SingletonInstance(this, _instance); }

void CurrentScene_Info::onDestroyed() {
  if (_instance.get() == this) _instance = {};
}

void CurrentScene_Info::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_thisSceneName", _thisSceneName);
}

}  // namespace hw

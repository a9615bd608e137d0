#include "game/foundation/debug/Notify_if_hasTriggerEvent.h"

#include "engine/core/fields.h"

namespace hw {

void Notify_if_hasTriggerEvent::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "notifyOnTriggerEnter", notifyOnTriggerEnter);
  engine::field(v, "notifyOnTriggerExit", notifyOnTriggerExit);
}

void Notify_if_hasTriggerEvent::onTriggerEnter(engine::physics::Collider& other) {
  // A copy: a listener may edit the list while it is told.
  std::vector<engine::Handle<engine::Component>> list = notifyOnTriggerEnter;
  for (size_t ix = 0; ix < list.size(); ++ix) {
    auto* n = dynamic_cast<IOnTriggerEnter_Notifiable*>(list[ix].get());
    if (!n) {
      DebugLog_CastError(int(ix), "IOnTriggerEnter_Notifiable");
      continue;
    }
    n->TriggerEnterOccured(this, &other);
  }
}

void Notify_if_hasTriggerEvent::onTriggerExit(engine::physics::Collider& other) {
  std::vector<engine::Handle<engine::Component>> list = notifyOnTriggerExit;
  for (size_t ix = 0; ix < list.size(); ++ix) {
    auto* n = dynamic_cast<IOnTriggerExit_Notifiable*>(list[ix].get());
    if (!n) {
      DebugLog_CastError(int(ix), "IOnTriggerExit_Notifiable");
      continue;
    }
    n->TriggerExitOccured(this, &other);
  }
}

void Notify_if_hasTriggerEvent::DebugLog_CastError(int /*ix*/, const std::string& /*attemptedType*/) const {}

}  // namespace hw

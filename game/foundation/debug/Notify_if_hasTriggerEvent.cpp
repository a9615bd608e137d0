#include "game/foundation/debug/Notify_if_hasTriggerEvent.h"

#include "engine/core/fields.h"
#include "engine/core/small_vector.h"

namespace hw {

void Notify_if_hasTriggerEvent::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "notifyOnTriggerEnter", notifyOnTriggerEnter);
  engine::field(v, "notifyOnTriggerExit", notifyOnTriggerExit);
}

// Each listed component is told in order. The list is copied first (a listener may edit it while
// it is told); a relay lists a few, so the copy sits on the stack unless the list is long.
template <class Notifiable, class Tell>
void Notify_if_hasTriggerEvent::tellEach(const std::vector<engine::Handle<engine::Component>>& listed,
                                         std::string_view kind, Tell tell) {
  engine::SmallVector<engine::Handle<engine::Component>, 16> list;
  list.assign(listed.begin(), listed.end());
  const size_t n = list.size();
  for (size_t ix = 0; ix < n; ++ix) {
    auto* to = dynamic_cast<Notifiable*>(list[ix].get());
    if (!to) {
      DebugLog_CastError(int(ix), kind);
      continue;
    }
    tell(*to);
  }
}

void Notify_if_hasTriggerEvent::onTriggerEnter(engine::physics::Collider& other) {
  tellEach<IOnTriggerEnter_Notifiable>(notifyOnTriggerEnter, "IOnTriggerEnter_Notifiable",
                                       [&](IOnTriggerEnter_Notifiable& n) { n.TriggerEnterOccured(this, &other); });
}

void Notify_if_hasTriggerEvent::onTriggerExit(engine::physics::Collider& other) {
  tellEach<IOnTriggerExit_Notifiable>(notifyOnTriggerExit, "IOnTriggerExit_Notifiable",
                                      [&](IOnTriggerExit_Notifiable& n) { n.TriggerExitOccured(this, &other); });
}

void Notify_if_hasTriggerEvent::DebugLog_CastError(int /*ix*/, std::string_view /*attemptedType*/) const {}

}  // namespace hw

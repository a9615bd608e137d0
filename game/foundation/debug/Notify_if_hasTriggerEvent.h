// Notify_if_hasTriggerEvent: relays the trigger events of its object's trigger volume to listed
// components. Entries go to `notifyOnTriggerEnter`, exits to `notifyOnTriggerExit`, each list in
// order; a listed component that does not implement the matching interface (or is gone) is skipped.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/trigger_listener.h"
#include "game/foundation/debug/IOnTriggerEnter_Notifiable.h"
#include "game/foundation/debug/IOnTriggerExit_Notifiable.h"

namespace hw {

class Notify_if_hasTriggerEvent : public engine::Component, public engine::physics::TriggerListener {
 public:
  std::vector<engine::Handle<engine::Component>> notifyOnTriggerEnter;
  std::vector<engine::Handle<engine::Component>> notifyOnTriggerExit;

  void onTriggerEnter(engine::physics::Collider& other) override;
  void onTriggerExit(engine::physics::Collider& other) override;
  void describeFields(engine::FieldVisitor& v) override;

  /// The place to report a listed component of the wrong kind; reports nothing.
  void DebugLog_CastError(int ix, std::string_view attemptedType) const;

 private:
  template <class Notifiable, class Tell>
  void tellEach(const std::vector<engine::Handle<engine::Component>>& listed, std::string_view kind, Tell tell);
};

}  // namespace hw

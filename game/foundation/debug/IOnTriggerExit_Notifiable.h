// Told by a trigger relay when a collider leaves the relay's trigger volume.
#pragma once

namespace engine::physics {
class Collider;
}

namespace hw {

class Notify_if_hasTriggerEvent;

class IOnTriggerExit_Notifiable {
 public:
  virtual ~IOnTriggerExit_Notifiable() = default;
  virtual void TriggerExitOccured(Notify_if_hasTriggerEvent* who_notified_me, engine::physics::Collider* whoExited) = 0;
};

}  // namespace hw

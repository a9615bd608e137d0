// Told by a trigger relay when a collider enters the relay's trigger volume.
#pragma once

namespace engine::physics {
class Collider;
}

namespace hw {

class Notify_if_hasTriggerEvent;

class IOnTriggerEnter_Notifiable {
 public:
  virtual ~IOnTriggerEnter_Notifiable() = default;
  virtual void TriggerEnterOccured(Notify_if_hasTriggerEvent* who_notified_me,
                                   engine::physics::Collider* whoEntered) = 0;
};

}  // namespace hw

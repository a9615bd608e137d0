// EventSender_SMBehavior: times the Guaranteed_AnimEvent list of one animator state and delivers
// it to the receiver on the animated object, once per visit; guaranteed events that did not come
// due are delivered when the state is left (unless the exit is into the same state and the event
// ignores that).
#pragma once

#include <string>
#include <vector>

#include "engine/animation/state_behaviour.h"
#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"
#include "game/presentation/anim/AnimatorEvents_Receiver.h"
#include "game/presentation/anim/Guaranteed_AnimEvent.h"

namespace hw {

class EventSender_SMBehavior : public engine::animation::StateBehaviour {
 public:
  std::string _eventSender_name;
  /// In the object memory: a behaviour is copied for every animator made (at each spawn).
  engine::ObjectMemoryList<Guaranteed_AnimEvent> _events;
  engine::Handle<AnimatorEvents_Receiver> _eventsReceiver;

  void describeFields(engine::FieldVisitor& v) override;
  void onStateEnter(engine::animation::Animator& animator, const engine::animation::StateInfo& state,
                    int layer) override;
  void onStateUpdate(engine::animation::Animator& animator, const engine::animation::StateInfo& state,
                     int layer) override;
  void onStateExit(engine::animation::Animator& animator, const engine::animation::StateInfo& state,
                   int layer) override;

  void DoEvent(Guaranteed_AnimEvent& ev);

 private:
  void init_if_need(engine::animation::Animator& animator);
  bool _warnedNoReceiver = false;
};

}  // namespace hw

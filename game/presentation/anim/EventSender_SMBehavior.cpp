/*
 * Delivers the timed events of an animator state to a receiver component on the animated object.
 * The enter, update and exit callbacks each call init_if_need, which finds the receiver, sorts the
 * events and resolves their operations once. Updates then deliver what has come due, and the exit
 * delivers the guaranteed remainder and clears the used flags for the next visit.
 */
#include "game/presentation/anim/EventSender_SMBehavior.h"

#include <utility>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace hw {

void EventSender_SMBehavior::describeFields(engine::FieldVisitor& v) {
  engine::field(v, "_eventSender_name", _eventSender_name);
  // Read and written through a plain list (the visitors know std::vector); done when a controller
  // loads, not per animator.
  std::vector<Guaranteed_AnimEvent> events(_events.begin(), _events.end());
  engine::field(v, "_events", events);
  // Copies back whatever a reading visitor put into the temporary list; without it loaded events
  // would be lost.
  _events.assign(events.begin(), events.end());
}

void EventSender_SMBehavior::init_if_need(engine::animation::Animator& animator) {
  // Until a receiver is found, each callback searches again, so one added later is still picked
  // up; the error is logged only once.
  if (_eventsReceiver) return;
  AnimatorEvents_Receiver* r = animator.gameObject().getComponent<AnimatorEvents_Receiver>();
  if (!r) {
    if (!_warnedNoReceiver)
      engine::log::error("EventSender_SMBehavior \"" + _eventSender_name + "\" on \"" +
                         std::string(animator.gameObject().name()) +
                         "\": no AnimatorEvents_Receiver on the animated object; its events are dropped");
    _warnedNoReceiver = true;
    return;
  }
  _eventsReceiver = r;
  // By launch time, equal times kept in their authored order. A state lists a few events: an
  // insertion sort does it in place (a stable sort would take a scratch buffer from the heap).
  for (size_t i = 1; i < _events.size(); ++i)
    for (size_t j = i; j > 0 && _events[j]._launch_normalizedTime < _events[j - 1]._launch_normalizedTime; --j)
      std::swap(_events[j], _events[j - 1]);
  for (Guaranteed_AnimEvent& e : _events) {
    e.func_toInvoke = r->findOperation(e.funcName_toInvoke);
    if (!e.func_toInvoke)
      engine::log::error("EventSender_SMBehavior \"" + _eventSender_name + "\": the receiver " + r->typeName() +
                         " on \"" + std::string(animator.gameObject().name()) + "\" has no operation \"" +
                         e.funcName_toInvoke + "\"; that event is dropped");
  }
}

void EventSender_SMBehavior::DoEvent(Guaranteed_AnimEvent& ev) {
  // Set before the call, so an operation that leads back into this sender cannot deliver the event
  // twice. An event without an operation is marked too.
  ev._internal_wasUsed = true;
  AnimatorEvents_Receiver* r = _eventsReceiver.get();
  if (r && ev.func_toInvoke) (*ev.func_toInvoke)(*r, ev, _eventSender_name);
}

void EventSender_SMBehavior::onStateEnter(engine::animation::Animator& animator, const engine::animation::StateInfo&,
                                          int) {
  init_if_need(animator);
}

void EventSender_SMBehavior::onStateUpdate(engine::animation::Animator& animator,
                                           const engine::animation::StateInfo& state, int) {
  init_if_need(animator);
  if (!_eventsReceiver) return;
  for (Guaranteed_AnimEvent& e : _events) {
    // Relies on the sort in init_if_need: the first event not yet due ends the scan. If time steps
    // from 0.35 to 0.6, events at 0.4 and 0.5 both go out, in that order.
    if (e._launch_normalizedTime > state.normalizedTime) break;
    if (!e._internal_wasUsed) DoEvent(e);
  }
}

void EventSender_SMBehavior::onStateExit(engine::animation::Animator& animator,
                                         const engine::animation::StateInfo& state, int layer) {
  init_if_need(animator);
  // The layer's current state is compared with the one being left; equal hashes mean the state was
  // re-entered.
  const bool toSelf = animator.currentStateInfo(layer).fullPathHash == state.fullPathHash;
  if (_eventsReceiver)
    for (Guaranteed_AnimEvent& e : _events)
      if (!e._internal_wasUsed && e._guaranteedExecution && !(e._ignore_if_transitionToSelf && toSelf)) DoEvent(e);
  // Runs even without a receiver and must follow the delivery above, which reads these flags.
  // Entering a state does not reset them.
  for (Guaranteed_AnimEvent& e : _events) e._internal_wasUsed = false;
}

}  // namespace hw

// Guaranteed_AnimEvent: one timed event authored on an animator state that carries an
// EventSender_SMBehavior; Guaranteed_AbilEvent_FuncPtr: the callback type its handlers subscribe with.
#pragma once

#include <functional>
#include <string>

#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/core/object_memory_allocator.h"

namespace hw {

class AnimatorEvents_Receiver;
struct Guaranteed_AnimEvent;

/// A receiver operation as registered in the type registry (hook "abilEvent:<name>").
using AnimEventReceiverOperation = void(AnimatorEvents_Receiver&, const Guaranteed_AnimEvent&, const std::string&);

struct Guaranteed_AnimEvent {
  float _floatParam = 0;
  /// In the object memory: an event sender's list is copied with every animator made (at each
  /// spawn), and its texts are often longer than a short string's inline room.
  engine::ObjectMemoryString _stringParam;
  bool _boolParam = false;
  std::string funcName_toInvoke = "On_Abil_VFX";
  /// Looked up on the receiver at the sender's first use; not authored.
  const std::function<AnimEventReceiverOperation>* func_toInvoke = nullptr;
  float _launch_normalizedTime = 100000000.0f;
  bool _guaranteedExecution = false;
  bool _ignore_if_transitionToSelf = true;
  bool _internal_wasUsed = false;

  void describeFields(engine::FieldVisitor& v) {
    engine::field(v, "_floatParam", _floatParam);
    std::string text(_stringParam);  // read and written as a plain text (when a controller loads)
    engine::field(v, "_stringParam", text);
    _stringParam.assign(text);
    engine::field(v, "_boolParam", _boolParam);
    engine::field(v, "funcName_toInvoke", funcName_toInvoke);
    engine::field(v, "_launch_normalizedTime", _launch_normalizedTime);
    engine::field(v, "_guaranteedExecution", _guaranteedExecution);
    engine::field(v, "_ignore_if_transitionToSelf", _ignore_if_transitionToSelf);
  }
};

using Guaranteed_AbilEvent_FuncPtr =
    engine::Multicast<void(const Guaranteed_AnimEvent& event, const std::string& abil_CodeName)>;

}  // namespace hw

// AnimatorEvents_Receiver: base of every animation-event receiver. A receiver class publishes
// named operations taking (event, sender name) by registering them with addReceiverOperation;
// EventSender_SMBehavior finds them on the receiver's class or its bases.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/type_registry.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/Guaranteed_AnimEvent.h"

namespace hw {

class AnimatorEvents_Receiver : public Monobehoover {
 public:
  /// Publishes `method` of T as the receiver operation `name` on T's registry entry.
  template <class T>
  static void addReceiverOperation(engine::TypeInfo& info, std::string_view name,
                                   void (T::*method)(const Guaranteed_AnimEvent&, const std::string&)) {
    info.addHook<AnimEventReceiverOperation>(
        hookName(name), std::function<AnimEventReceiverOperation>(
                            [method](AnimatorEvents_Receiver& r, const Guaranteed_AnimEvent& e, const std::string& s) {
                              (static_cast<T&>(r).*method)(e, s);
                            }));
  }
  /// The operation `name` of this receiver's class (its own or inherited); null when none.
  const std::function<AnimEventReceiverOperation>* findOperation(std::string_view name) const;
  static std::string hookName(std::string_view name) { return std::string(kHookPrefix).append(name); }
  /// What the hook names of receiver operations start with.
  static constexpr std::string_view kHookPrefix = "abilEvent:";
};

}  // namespace hw

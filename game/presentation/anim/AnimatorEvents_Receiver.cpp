#include "game/presentation/anim/AnimatorEvents_Receiver.h"

#include <typeinfo>

namespace hw {

const std::function<AnimEventReceiverOperation>* AnimatorEvents_Receiver::findOperation(std::string_view name) const {
  const engine::TypeInfo* info = engine::TypeRegistry::instance().find(typeid(*this));
  const std::string hook = hookName(name);
  for (const engine::TypeInfo* t = info; t; t = t->base)
    if (auto* fn = t->hook<AnimEventReceiverOperation>(hook)) return fn;
  return nullptr;
}

}  // namespace hw

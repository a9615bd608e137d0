#include "game/presentation/anim/AnimatorEvents_Receiver.h"

#include <algorithm>
#include <array>
#include <string>
#include <typeinfo>

namespace hw {

const std::function<AnimEventReceiverOperation>* AnimatorEvents_Receiver::findOperation(std::string_view name) const {
  const engine::TypeInfo* info = engine::TypeRegistry::instance().find(typeid(*this));
  // The hook's name is put together on the stack (a look-up runs when a state behaviour first
  // meets its receiver, during play); a name too long for it takes a string.
  std::array<char, 96> room;
  std::string longName;
  std::string_view hook;
  if (kHookPrefix.size() + name.size() <= room.size()) {
    std::copy(kHookPrefix.begin(), kHookPrefix.end(), room.begin());
    std::copy(name.begin(), name.end(), room.begin() + kHookPrefix.size());
    hook = std::string_view(room.data(), kHookPrefix.size() + name.size());
  } else {
    longName = hookName(name);
    hook = longName;
  }
  for (const engine::TypeInfo* t = info; t; t = t->base)
    if (auto* fn = t->hook<AnimEventReceiverOperation>(hook)) return fn;
  return nullptr;
}

}  // namespace hw

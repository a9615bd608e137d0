// The game's multicast callback types, named after their arguments. Adding appends, removing takes
// out the most recent equal entry, invoking calls every entry in order; an entry whose target was
// destroyed is skipped.
#pragma once

#include <string>
#include <typeindex>

#include "engine/core/delegate.h"

namespace engine {
class Object;
}

namespace hw {

class CharacterAbility;

using ZeroArgFunctionPointer = engine::Multicast<void()>;
using BoolArgFunctionPointer = engine::Multicast<void(bool value)>;
using FloatArgFunctionPointer = engine::Multicast<void(float value)>;
using IntArgFunctionPointer = engine::Multicast<void(int value)>;
using OneArgFunctionPointer = engine::Multicast<void(engine::Object* obj)>;
using SystemTypeFunctionPointer = engine::Multicast<void(std::type_index type)>;
using CharacterAbilFunctionPointer = engine::Multicast<void(CharacterAbility* refToAbility)>;
using StringFloatArgFunctionPointer = engine::Multicast<void(const std::string& str, float float_val)>;
using StringArgFunctionPointer = engine::Multicast<void(const std::string& str)>;
using StringArg_floatFuncPointer = engine::Multicast<float(const std::string& str)>;

}  // namespace hw

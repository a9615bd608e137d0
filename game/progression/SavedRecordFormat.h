// How the player's records appear in their save files (MS-NRBF, see engine/serialization).
//
// Record classes and their element classes belong to no namespace (the scene record is the one
// exception, see game/scenes) and carry the game module's library name below. Readers ignore
// library names, so files written by any build load; writers use this one.
#pragma once

#include <string>
#include <string_view>

#include "engine/serialization/dotnet_collections.h"

namespace hw {

/// The library name our records carry in the files we write.
inline constexpr std::string_view kGameModule_libraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// A class or enum of the game module, for member types and generic arguments.
inline engine::serialization::dotnet::Type gameClass(std::string name) {
  return engine::serialization::dotnet::Type::userClass(std::move(name), std::string(kGameModule_libraryName));
}
inline engine::serialization::dotnet::Type gameEnum(std::string name) {
  return engine::serialization::dotnet::Type::enumeration(std::move(name), std::string(kGameModule_libraryName));
}

}  // namespace hw

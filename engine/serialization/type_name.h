// Type names as streams carry them, e.g.
//   System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, ...]]
// Classes are matched by name with every assembly qualifier removed, so that files written by
// another build (other library or version strings) still match:
//   System.Collections.Generic.List`1[[System.String]]
#pragma once

#include <string>
#include <string_view>

namespace engine::serialization {

/// The name with the assembly qualifiers of every generic argument removed. A name that is not
/// well formed (unbalanced brackets) is returned unchanged, so it matches nothing expected.
std::string normalizeTypeName(std::string_view name);
/// The same into `out` (replaced), so that a caller can reuse one buffer.
void normalizeTypeName(std::string_view name, std::string& out);

/// `name, library` as a generic argument is written: "[System.String, mscorlib, ...]".
std::string qualifiedArgument(std::string_view name, std::string_view library);

}  // namespace engine::serialization

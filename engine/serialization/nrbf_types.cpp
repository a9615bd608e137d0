/*
 * Answers questions about primitive type codes: whether a raw code may appear as a value, how many
 * bytes such a value takes, and what to call it in an error text. The functions are plain look-ups
 * without shared state, usable in any order.
 */
#include "engine/serialization/nrbf_types.h"

namespace engine::serialization {

// The ranges leave out 0 (None) and 4, which has no PrimitiveType, and end at 16 (UInt64): 3 and 5
// pass, 4 and 17 do not. Taking the raw byte lets a code be tested before it is cast to the enum.
bool isValuePrimitive(uint8_t code) { return (code >= 1 && code <= 3) || (code >= 5 && code <= 16); }

int primitiveSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    default:
      // None ends here too, so 0 means "no fixed size", not an empty value.
      return 0;
  }
}

std::string_view primitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
      return "Boolean";
    case PrimitiveType::Byte:
      return "Byte";
    case PrimitiveType::Char:
      return "Char";
    case PrimitiveType::Decimal:
      return "Decimal";
    case PrimitiveType::Double:
      return "Double";
    case PrimitiveType::Int16:
      return "Int16";
    case PrimitiveType::Int32:
      return "Int32";
    case PrimitiveType::Int64:
      return "Int64";
    case PrimitiveType::SByte:
      return "SByte";
    case PrimitiveType::Single:
      return "Single";
    case PrimitiveType::TimeSpan:
      return "TimeSpan";
    case PrimitiveType::DateTime:
      return "DateTime";
    case PrimitiveType::UInt16:
      return "UInt16";
    case PrimitiveType::UInt32:
      return "UInt32";
    case PrimitiveType::UInt64:
      return "UInt64";
    default:
      return "none";
  }
}

}  // namespace engine::serialization

// AbilityGist: the kinds of an ability, as flags (the catalogue gives each ability its kinds).
#pragma once

#include <cstdint>

namespace hw {

enum class AbilityGist : int32_t {
  Physical = 1,
  Magical = 2,
  Grim = 4,
  All = 7,
};

constexpr AbilityGist operator|(AbilityGist a, AbilityGist b) {
  return static_cast<AbilityGist>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
/// True when the mask has any of the kinds of `kind` set.
constexpr bool hasGist(AbilityGist mask, AbilityGist kind) {
  return (static_cast<int32_t>(mask) & static_cast<int32_t>(kind)) != 0;
}

}  // namespace hw

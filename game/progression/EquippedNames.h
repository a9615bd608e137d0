// The equipped slots of the ability and perk records: a name per slot, or nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hw {

using EquippedNames = std::vector<std::optional<std::string>>;

/// Copies the slots into `out` name by name, each into the storage its slot in `out` already
/// has, so a copy kept between calls takes no new storage for names that fit.
inline EquippedNames& copyEquippedNames(const EquippedNames& from, EquippedNames& out) {
  out.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) {
    if (!from[i])
      out[i].reset();
    else if (out[i])
      out[i]->assign(*from[i]);
    else
      out[i].emplace(*from[i]);
  }
  return out;
}

}  // namespace hw

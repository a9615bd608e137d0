// StatName: the names of a character's seven stats, with their fixed values (10000 .. 70000).
// `unknown` is not a stat: operations treat it as no stat or, where they say so, as every stat.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace hw {

enum class StatName : int32_t {
  unknown = 0,
  health = 10000,
  armor = 20000,
  haste = 30000,
  physical_haste = 40000,
  magical_haste = 50000,
  grim_haste = 60000,
  movement_speed = 70000,
};

inline constexpr int kStatCount = 7;

/// The vector index of a named stat (0 .. 6), or -1 for `unknown` and any other value.
constexpr int statIndex(StatName name) {
  const int32_t v = static_cast<int32_t>(name);
  if (v % 10000 != 0) return -1;
  const int32_t ix = v / 10000 - 1;
  return (ix >= 0 && ix < kStatCount) ? ix : -1;
}

/// The stat's text name ("health", "armor", ...); "unknown" for anything else.
constexpr std::string_view statName_toString(StatName name) {
  switch (name) {
    case StatName::health:
      return "health";
    case StatName::armor:
      return "armor";
    case StatName::haste:
      return "haste";
    case StatName::physical_haste:
      return "physical_haste";
    case StatName::magical_haste:
      return "magical_haste";
    case StatName::grim_haste:
      return "grim_haste";
    case StatName::movement_speed:
      return "movement_speed";
    default:
      return "unknown";
  }
}

/// The stat of a text name; empty for any text that names no stat ("unknown" included).
std::optional<StatName> statName_fromString(std::string_view text);

}  // namespace hw

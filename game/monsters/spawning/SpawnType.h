// SpawnType: the kinds of a spawner link (one each) and the kinds a spawnable character can use (a
// mask of them).
#pragma once

#include <cstdint>

namespace hw {

enum class SpawnType : int32_t {
  None = 0,
  CrawlOut = 1,
  DigOut = 2,
  DigOutInZone = 4,
  InstantSpawnInZone = 8,
  Descend = 16,
};

constexpr SpawnType operator|(SpawnType a, SpawnType b) {
  return static_cast<SpawnType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
/// True when the two share a flag.
constexpr bool sharesFlag(SpawnType a, SpawnType b) {
  return (static_cast<int32_t>(a) & static_cast<int32_t>(b)) != 0;
}

}  // namespace hw

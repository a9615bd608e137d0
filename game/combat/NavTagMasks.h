// NavTagMasks: the area-tag masks that paths are constrained to (bit n selects tag n).
// Tag 0 is ground only monsters walk, tag 1 ground the knight may walk, tag 2 the ground of a
// spawn area closed to the knight.
#pragma once

#include <cstdint>

namespace hw {

struct NavTagMasks {
  static constexpr int32_t playerWalkable = 2;                          ///< tag 1
  static constexpr int32_t LockedMonsterSpawner = 4;                    ///< tag 2
  static constexpr int32_t monsterWalkable = LockedMonsterSpawner | 1;  ///< tags 0 and 2
  static constexpr int32_t everything = 2147483647;                     ///< tags 0 to 30 (not -1)
};

}  // namespace hw

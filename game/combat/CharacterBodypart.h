// CharacterBodypart: the body points gear and ability effects attach to, stored as 32-bit integers
// in the gear file.
#pragma once

#include <cstdint>

namespace hw {

enum class CharacterBodypart : int32_t {
  helm_Transf = 0,
  chestBone_Transf = 1,
  cloak_Transf = 2,
  leftShoulderpad_Transf = 3,
  rightShoulderpad_Transf = 4,
  tailEnd_Transf = 5,
  leftFootBootom_Transf = 6,
  rightFootBootom_Transf = 7,
  feet_Transf = 8,
  leftPalmShield_Transf = 9,
  rightPalmShield_Transf = 10,
  leftPalmGrip_Transf = 11,
  rightPalmGrip_Transf = 12,
};

inline constexpr int kNumCharacterBodyparts = 13;

}  // namespace hw

// I_WornWeapons: what the ability effects need of a character's gear holder: the swing anchor of
// the weapon worn at a body point. Implemented by the gear holder; reached through
// Character::currGear_holder(). Pointers returned are for the running call only.
#pragma once

#include "game/combat/CharacterBodypart.h"

namespace engine {
class Transform;
}

namespace hw {

class I_WornWeapons {
 public:
  virtual ~I_WornWeapons() = default;
  /// The swing anchor of the weapon worn at `bodyPart`; null when nothing is worn there or the
  /// piece is not a weapon.
  virtual engine::Transform* weapon_swooshTransf(CharacterBodypart bodyPart) = 0;
};

}  // namespace hw

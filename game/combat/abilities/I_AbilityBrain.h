// I_AbilityBrain: what the ability framework needs of a character's ability brain: its extra
// values for the named parameters of one ability class (the knight's unlocked upgrade stages,
// the monsters' level bonuses). The brains of the player and monster subsystems implement it.
#pragma once

#include <vector>

#include "game/combat/abilities/AbilityInfo.h"

namespace hw {

class I_AbilityBrain {
 public:
  virtual ~I_AbilityBrain() = default;
  /// Writes the brain's extras for `abilityClass` into `table` (added to what is there).
  virtual void internal_fill_ExtraParams_forAbility(AbilityParamTable& table, AbilityClass abilityClass) = 0;
  /// The catalogue entries of the abilities the brain can use, in its order (entries live as long
  /// as the catalogue). A brain that has none yet gives an empty list.
  virtual std::vector<const AbilityInfo*> abil_infos_copy() { return {}; }
};

}  // namespace hw

namespace hw {

class Character;

/// A brain that keeps aggro toward characters (the monsters' brains).
class I_AggroKeeper {
 public:
  virtual ~I_AggroKeeper() = default;
  /// Adds `numUnits` aggro points toward `toWhom`, under the brain's own rules and bounds.
  virtual void GrowAggro_by_nUnits(Character* toWhom, float numUnits) = 0;
};

}  // namespace hw

// AbilityFilters: picks, among ability instances, those of given ability classes (the classes
// that deal bleeding or fire damage). Both class sets start empty and nothing in the game fills
// them, so both damage-kind filters answer none; a hit that asks for them takes its plain value.
#pragma once

#include <vector>

#include "game/combat/abilities/AbilityInfo.h"

namespace hw {

class CharacterAbility;

class AbilityFilters {
 public:
  /// The given instances (in order) whose exact class is in `classes`; empty (none) when no
  /// instance matches. Null instances are skipped. Allocates only when something matches.
  static std::vector<CharacterAbility*> filterFrom_forThese(const std::vector<AbilityClass>& classes,
                                                            const std::vector<CharacterAbility*>& abilities);
  std::vector<CharacterAbility*> filter_to_BleedDamaging(const std::vector<CharacterAbility*>& abilities) const {
    return filterFrom_forThese(_allBleedingDamaging, abilities);
  }
  std::vector<CharacterAbility*> filter_to_FireDamaging(const std::vector<CharacterAbility*>& abilities) const {
    return filterFrom_forThese(_allFireDamaging, abilities);
  }

  std::vector<AbilityClass> _allBleedingDamaging;
  std::vector<AbilityClass> _allFireDamaging;
};

}  // namespace hw

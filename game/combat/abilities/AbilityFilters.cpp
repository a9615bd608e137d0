/*
 * Picks the ability instances whose own class is in a given list, keeping their order and any
 * repeats.
 */
#include "game/combat/abilities/AbilityFilters.h"

#include <algorithm>

#include "game/combat/abilities/CharacterAbility.h"

namespace hw {

std::vector<CharacterAbility*> AbilityFilters::filterFrom_forThese(const std::vector<AbilityClass>& classes,
                                                                   const std::vector<CharacterAbility*>& abilities) {
  std::vector<CharacterAbility*> found;
  if (classes.empty()) return found;
  for (CharacterAbility* a : abilities) {
    if (!a) continue;
    const AbilityClass type = a->_type();
    // The null test keeps out an instance without a class, even if the list itself holds a null.
    if (type && std::find(classes.begin(), classes.end(), type) != classes.end()) found.push_back(a);
  }
  return found;
}

}  // namespace hw

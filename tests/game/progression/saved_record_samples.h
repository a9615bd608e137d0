// Records shared by the record tests.
#pragma once

#include "game/progression/PlayerAbil_Savable.h"

namespace hw::test {

/// Nine unlocked abilities, one equipped with an upgrade level.
inline PlayerAbil_Savable nineUnlockedAbilities() {
  PlayerAbil_Savable s;
  for (const char* name : {"Rhythm of Fury", "Denial Stomp", "Calming Star", "Future Hopes", "Good Manners",
                           "Group Strike", "Rapid Punch", "Shield Block", "Cold Reproach"})
    s._unlockedAbil_inGameNames.emplace_back(name);
  s._equipped[0] = "Rapid Punch";
  s.addAbilProgress("Rapid Punch", AbilProgress_Data(2));
  return s;
}

}  // namespace hw::test

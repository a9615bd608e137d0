// CardPageHooks: how the records reach the card pages above them (the pages live in the screens
// layer, which the records may not include). The card pages' type registration sets the hooks once
// at start-up; until then, or in a program without the pages, a hook is empty and nothing is told.
#pragma once

#include <string>

namespace hw {

struct CardPageHooks {
  /// The ability of that in-game name was unlocked: its card shows in full colour.
  void (*abilityUnlocked)(const std::string& inGameName) = nullptr;
  /// The perk of that in-game name was unlocked.
  void (*perkUnlocked)(const std::string& inGameName) = nullptr;
  /// The tutorial's records were swapped back for the real ones: the ability page rebuilds.
  void (*abilitiesRecordReplaced)() = nullptr;

  /// The hooks in use (one set per process, written by the registration only).
  static CardPageHooks& installed() {
    static CardPageHooks hooks;
    return hooks;
  }
};

}  // namespace hw

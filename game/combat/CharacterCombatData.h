// Ours: a project helper, not one of the game's given classes.
// CharacterCombatData: everything of one character that the combat numbers read and write: its
// stat block (with extras and histories) and its taken and dealt coefficient tables, with the clock
// they read. A character holds it by std::shared_ptr and so does every ability it owns, so that an
// ability outliving its owner (a lingering effect) still reads the owner's dealt table and records
// into its dealt history. Made with the character; bound to the world's clock by the stat block's Init.
#pragma once

#include <memory>

#include "engine/core/object_memory_allocator.h"
#include "game/combat/Abil_StatChangeEnhancements.h"
#include "game/combat/CharacterStats.h"
#include "game/combat/CombatClock.h"

namespace hw {

/// Aligned to a cache line: the fields a character's frame step reads lead the block (the clock and
/// the front of the stat block), and they then share the fewest lines.
struct alignas(64) CharacterCombatData {
  CharacterCombatData() = default;
  CharacterCombatData(const CharacterCombatData&) = delete;
  CharacterCombatData& operator=(const CharacterCombatData&) = delete;

  /// In the object memory, with the characters that hold it.
  static std::shared_ptr<CharacterCombatData> make() {
    return std::allocate_shared<CharacterCombatData>(engine::ObjectMemoryAllocator<CharacterCombatData>{});
  }

  /// The character's step in Core's ability-enhancement group (before any change of the frame is
  /// computed): the dealt table's upkeep, then the taken table's.
  void UpdateEnhancements_everyFrame() {
    // Both tables read this data's clock: one reading of the time serves both.
    const float now = _clock.now();
    if (_dealt_statChange_Enhancements.isDue(now)) _dealt_statChange_Enhancements.sweepNow();
    if (_taken_statChange_Enhancements.isDue(now)) _taken_statChange_Enhancements.sweepNow();
  }

  CombatClock _clock;  ///< first: the members below keep a reference to it
  CharacterStats _character_stats{_clock};
  Taken_statChange_Enhancements _taken_statChange_Enhancements{_clock};
  Dealt_statChange_Enhancements _dealt_statChange_Enhancements{_clock};
};

}  // namespace hw

// Ours: the knight the player's records act on (equipped abilities and perks are told about the
// knight, perk objects are made for it). The local player's character registers itself here when
// it wakes and is forgotten once destroyed (a checked handle); without one the records still
// change and save, and the notices go to no character.
#pragma once

#include "engine/core/object.h"
#include "game/combat/Character.h"

namespace hw {

class PlayerKnight {
 public:
  /// The registered knight, or null.
  static Character* instance() { return _knight.get(); }
  static void set(Character* knight) { _knight = knight; }

 private:
  static inline engine::Handle<Character> _knight;
};

}  // namespace hw

// AnimMoveStyle_via_HeldItems: the knight's move style from what it holds in each hand. Created by
// the knight's locomotion on its first frame with the animation controller and the gear holder:
// it listens to the holder's piece-changed event and applies the pieces already held at the left
// and then the right palm grip. For a palm grip it sets the trigger "MoveStyle was changed" and
// the integer "MoveStyle (L Hand-Held)" / "MoveStyle (R Hand-Held)": 0 for an empty hand, 1 for a
// light sword, light mace or staff, 2 for a big sword or big mace; a free hand, a shield or a piece
// that is no weapon leaves the value as it was. Other body parts are ignored. It stops listening
// when it is discarded.
#pragma once

#include <cstdint>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "game/combat/CharacterBodypart.h"

namespace engine::animation {
class Animator;
}

namespace hw {

class CurrentGear_Holder;
class GearPiece;

class AnimMoveStyle_via_HeldItems {
 public:
  AnimMoveStyle_via_HeldItems(engine::animation::Animator* animator, CurrentGear_Holder* playerGear);
  ~AnimMoveStyle_via_HeldItems();
  AnimMoveStyle_via_HeldItems(const AnimMoveStyle_via_HeldItems&) = delete;
  // Made at the knight's first update: in the object memory, as the knight's own parts are.
  static void* operator new(std::size_t size) { return engine::Object::operator new(size); }
  static void operator delete(void* block, std::size_t size) noexcept { engine::Object::operator delete(block, size); }
  AnimMoveStyle_via_HeldItems& operator=(const AnimMoveStyle_via_HeldItems&) = delete;

  void setAnimParam_Hand(CharacterBodypart whatPart, GearPiece* equippedPiece);

  /// The move style last set for each hand (-1 before any), as written to the controller.
  int32_t leftStyle() const { return _left; }
  int32_t rightStyle() const { return _right; }
  /// Triggers set so far.
  int32_t changes() const { return _changes; }

 private:
  engine::Handle<engine::animation::Animator> _animator;
  engine::Handle<CurrentGear_Holder> _playerGear_ref;
  engine::Delegate<void(CharacterBodypart, GearPiece*)> _listener;
  int32_t _left = -1, _right = -1, _changes = 0;
};

}  // namespace hw

/*
 * Translates the gear in the knight's hands into move-style parameters of the animator. The
 * constructor subscribes to the gear holder and then feeds both current pieces through
 * setAnimParam_Hand, the same path later changes take. The destructor ends the subscription.
 */
#include "game/player/AnimMoveStyle_via_HeldItems.h"

#include "engine/animation/animator.h"
#include "game/progression/CurrentGear_Holder.h"
#include "game/progression/GearPiece.h"

namespace hw {

namespace {
constexpr engine::animation::ParamKey kLeftParam{"MoveStyle (L Hand-Held)"};
constexpr engine::animation::ParamKey kRightParam{"MoveStyle (R Hand-Held)"};
constexpr engine::animation::ParamKey kChangedTrigger{"MoveStyle was changed"};

/// The style a weapon gives its hand; -1 keeps the hand's value.
int32_t styleOf(HandHeldType t) {
  switch (t) {
    case HandHeldType::light_sword:
    case HandHeldType::light_mace:
    case HandHeldType::staff:
      return 1;
    case HandHeldType::big_sword:
    case HandHeldType::big_mace:
      return 2;
    default:
      return -1;
  }
}
}  // namespace

AnimMoveStyle_via_HeldItems::AnimMoveStyle_via_HeldItems(engine::animation::Animator* animator,
                                                         CurrentGear_Holder* playerGear)
    : _animator(animator), _playerGear_ref(playerGear) {
  // Without a gear holder nothing is subscribed or applied, and both styles stay -1.
  if (!playerGear) return;
  _listener = engine::Delegate<void(CharacterBodypart, GearPiece*)>::lambda(
      playerGear, [this](CharacterBodypart bp, GearPiece* piece) { setAnimParam_Hand(bp, piece); });
  playerGear->_onGearPieceChanged.add(_listener);
  setAnimParam_Hand(CharacterBodypart::leftPalmGrip_Transf,
                    playerGear->what_GearPiece(CharacterBodypart::leftPalmGrip_Transf));
  setAnimParam_Hand(CharacterBodypart::rightPalmGrip_Transf,
                    playerGear->what_GearPiece(CharacterBodypart::rightPalmGrip_Transf));
}

// The listener captures this object, so it must leave the event before the object goes. If the
// gear holder is already gone there is nothing to remove.
AnimMoveStyle_via_HeldItems::~AnimMoveStyle_via_HeldItems() {
  if (CurrentGear_Holder* gear = _playerGear_ref.get(); gear && _listener) gear->_onGearPieceChanged.remove(_listener);
}

void AnimMoveStyle_via_HeldItems::setAnimParam_Hand(CharacterBodypart whatPart, GearPiece* equippedPiece) {
  const bool left = whatPart == CharacterBodypart::leftPalmGrip_Transf;
  if (!left && whatPart != CharacterBodypart::rightPalmGrip_Transf) return;
  engine::animation::Animator* a = _animator.get();
  // Counted and triggered before the style is known, so a piece that leaves the style alone still
  // fires the trigger. Swapping a light mace for a shield keeps style 1 but adds one change.
  ++_changes;
  if (a) a->setTrigger(kChangedTrigger);
  int32_t style = -1;
  if (!equippedPiece)
    style = 0;
  else if (auto* weapon = dynamic_cast<Weapon_GearPiece*>(equippedPiece))
    style = styleOf(weapon->_weaponType);
  // Neither the stored style nor the animator's integer is touched, so the two stay equal.
  if (style < 0) return;
  (left ? _left : _right) = style;
  if (a) a->setInteger(left ? kLeftParam : kRightParam, style);
}

}  // namespace hw

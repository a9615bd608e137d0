/*
 * Mirrors a character's stun lock and drops in its usable health into animator bools, comparing
 * each frame with the state kept from the frame before.
 */
#include "game/combat/CharacterReactions_Anim.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "game/combat/Character.h"
#include "game/combat/Character_Incapacitations.h"

namespace hw {

void CharacterReactions_Anim::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_character", _character);
  engine::field(v, "_pulseHit_onHealthDrop", _pulseHit_onHealthDrop);
}

void CharacterReactions_Anim::Update_callback() {
  Character* c = _character.get();
  if (!c) return;
  engine::animation::Animator* anim = c->animatorComponent();
  if (!anim || !anim->controller()) return;
  // Ids belong to one controller, so a change of controller takes them anew and resets the stun
  // bool; a stun still held is written again just below, in the same call.
  if (_boundController != anim->controller()) {
    _boundController = anim->controller();
    _stunnedId = anim->parameterId(engine::animation::ParamKey("is stunned"));
    _wasHitId = anim->parameterId(engine::animation::ParamKey("was hit"));
    _stunShown = false;
    anim->setBoolById(_stunnedId, false);
  }
  if (const Character_Incapacitations* incap = c->incap()) {
    const bool stunned = incap->_incapacit_stunned.isLocked();
    if (stunned != _stunShown) {
      _stunShown = stunned;
      anim->setBoolById(_stunnedId, stunned);
    }
  }
  if (!_pulseHit_onHealthDrop) return;
  // Ending the old pulse before comparing health lets a second drop in a row raise the bool again.
  if (_hitPending) {
    _hitPending = false;
    anim->setBoolById(_wasHitId, false);
  }
  const float health = c->character_stats().currStat_toUsableValue(StatName::health);
  // The first reading has nothing to compare with, and a killing drop gives no pulse.
  if (_hasLastHealth && health < _lastHealth && health > 0 && !c->is_will_die() && _wasHitId >= 0) {
    _hitPending = true;
    ++_hitPulses;
    anim->setBoolById(_wasHitId, true);
  }
  _lastHealth = health;
  _hasLastHealth = true;
}

}  // namespace hw

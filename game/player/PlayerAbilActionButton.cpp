/*
 * Turns pointer events into button animations and a guarded report to the manager. Two separate
 * players carry the visuals, one for the press scaling and one for the flip, so swapping the clip
 * on one leaves the other alone. _isPressed tracks the visual press; whether a release counts is
 * decided afresh in mayFire. The flip and the reset both read _isShowingFront before handing over
 * to the base class, so their clip matches the side being left.
 */
#include "game/player/PlayerAbilActionButton.h"

#include "engine/animation/clip_refs.h"
#include "engine/core/fields.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw {

// Evaluated at release, so a pause or a death that begins while the finger is down still blocks
// the press. A recent maximum of 2 touches passes and 3 is refused; a missing touch helper or
// knight refuses nothing.
bool PlayerAbilActionButton::mayFire() {
  TouchHelper* th = TouchHelper::instance();
  if (th && th->maxNumTouches_recentInteraction() > 2) return false;
  PlayerCharacter* knight = PlayerCharacter::instance();
  if (knight && knight->is_will_die()) return false;
  return !Core::isPaused();
}

void PlayerAbilActionButton::OnAwake() {
  auto prepare = [](AnimateEvenWhenPaused* player, const engine::AssetRef<engine::animation::AnimationClip>& clip) {
    if (player && !clip.empty()) player->prepareClip(clip.get());
  };
  prepare(_button_scalingAnim.get(), _buttonPressed_CLIP);
  prepare(_button_scalingAnim.get(), _buttonUnpressed_CLIP);
  prepare(_button_flippingAnim.get(), _buttonFlip_toBack_CLIP);
  prepare(_button_flippingAnim.get(), _buttonFlip_toFront_CLIP);
}

void PlayerAbilActionButton::playOn(AnimateEvenWhenPaused* player,
                                    const engine::AssetRef<engine::animation::AnimationClip>& clip) {
  if (!player) return;
  // The previous clip is settled before the swap, so the new one does not start from a half-played
  // pose. With an empty reference the swap is skipped and Play runs on whatever clip the player
  // already has.
  player->ToLastFrame_thenComplete(false);
  // The reference keeps its clip: a press or a flip looks nothing up.
  if (!clip.empty()) player->setClip(clip.get());
  player->Play(nullptr, true);
}

void PlayerAbilActionButton::onPointerDown(engine::ui::PointerEventData& /*e*/) {
  if (_isPressed) return;
  _isPressed = true;
  playOn(_button_scalingAnim.get(), _buttonPressed_CLIP);
}

void PlayerAbilActionButton::onPointerUp(engine::ui::PointerEventData& /*e*/) {
  if (_isPressed) playOn(_button_scalingAnim.get(), _buttonUnpressed_CLIP);
  // Cleared ahead of the gate, so a release that mayFire refuses still leaves the button ready for
  // the next press.
  _isPressed = false;
  if (!mayFire()) return;
  if (PlayerAbilActionButton_Manager* m = _BM.get()) m->On_AbilActionButton_pressed(*this);
}

void PlayerAbilActionButton::Flip_to_otherSide() {
  playOn(_button_flippingAnim.get(), _isShowingFront ? _buttonFlip_toBack_CLIP : _buttonFlip_toFront_CLIP);
  AbilActionButton::Flip_to_otherSide();
}

void PlayerAbilActionButton::ResetTo_freshFront() {
  if (AnimateEvenWhenPaused* flip = _button_flippingAnim.get()) {
    flip->ToLastFrame_thenComplete(false);
    // On the front side settling the flip player is enough; the to-front clip is bound and run to
    // its end only when the back is showing.
    if (!_isShowingFront && !_buttonFlip_toFront_CLIP.empty()) {
      flip->setClip(_buttonFlip_toFront_CLIP.get());
      flip->ToLastFrame_thenComplete(true);
    }
  }
  if (AnimateEvenWhenPaused* scale = _button_scalingAnim.get()) scale->ToLastFrame_thenComplete(false);
  _isPressed = false;
  AbilActionButton::ResetTo_freshFront();
}

void PlayerAbilActionButton::describeFields(engine::FieldVisitor& v) {
  AbilActionButton::describeFields(v);
  engine::field(v, "_button_scalingAnim", _button_scalingAnim);
  engine::field(v, "_button_flippingAnim", _button_flippingAnim);
  engine::field(v, "_buttonPressed_CLIP", _buttonPressed_CLIP);
  engine::field(v, "_buttonUnpressed_CLIP", _buttonUnpressed_CLIP);
  engine::field(v, "_buttonFlip_toBack_CLIP", _buttonFlip_toBack_CLIP);
  engine::field(v, "_buttonFlip_toFront_CLIP", _buttonFlip_toFront_CLIP);
  engine::field(v, "_actionButtonNumber", _actionButtonNumber);
}

}  // namespace hw

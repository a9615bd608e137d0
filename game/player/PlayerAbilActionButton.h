// PlayerAbilActionButton: an action button that takes the pointer. Down: the pressed animation.
// Up (delivered to the button that took the down, wherever the finger is lifted): the released
// animation, then the press goes to the manager when at most two touches were down since the
// screen was last free, the knight is not announced as dying and the game is not paused.
// Its flip plays the flip clip toward the side it turns to. Its four clips are bound on its
// players when it is created, so no press binds (allocates) anything.
#pragma once

#include <cstdint>

#include "engine/animation/animation_clip.h"
#include "engine/ui/events.h"
#include "game/player/AbilActionButton.h"

namespace hw {

class AnimateEvenWhenPaused;

class PlayerAbilActionButton : public AbilActionButton,
                               public engine::ui::PointerDownHandler,
                               public engine::ui::PointerUpHandler {
 public:
  enum class PlayerActionButton_number : int32_t { zero = 0, one = 1, two = 2, three = 3 };

  engine::Handle<AnimateEvenWhenPaused> _button_scalingAnim, _button_flippingAnim;
  engine::AssetRef<engine::animation::AnimationClip> _buttonPressed_CLIP, _buttonUnpressed_CLIP;
  engine::AssetRef<engine::animation::AnimationClip> _buttonFlip_toBack_CLIP, _buttonFlip_toFront_CLIP;
  PlayerActionButton_number _actionButtonNumber = PlayerActionButton_number::one;

  bool isPressed() const { return _isPressed; }
  /// The fire gate of a release.
  static bool mayFire();

  void onPointerDown(engine::ui::PointerEventData& e) override;
  void onPointerUp(engine::ui::PointerEventData& e) override;
  void Flip_to_otherSide() override;
  /// Also sets the button face-on at its front at once (the flip to the front at its last frame).
  void ResetTo_freshFront() override;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnAwake() override;

 private:
  void playOn(AnimateEvenWhenPaused* player, const engine::AssetRef<engine::animation::AnimationClip>& clip);
  bool _isPressed = false;
};

}  // namespace hw

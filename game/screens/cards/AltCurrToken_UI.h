// Card tokens and their slots on the two card pages (abilities and perks).
//
// A token sits in a slot and fills its rectangle; a move re-parents it into another slot keeping
// its place on screen and glides it in over 0.25 s; while it is offered as a swap partner it
// wobbles between +2 and -2 degrees. Glides and wobbles run on the frame driver's object (Core) in
// unscaled time, so they play while the game is paused and go on while the page is hidden.
//
// Rules:
// - A glide ends with both offsets at (0, 0): a moved token fills its slot exactly as a freshly
//   fitted one does.
// - A slot's `_token` is set when a token enters it; a token leaving a slot does not clear it (the
//   page does where it leaves a slot empty).
// - Everything a token or slot keeps of another object is a checked handle.
#pragma once

#include <glm/vec2.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"

namespace hw {

class AltCurrToken_UI;
class AnimateEvenWhenPaused;
class GrayscaleUI_fader;

/// One slot of a card page.
class AltCurrToken_Slot_UI : public engine::Component {
 public:
  bool _isForEquipped = false;
  /// The slot's index in the equipped list (equipped slots only).
  int32_t _slotIx = 0;
  engine::Handle<AltCurrToken_UI> _token;

  void AssignToken(AltCurrToken_UI* tok);
  AltCurrToken_UI* token() const { return _token.get(); }
  void describeFields(engine::FieldVisitor& v) override;
};

/// The base of every card token.
class AltCurrToken_UI : public engine::Component, public engine::ui::PointerDownHandler {
 public:
  static constexpr float kGlideDuration = 0.25f;
  static constexpr float kShakePeriod = 0.2f;
  static constexpr float kShakeAngleDeg = 2.0f;

  engine::Handle<engine::ui::RectTransform> _myRectTransf;
  engine::Handle<AltCurrToken_Slot_UI> _mySlot;
  bool _isShaking = false;
  bool _stopShaking = false;
  engine::SequenceHandle _lerpToParent_crtn;
  engine::SequenceHandle _shake_crtn;

  /// Binds token and slot both ways and fits the token into the slot at once. Null is refused.
  void Init(AltCurrToken_Slot_UI* mySlot);
  /// Binds token and new slot, re-parents keeping the place on screen, glides in, then tells
  /// OnMovingToSlot. Null is refused (logged).
  void MoveToSlot(AltCurrToken_Slot_UI* myNewSlot);
  void ShakeLaunch();
  void ShakeEnd();

  AltCurrToken_Slot_UI* slot() const { return _mySlot.get(); }
  bool isGliding() const { return static_cast<bool>(_lerpToParent_crtn); }
  bool isWobbling() const { return static_cast<bool>(_shake_crtn); }
  /// The current wobble angle in degrees (0 when still).
  float shakeAngle() const { return _shakeAngle; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  virtual void OnMovingToSlot() {}
  void onDestroyed() override;
  /// Plays `clip` once on `anim` from its start, also while paused (the clip before is finished
  /// first). Nothing without an animator or a clip.
  static void playClip(AnimateEvenWhenPaused* anim, const engine::AssetRef<engine::animation::AnimationClip>& clip);
  /// Adds `onClick` to the button and hides it. Null is ignored.
  static void bindHiddenButton(engine::ui::Button* b, engine::Delegate<void()> onClick);
  /// Shows or hides the button. Null is ignored.
  static void showButton(engine::ui::Button* b, bool show);

 private:
  static engine::Sequence LerpToParent_crtn(engine::Handle<AltCurrToken_UI> self, float duration);
  static engine::Sequence ShakeRotation_crtn(engine::Handle<AltCurrToken_UI> self);
  void stopOnCore(engine::SequenceHandle& h);
  void applyAngle(float deg);
  engine::ui::RectTransform* rect();
  float _shakeAngle = 0;
};

/// Sets a grey fader's level at once, also before the fader's object was first active (its
/// start value is set too, so its creation step does not overwrite the level). Null is ignored.
void setGreyAtOnce(GrayscaleUI_fader* fader, float grey);

}  // namespace hw

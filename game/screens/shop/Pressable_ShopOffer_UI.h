// Pressable_ShopOffer_UI: the base of the shop's offers that act when the holding finger lifts. A
// pointer down on the offer's rectangle presses it (a second finger is ignored; while touches are
// ignored the press is swallowed); the end of that touch releases it with the action; a finger that
// drifts more than a tenth of an inch from where it landed (a swipe of the page) cancels the press,
// so a swipe never buys. The drift is checked each frame from the frame after the press, with the
// touch's dpi (a platform dpi of 0 or less uses the tracker's fallback).
#pragma once

#include <cstdint>

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/ui/events.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/touch/TouchInfo.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw::GameShopPage {

class Pressable_ShopOffer_UI : public Monobehoover, public engine::ui::PointerDownHandler {
 public:
  static constexpr int32_t kNoTouch = -9999;
  static constexpr float kCancelInches = 0.1f;

  engine::Handle<AnimateEvenWhenPaused> _anim;
  /// Content clips by name (kept by name so that a copied offer keeps them).
  engine::AssetRef<engine::animation::AnimationClip> _pressed_CLIP, _unPressed_CLIP;

  /// The UI system's pointer-down on the offer's rectangle.
  void onPointerDown(engine::ui::PointerEventData& e) override { OnPointerDown(e.pointerId); }

  /// A pointer went down on the offer.
  virtual void OnPointerDown(int32_t pointerId);
  /// The holding touch ended.
  void onTouchUp_ONCE();
  /// Each frame while pressed, with the live holding touch (null when the tracker has none).
  virtual void OnUpdate(const TouchInfo* liveTouch);
  virtual void PressSelf();
  virtual void UnpressSelf(bool performAction) = 0;
  virtual void onTouch_whileIgnoring(int32_t /*touchId*/) {}

  void IgnoreTouches(bool isIgnore) { _ignoreTouches = isIgnore; }
  bool ignoresTouches() const { return _ignoreTouches; }
  bool isPressed() const { return _isPressed; }
  int32_t pressedTouch() const { return _pressedTouch; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void OnDestroy_callback() override;
  /// Finishes the animator's current clip and plays `clip` from its first frame.
  void playOwnClip(const engine::AssetRef<engine::animation::AnimationClip>& clip,
                   AnimateEvenWhenPaused::Callback done = nullptr);

  bool _isPressed = false;
  int32_t _pressedTouch = 0;
  bool _ignoreTouches = false;

 private:
  void touchEnded(const TouchInfoRef& touch);
  void frameStep();
  void leaveFrameStep();
  bool _inFrameStep = false;
};

}  // namespace hw::GameShopPage

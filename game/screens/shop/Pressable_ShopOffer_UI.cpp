/*
 * Tracks one holding touch from press to release or cancel. A press registers a one-time touch-up
 * callback and a per-frame step; whichever comes first, the lift or too much drift, clears the
 * press, leaves the frame step and calls UnpressSelf with true or false. The derived offer
 * supplies UnpressSelf and so decides what the action is.
 */
#include "game/screens/shop/Pressable_ShopOffer_UI.h"

#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/scenes/flow/EndPanel_clips.h"

namespace hw::GameShopPage {

void Pressable_ShopOffer_UI::OnPointerDown(int32_t pointerId) {
  if (_isPressed) return;
  if (_ignoreTouches) {
    onTouch_whileIgnoring(pointerId);
    return;
  }
  _isPressed = true;
  _pressedTouch = pointerId;
  // Before creation the press is recorded without any registration, so neither a lift nor the
  // frame step can reach it.
  if (created()) {
    if (TouchHelper* th = TouchHelper::instance())
      th->OnTouchUp_ONCE(TouchInfoArg_FuncPtr(this, &Pressable_ShopOffer_UI::touchEnded), pointerId);
    if (!_inFrameStep) Core::registerForUpdate(Callback0(this, &Pressable_ShopOffer_UI::frameStep));
    _inFrameStep = true;
  }
  PressSelf();
}

void Pressable_ShopOffer_UI::PressSelf() { playOwnClip(_pressed_CLIP); }

// An empty clip name passes a null clip on instead of loading one.
void Pressable_ShopOffer_UI::playOwnClip(const engine::AssetRef<engine::animation::AnimationClip>& clip,
                                         AnimateEvenWhenPaused::Callback done) {
  AnimateEvenWhenPaused* anim = _anim.get();
  if (anim) anim->ToLastFrame_thenComplete(false);
  end_panels::playClip(anim, clip.empty() ? nullptr : engine::animation::AnimationClips::load(clip.name), std::move(done));
}

void Pressable_ShopOffer_UI::touchEnded(const TouchInfoRef& /*touch*/) { onTouchUp_ONCE(); }

// The press state is cleared before UnpressSelf runs, so the action sees an offer that is already
// released.
void Pressable_ShopOffer_UI::onTouchUp_ONCE() {
  if (!_isPressed) return;
  _pressedTouch = kNoTouch;
  _isPressed = false;
  leaveFrameStep();
  UnpressSelf(true);
}

void Pressable_ShopOffer_UI::frameStep() {
  if (!_isPressed) {
    leaveFrameStep();
    return;
  }
  TouchHelper* th = TouchHelper::instance();
  TouchInfoRef live = th ? th->getCurrent_TouchInfo_forTouch(_pressedTouch) : nullptr;
  OnUpdate(live.get());
}

void Pressable_ShopOffer_UI::OnUpdate(const TouchInfo* liveTouch) {
  if (!_isPressed || !liveTouch) return;
  // Exactly 0.1 inch still holds the press. The touch-up callback must go as well: touchEnded does
  // not check which touch ended, so the old finger's lift could release a newer press with its
  // action.
  if (liveTouch->startPosToRecent_inchesMoved() > kCancelInches) {
    if (created())
      if (TouchHelper* th = TouchHelper::instance())
        th->rmv_OnTouchUp(_pressedTouch, TouchInfoArg_FuncPtr(this, &Pressable_ShopOffer_UI::touchEnded));
    _isPressed = false;
    _pressedTouch = kNoTouch;
    leaveFrameStep();
    UnpressSelf(false);
  }
}

void Pressable_ShopOffer_UI::leaveFrameStep() {
  if (!_inFrameStep) return;
  Core::unregisterForUpdate(Callback0(this, &Pressable_ShopOffer_UI::frameStep));
  _inFrameStep = false;
}

// Both registrations point at this object, so they are withdrawn before it goes away.
void Pressable_ShopOffer_UI::OnDestroy_callback() {
  leaveFrameStep();
  if (_isPressed)
    if (TouchHelper* th = TouchHelper::instance())
      th->rmv_OnTouchUp(_pressedTouch, TouchInfoArg_FuncPtr(this, &Pressable_ShopOffer_UI::touchEnded));
}

void Pressable_ShopOffer_UI::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_anim", _anim);
  engine::field(v, "_pressed_CLIP", _pressed_CLIP);
  engine::field(v, "_unPressed_CLIP", _unPressed_CLIP);
  engine::field(v, "_ignoreTouches", _ignoreTouches);
}

}  // namespace hw::GameShopPage

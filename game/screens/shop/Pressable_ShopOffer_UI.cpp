#include "game/screens/shop/Pressable_ShopOffer_UI.h"

#include "game/foundation/touch/TouchInfo.h"

namespace hw::GameShopPage {

void Pressable_ShopOffer_UI::OnPointerDown(int32_t pointerId) {
  if (_isPressed) return;
  if (_ignoreTouches) {
    onTouch_whileIgnoring(pointerId);
    return;
  }
  _isPressed = true;
  _pressedTouch = pointerId;
  PressSelf();
}

void Pressable_ShopOffer_UI::onTouchUp_ONCE() {
  if (!_isPressed) return;
  _pressedTouch = kNoTouch;
  _isPressed = false;
  UnpressSelf(true);
}

void Pressable_ShopOffer_UI::OnUpdate(const TouchInfo* liveTouch) {
  if (!_isPressed || !liveTouch) return;
  if (liveTouch->startPosToRecent_inchesMoved() > kCancelInches) {
    _isPressed = false;
    _pressedTouch = kNoTouch;
    UnpressSelf(false);
  }
}

}  // namespace hw::GameShopPage

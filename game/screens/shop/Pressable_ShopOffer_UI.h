// Pressable_ShopOffer_UI: the base of the shop's offers that act when the holding finger lifts. A
// finger that drifts more than a tenth of an inch from where it landed (a swipe of the page) cancels
// the press, so a swipe never buys.
#pragma once

#include <cstdint>

namespace hw {
class TouchInfo;
}

namespace hw::GameShopPage {

class Pressable_ShopOffer_UI {
 public:
  static constexpr int32_t kNoTouch = -9999;
  static constexpr float kCancelInches = 0.1f;

  virtual ~Pressable_ShopOffer_UI() = default;

  /// A pointer went down on the offer.
  virtual void OnPointerDown(int32_t pointerId);
  /// The holding touch ended.
  void onTouchUp_ONCE();
  /// Each frame while pressed, with the live holding touch (null when the tracker has none).
  virtual void OnUpdate(const TouchInfo* liveTouch);
  virtual void PressSelf() {}
  virtual void UnpressSelf(bool performAction) = 0;
  virtual void onTouch_whileIgnoring(int32_t /*touchId*/) {}

  void IgnoreTouches(bool isIgnore) { _ignoreTouches = isIgnore; }
  bool isPressed() const { return _isPressed; }
  int32_t pressedTouch() const { return _pressedTouch; }

 protected:
  bool _isPressed = false;
  int32_t _pressedTouch = 0;
  bool _ignoreTouches = false;
};

}  // namespace hw::GameShopPage

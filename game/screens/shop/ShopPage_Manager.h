// ShopPage_Manager: the shop page's hub. Each late phase it shows the touch blocker while a shop
// panel holds the blocker lock, and rolls the gold counter to the saved gold when that changed
// (unless the counter's lock is held: a change seen while locked is never rolled later).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "game/foundation/PermissionsLock.h"
#include "game/screens/shop/ShopPage_goldHUD_UI.h"

namespace hw::GameShopPage {

class ShopPage_Manager {
 public:
  static constexpr float kRollDuration = 0.7f;

  explicit ShopPage_Manager(ShopPage_goldHUD_UI* counter) : _counter(counter) {}

  PermissionsMultiLock& lock_antiClick_behindPanels() { return _lockAntiClick; }
  PermissionsMultiLock& lock_autoUpdateGoldNum_text() { return _lockAutoUpdate; }

  /// The late-phase refresh. `savedGold` is none in a frame without a knight (nothing changes then).
  void LateUpdate(std::optional<int32_t> savedGold, float unscaledNow);

  bool antiClickShown() const { return _antiClickShown; }
  int32_t prevNumGold() const { return _prevNumGold; }

 private:
  ShopPage_goldHUD_UI* _counter;
  PermissionsMultiLock _lockAntiClick, _lockAutoUpdate;
  int32_t _prevNumGold = std::numeric_limits<int32_t>::min();
  bool _antiClickShown = false;
};

}  // namespace hw::GameShopPage

#include "game/screens/shop/ShopPage_Manager.h"

namespace hw::GameShopPage {

void ShopPage_Manager::LateUpdate(std::optional<int32_t> savedGold, float unscaledNow) {
  _antiClickShown = _lockAntiClick.isLocked();
  if (!savedGold || *savedGold == _prevNumGold) return;
  if (!_lockAutoUpdate.isLocked() && _counter) _counter->Roll_GoldText_To(*savedGold, kRollDuration, unscaledNow);
  _prevNumGold = *savedGold;
}

}  // namespace hw::GameShopPage

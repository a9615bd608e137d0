/*
 * Handles the release of a gem bag: a cancelled press stops after the release clip, while a
 * completed one goes to the tutorial popup or to the gem panel.
 */
#include "game/screens/shop/Shop_GemsBagOffer_UI.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/screens/shop/ShopPage_Manager.h"

namespace hw::GameShopPage {

void Shop_GemsBagOffer_UI::UnpressSelf(bool performAction) {
  playOwnClip(_unPressed_CLIP);
  if (!performAction) return;
  if (BasicTutorialManager::isShowingTutorial()) {
    if (ShopPage_Manager* shop = ShopPage_Manager::instance()) shop->ShowPopupPanel(shop->_cantBuyDuringTutor_panel_anim.get());
    return;
  }
  const GemsTierInfo info = gemsTierInfo(_tier);
  // The upper end of the draw is exclusive, hence the + 1: a range of 1 to 3 kinds asks for
  // range(1, 4). A tier without kinds draws nothing from the shared generator.
  const int32_t kinds = info.maxKinds > 0 ? engine::Random::shared().range(info.minKinds, info.maxKinds + 1) : 0;
  ShopBuyGems_Panel* panel = ShopBuyGems_Panel::instance();
  if (!panel) {
    engine::log::error("Shop_GemsBagOffer_UI: the shop has no gem panel; the bag opens nothing");
    return;
  }
  panel->Show(info.header, info.totalGems, kinds, _price);
}

void Shop_GemsBagOffer_UI::describeFields(engine::FieldVisitor& v) {
  Pressable_ShopOffer_UI::describeFields(v);
  engine::field(v, "_price", _price);
}

}  // namespace hw::GameShopPage

// Shop_GemsBagOffer_UI: one gem bag on the shop page. Releasing a press plays the release look;
// a release that was not cancelled opens the gem panel with the bag's header, gem total, a kind
// count drawn now from the bag's range, and the bag's price, except during the tutorial, when the
// shop's popup says that nothing can be bought then and no panel opens.
#pragma once

#include "game/screens/shop/Pressable_ShopOffer_UI.h"
#include "game/screens/shop/ShopBuyGems_Panel.h"

namespace hw::GameShopPage {

class Shop_GemsBagOffer_UI : public Pressable_ShopOffer_UI {
 public:
  GemsProduct_Tier _tier = GemsProduct_Tier::n60;
  int32_t _price = kPrice_n60;

  void UnpressSelf(bool performAction) override;
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw::GameShopPage

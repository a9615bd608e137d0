/*
 * Adds the shop's classes to the type registry, each under its name and with its base class, and
 * installs two scene callbacks that look up the manager when an event comes, not when they are
 * installed.
 */
#include "game/screens/shop/register_shop.h"

#include "engine/core/type_registry.h"
#include "game/scenes/SceneNeighbours.h"
#include "game/foundation/Monobehoover.h"
#include "game/screens/shop/Buff_ShopCard.h"
#include "game/screens/shop/Pressable_ShopOffer_UI.h"
#include "game/screens/shop/ShopBuyGems_Panel.h"
#include "game/screens/shop/ShopPage_Builder.h"
#include "game/screens/shop/ShopPage_Manager.h"
#include "game/screens/shop/ShopPage_goldHUD_UI.h"
#include "game/screens/shop/Shop_GemsBagOffer_UI.h"
#include "game/screens/shop/Shop_SceneDifficultyManager.h"

namespace hw {

void registerShopTypes() {
  using namespace GameShopPage;
  auto& r = engine::TypeRegistry::instance();
  {
    r.add<ShopPage_Manager, Monobehoover>("ShopPage_Manager");
    r.add<ShopPage_goldHUD_UI, Monobehoover>("ShopPage_goldHUD_UI");
    // A shop base is added before the classes derived from it: this one before the gems bag offer
    // and the difficulty card, and ShopPage_ConfirmBuyPanel before ShopBuyGems_Panel. Keep that
    // order when adding a class.
    r.add<Pressable_ShopOffer_UI, Monobehoover>("Pressable_ShopOffer_UI");
    r.add<Shop_GemsBagOffer_UI, Pressable_ShopOffer_UI>("Shop_GemsBagOffer_UI");
    r.add<Shop_SceneDifficultyCardUI, Pressable_ShopOffer_UI>("Shop_SceneDifficultyCardUI");
    r.add<ShopPage_ConfirmBuyPanel, Monobehoover>("ShopPage_ConfirmBuyPanel");
    r.add<ShopBuyGems_Panel, ShopPage_ConfirmBuyPanel>("ShopBuyGems_Panel");
    r.add<Shop_SceneDifficultyManager, Monobehoover>("Shop_SceneDifficultyManager");
    r.add<Buff_ShopCard, Monobehoover>("Buff_ShopCard");
    r.add<ShopPage_Builder, Monobehoover>("ShopPage_Builder");
  }
  SceneNeighbours& hooks = SceneNeighbours::hooks();
  // The callback captures nothing and asks for the instance on each call, so it holds no pointer
  // to a manager that may since have been destroyed, and a manager made later is reached without
  // installing it again.
  hooks.onSceneDifficultyDecreased = [](const std::string& scene) {
    if (Shop_SceneDifficultyManager* m = Shop_SceneDifficultyManager::instance()) m->OnSceneDifficul_decreased(scene);
  };
  hooks.onSceneWon = [](const std::string& scene) {
    if (Shop_SceneDifficultyManager* m = Shop_SceneDifficultyManager::instance()) m->OnSceneWon(scene);
  };
}

}  // namespace hw

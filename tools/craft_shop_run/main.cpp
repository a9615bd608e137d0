// craft_shop_run: plays the crafting page and the shop page headless against the player's records
// in a data folder. "--step craft" buys a small gem bag with the saved gold (given first), lays the
// Rapid Punch reagents on the table the way a finger would (tap, tap to the amount, drag, let go over
// the table), presses the craft button and lets the show and the late phases run. "--step read"
// only loads the records and prints them, so a second process shows what the first one saved.
//
//   craft_shop_run --data-dir DIR --step craft|read
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "apps/common/register_game_types.h"
#include "engine/core/random.h"
#include "engine/prefs/preference_store.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/settings/Settings.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/progression/PlayerAbils_Info.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/PlayerInventory_InitAndUpdate.h"
#include "game/screens/crafting/CraftButton.h"
#include "game/screens/crafting/CraftingTable_UI.h"
#include "game/screens/shop/ShopBuyGems_Panel.h"
#include "game/screens/shop/ShopPage_Manager.h"
#include "tests/support/game_world.h"

using namespace hw;

namespace {

void printRecords(Inventory& inv) {
  auto& items = inv._craftItems_ofPlayer();
  const uint32_t token = Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken);
  std::printf("gold %d\n", inv._playerGameplay_info()._goldFromDisk());
  for (int32_t id = 111; id <= 116; ++id)
    std::printf("gem %d (%s) %d\n", id, Crafting::LootInfo::_id_to_lootItemInfo().at(static_cast<uint32_t>(id)).inGameName().c_str(),
                items.getQuickCount(id));
  std::printf("Rapid Punch tokens %d\n", items.getQuickCount(static_cast<int32_t>(token)));
  std::printf("Rapid Punch unlocked %s\n", inv._playerAbilities_info().isUnlocked("Rapid Punch") ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, step;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--data-dir")) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--step")) step = argv[++i];
  }
  if (dir.empty() || (step != "craft" && step != "read")) {
    std::fprintf(stderr, "usage: craft_shop_run --data-dir DIR --step craft|read\n");
    return 2;
  }
  setenv("HW_DATA_DIR", dir.c_str(), 1);
  registerGameTypes();
  engine::prefs::PreferenceStore prefs(dir);
  Settings::InstallServices(&prefs, nullptr);
  auto world = std::make_unique<test::GameWorld>();
  Inventory inventory;
  Inventory::useInventory(&inventory);
  world->world.createObject("Inventory")->addComponent<PlayerInventory_InitAndUpdate>();
  world->run(3);
  int rc = 0;
  if (step == "craft") {
    auto& inv = inventory;
    auto& abils = inv._playerAbilities_info();
    // A fresh record owns the default abilities; the craft must be what unlocks Rapid Punch here.
    auto& unlocked = abils.record()._unlockedAbil_inGameNames;
    std::erase(unlocked, std::string("Rapid Punch"));
    abils.markDirty();
    inv._playerGameplay_info().plusGold_directlyToSavable(GameShopPage::kPrice_n60, true);
    world->run(1);

    // The shop: the counter follows the saved gold; a small bag is bought.
    GameShopPage::ShopPage_goldHUD_UI counter;
    GameShopPage::ShopPage_Manager shop;
    float now = 0;
    shop.LateUpdate(&counter, inv._playerGameplay_info()._goldFromDisk(), now);
    counter.Update(now += 0.7f);
    std::printf("counter before %s\n", counter.text().c_str());
    engine::Random rng(11);
    const auto tier = GameShopPage::gemsTierInfo(GameShopPage::GemsProduct_Tier::n60);
    std::vector<LIE> kinds;
    std::vector<int32_t> amounts;
    const bool bought = GameShopPage::buyGems(&inv._playerGameplay_info(), &inv._craftItems_ofPlayer(),
                                              GameShopPage::kPrice_n60, rng.range(tier.minKinds, tier.maxKinds + 1),
                                              tier.totalGems, rng, kinds, amounts);
    std::printf("bag bought %s:", bought ? "yes" : "no");
    for (size_t i = 0; i < kinds.size(); ++i)
      std::printf(" %u x%d", Crafting::LootInfo::_lootItemEnum_toID().at(kinds[i]), amounts[i]);
    std::printf("\n");
    shop.LateUpdate(&counter, inv._playerGameplay_info()._goldFromDisk(), now);
    for (int f = 1; f <= 3; ++f) {
      counter.Update(now += 0.25f);
      std::printf("counter %s\n", counter.text().c_str());
    }
    world->run(1);

    // The crafting page: the reagents (a yellow, seven red and two white gems) from the loot.
    auto& items = inv._craftItems_ofPlayer();
    items.AddItem_orAppend_inNewSlot(113, 1);
    items.AddItem_orAppend_inNewSlot(111, 7);
    items.AddItem_orAppend_inNewSlot(114, 2);
    CraftingTable_UI table(inv.craftItemsRef());
    table.Rebuild_accordingToInventory();
    CraftTable_TokenCombiner combiner({inv.craftItemsRef(), inv.abilitiesRef(), AbilityManager::instance(), nullptr}, &table);
    combiner.destinationCoords_tripple = {{-60, 0}, {0, 90}, {60, 0}};
    auto layOut = [&](uint32_t item, int32_t n) {
      for (size_t r = 0; r < table.numRows(); ++r)
        for (int32_t c = 0; c < 2; ++c) {
          const TokenId id = table.slotToken({static_cast<int32_t>(r), c});
          const CraftLootToken* t = table.token(id);
          if (!t || t->_item_id != item) continue;
          table.tap(id);  // selects the stack
          while (table.token(id)->_toDrag_quantity != n) table.tap(id);
          table.TakeOut(id, 1);
          table.dragMoved(true);
          table.drop(DropTarget::of(DropTarget::Kind::TableArea));
          table.LateUpdate();
          return;
        }
    };
    layOut(113, 1);
    layOut(111, 7);
    layOut(114, 2);
    std::printf("on the table: %zu tokens\n", table.itemsOnTable().size());
    std::printf("Rapid Punch unlocked before the craft %s\n", abils.isUnlocked("Rapid Punch") ? "yes" : "no");
    CraftButton button;
    button.isCombining = [&] { return combiner._isCombining(); };
    button.try_combine_craft = [&](std::function<void()> f) { return table.try_combine_craft(combiner, now, std::move(f)); };
    button.repeat_recentCraft = [&](std::function<void()> f) { return table.repeat_recentCraft(combiner, now, std::move(f)); };
    button.OnPointerDown();
    button.OnPointerUp();
    button.OnReleaseClipDone();
    std::printf("button %s\n", button.label().c_str());
    for (int f = 0; f < 90; ++f) {
      combiner.Update(now += 1.0f / 60);
      table.LateUpdate();
      world->run(1);
    }
    std::printf("button %s\n", button.label().c_str());
    if (!bought || combiner._isCombining()) rc = 1;
  }
  printRecords(inventory);
  world.reset();
  Inventory::useInventory(nullptr);
  Settings::ResetClassWide_forTests();
  return rc;
}

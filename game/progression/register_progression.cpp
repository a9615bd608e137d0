#include "game/progression/register_progression.h"

#include "engine/core/type_registry.h"
#include "game/combat/register_combat.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/progression/LootItem_Resources.h"
#include "game/progression/PlayerInventory_InitAndUpdate.h"
#include "game/progression/PlayerPerk.h"
#include "game/progression/PlayerPerksManager.h"
#include "game/scenes/register_scenes.h"

namespace hw {

void registerProgressionTypes() {
  registerCombatTypes();  // the bases first
  registerScenesTypes();
  registerLootItemEnum();
  auto& r = engine::TypeRegistry::instance();
  r.add<PlayerPerk>("PlayerPerk");
  r.add<TestPerk0>("TestPerk0");
  r.add<TestPerk1>("TestPerk1");
  r.add<TestPerk2>("TestPerk2");
  r.add<PlayerInventory_InitAndUpdate>("PlayerInventory_InitAndUpdate");
  r.add<PlayerPerksManager>("PlayerPerksManager");
  r.add<Inventory>("Inventory");
  r.add<LootItem_Resources>("LootItem_Resources");
}

}  // namespace hw

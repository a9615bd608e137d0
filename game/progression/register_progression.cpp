/*
 * Fills the engine's shared type registry with the progression classes, each under a string name.
 * The registrations of other modules run first, then the loot-item enumeration, and the rest is
 * added in place, with a base ahead of the classes that name it. The strings are written
 * separately from the C++ names, so renaming a class leaves its registered name as it was.
 */
#include "game/progression/register_progression.h"

#include "engine/animation/animation_events.h"
#include "engine/core/type_registry.h"
#include "game/combat/register_combat.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "game/progression/CoinsCollecting.h"
#include "game/progression/CoreNetwork.h"
#include "game/progression/GamepleyInfoUploadHandler.h"
#include "game/progression/LeaderboardPlayerEntry.h"
#include "game/progression/My_CloudProgress_Manager.h"
#include "game/progression/PlayerEntryDataCache.h"
#include "game/progression/PlayerGamplayInfoDisplayer.h"
#include "game/progression/PlayerNetworkSession.h"
#include "game/progression/UploaderPanelHandler.h"
#include "game/progression/CurrentGear_Holder.h"
#include "game/progression/GearPiece.h"
#include "game/progression/Gold_UI_Manager.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/progression/LootItem_Resources.h"
#include "game/progression/LootProps.h"
#include "game/progression/LootSpawn_Manager.h"
#include "game/progression/NewGameVersion_welcomePanel.h"
#include "game/progression/Reward_CraftLootToken.h"
#include "game/progression/PlayerInventory_InitAndUpdate.h"
#include "game/progression/PlayerPerk.h"
#include "game/progression/PlayerPerksManager.h"
#include "game/progression/SceneGold_UI_Manager.h"
#include "game/scenes/register_scenes.h"

namespace hw {

void registerProgressionTypes() {
  // Monobehoover and CellView serve as bases further down without being added in this function, so
  // these calls stay ahead of the adds.
  registerCombatTypes();  // the bases first
  registerScenesTypes();
  registerPresentationUiTypes();
  registerLootItemEnum();
  // Held by reference, so the adds reach the shared registry and not a local copy.
  auto& r = engine::TypeRegistry::instance();
  r.add<PlayerPerk>("PlayerPerk");
  r.add<TestPerk0>("TestPerk0");
  r.add<TestPerk1>("TestPerk1");
  r.add<TestPerk2>("TestPerk2");
  r.add<PlayerInventory_InitAndUpdate>("PlayerInventory_InitAndUpdate");
  r.add<NewGameVersion_welcomePanel>("NewGameVersion_welcomePanel");
  // The second type given to add is the base class, as it is for SceneGold_UI_Manager, which
  // derives from engine::Component.
  r.add<Reward_CraftLootToken_UI, engine::Component>("Reward_CraftLootToken_UI");
  r.add<Reward_CraftLootToken_Spawner, engine::Component>("Reward_CraftLootToken_Spawner");
  r.add<PlayerPerksManager>("PlayerPerksManager");
  r.add<Inventory>("Inventory");
  r.add<LootItem_Resources>("LootItem_Resources");
  // The pairs are a handwritten copy of the enumeration, running from 0 to 6 without a gap; a
  // value added to HandHeldType does not appear here by itself.
  r.addEnum(typeid(HandHeldType), "HandHeldType",
            {{"free_hand", 0},
             {"shield", 1},
             {"big_sword", 2},
             {"light_sword", 3},
             {"big_mace", 4},
             {"light_mace", 5},
             {"staff", 6}});
  r.add<CurrentGear_Holder, Monobehoover>("CurrentGear_Holder");
  r.add<PlayerCurrGear_Holder>("PlayerCurrGear_Holder");
  r.add<GearPiece, Monobehoover>("GearPiece");
  r.add<Weapon_GearPiece>("Weapon_GearPiece");
  r.add<DelayFade_WeaponGearPiece>("DelayFade_WeaponGearPiece");
  r.add<InauguralShield>("InauguralShield");
  r.add<InauguralSword_GearPiece>("InauguralSword_GearPiece");
  r.add<DarbiumSteel_Sword>("DarbiumSteel_Sword");
  // Kill gold: the reward table and the world coins, the flying screen coins, the counter.
  r.add<LootSpawn_Manager, engine::Component>("LootSpawn_Manager");
  r.add<Gold_UI_Manager, engine::Component>("Gold_UI_Manager");
  // Registration does not link the two gold classes. The counter looks up Gold_UI_Manager through
  // instance() at run time, and without one it logs a warning and no coins fly.
  r.add<SceneGold_UI_Manager, engine::Component>("SceneGold_UI_Manager");
  r.add<CoinsCollecting, engine::Component>("CoinsCollecting");
  // The returned TypeInfo is kept because the two event operations below attach to it, each tying
  // a string to a Chest method.
  engine::TypeInfo& chest = r.add<Chest, Monobehoover>("Chest");
  engine::animation::addEventOperation<Chest>(chest, "PlaySound", &Chest::PlaySound);
  engine::animation::addEventOperation<Chest>(chest, "SpawnDrops", &Chest::SpawnDrops);
  r.add<ItemList, engine::Component>("ItemList");
  r.add<AnimatedLoot, Monobehoover>("AnimatedLoot");
  // Added before the book, coffin and skull classes, which name it as their base.
  r.add<Artifact, engine::Component>("Artifact");
  r.add<BookArtifact, Artifact>("BookArtifact");
  r.add<CoffinArtifact, Artifact>("CoffinArtifact");
  r.add<SkullArtifact, Artifact>("SkullArtifact");
  // The online-service client, the leaderboard cache and its rows, and the service's empty places.
  r.add<CoreNetwork, engine::Component>("CoreNetwork");
  // The base of the next two types, so it comes first. Its describeFields lists only the bar's
  // fill; the start anchors are read from that fill at creation.
  r.add<UploaderPanelHandler, engine::Component>("UploaderPanelHandler");
  r.add<PlayerEntryDataCache, UploaderPanelHandler>("PlayerEntryDataCache");
  r.add<GamepleyInfoUploadHandler, UploaderPanelHandler>("GamepleyInfoUploadHandler");
  r.add<LeaderboardPlayerEntry, CellView>("LeaderboardPlayerEntry");
  r.add<PlayerNetworkSession, engine::Component>("PlayerNetworkSession");
  r.add<SaveProgress_toCloud, engine::Component>("SaveProgress_toCloud");
  r.add<PlayerGamplayInfoDisplayer, engine::Component>("PlayerGamplayInfoDisplayer");
}

}  // namespace hw

#include "apps/common/register_game_types.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/clip_preload.h"
#include "engine/animation/clip_refs.h"
#include "engine/animation/controller_refs.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_preload.h"
#include "engine/audio/clip_refs.h"
#include "engine/content/asset_warmup.h"
#include "engine/core/type_registry.h"
#include "engine/render/render_assets.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite_refs.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/render/register_render_types.h"
#include "game/combat/hud/register_combat_hud.h"
#include "game/combat/CharStatsCurves.h"
#include "game/combat/register_combat.h"
#include "game/foundation/Monobehoover.h"
#include "game/foundation/averages/CurrentFPS.h"
#include "game/foundation/averages/FPS_counter_UI_text.h"
#include "game/foundation/debug/register_foundation_debug.h"
#include "game/foundation/register_foundation.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/abilities/register_monster_abilities.h"
#include "game/monsters/register_monsters.h"
#include "game/player/abilities/register_player_abilities.h"
#include "game/player/register_player.h"
#include "game/player/villagers/register_villagers.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "game/presentation/register_presentation.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "game/progression/LootInfo.h"
#include "game/progression/LootItem_Resources.h"
#include "game/progression/PlayerPerksManager.h"
#include "game/progression/register_progression.h"
#include "game/scenes/flow/EndPanels_Builder.h"
#include "game/scenes/flow/NextScene_Cards.h"
#include "game/scenes/flow/SceneLoading_Resources.h"
#include "game/scenes/flow/register_scene_flow.h"
#include "game/scenes/tutorial/register_tutorial.h"
#include "game/screens/cards/register_cards.h"
#include "game/screens/crafting/CraftingPage_UI.h"
#include "game/screens/register_screens.h"
#include "game/screens/shop/ShopPage_Builder.h"
#include "game/screens/shop/register_shop.h"
#include "game/screens/settings/SettingsWidgets.h"

namespace hw {

void registerGameTypes() {
  registerFoundationTypes();
  engine::registerRenderTypes();
  engine::navigation::registerNavigationTypes();  // with the physics types
  registerFoundationDebugTypes();
  registerPresentationTypes();
  registerPresentationUiTypes();
  registerPresentationAnimTypes();
  registerCombatTypes();
  registerPlayerTypes();
  registerPlayerAbilitiesTypes();
  registerMonstersTypes();
  registerVillagerTypes();  // with the spawning types
  registerMonsterAbilityTypes();  // with the monster kinds
  registerCombatHudTypes();
  registerScreensTypes();
  registerCardsTypes();
  registerCraftPageTypes();
  registerSettingsWidgetTypes();
  registerProgressionTypes();  // with the loot-item enumeration, by which the ability catalogue maps tokens
  registerSceneFlowTypes();
  registerShopTypes();  // also the shop side of the scene hooks
  registerTutorialTypes();
  auto& r = engine::TypeRegistry::instance();
  r.add<TouchHelper, engine::Component>("TouchHelper");
  r.add<CurrentFPS, Monobehoover>("CurrentFPS");
  r.add<FPS_counter_UI_text, Monobehoover>("FPS_counter_UI_text");

  // What a scene's warm-up loads ahead besides templates and data assets: the kinds that are
  // otherwise loaded on first use in play (a button's clips on the first tap, an ability's sounds
  // on its first use, an effect's material when it is first made).
  using engine::content::AssetWarmup;
  AssetWarmup::setLoader(engine::audio::AudioClip::kAssetKind, ".wav",
                         [](const std::string& name) { (void)engine::audio::AudioClips::load(name); });
  // A spawned monster's voices: a build plan hands the loaded sounds on to every spawn.
  AssetWarmup::setResolver(engine::audio::AudioClip::kAssetKind, &engine::audio::keepCachedSound);
  AssetWarmup::setLoader(engine::animation::AnimationClip::kAssetKind, ".json",
                         [](const std::string& name) { (void)engine::animation::AnimationClips::load(name); });
  // An effect's clip players: a build plan hands the loaded clips on to every effect it builds.
  AssetWarmup::setResolver(engine::animation::AnimationClip::kAssetKind, &engine::animation::keepCachedClip);
  AssetWarmup::setLoader(engine::Material::kAssetKind, ".json",
                         [](const std::string& name) { (void)engine::RenderAssets::material(name); });
  // A renderer's materials: a build plan hands the cached material on to every renderer it builds.
  AssetWarmup::setResolver(engine::Material::kAssetKind, &engine::RenderAssets::keepCachedMaterial);
  AssetWarmup::setLoader(engine::Texture::kAssetKind, ".png",
                         [](const std::string& name) { (void)engine::RenderAssets::texture(name); });
  // The UI's pictures (a button's frame and cooldown shade, an ability's icon, a kind's portrait),
  // with their one sprite each, and the meshes that templates name, so the window's preparation
  // step can upload them before play and a spawn's nameplate makes nothing.
  AssetWarmup::setLoader(engine::ui::Sprite::kAssetKind, ".png",
                         [](const std::string& name) { (void)engine::ui::loadSprite(name); });
  AssetWarmup::setResolver(engine::ui::Sprite::kAssetKind, &engine::ui::keepCachedSprite);
  AssetWarmup::setLoader(engine::Mesh::kAssetKind, ".json",
                         [](const std::string& name) { (void)engine::RenderAssets::mesh(name); });
  AssetWarmup::setResolver(engine::Mesh::kAssetKind, &engine::RenderAssets::keepCachedMesh);
  // Animator controllers (with the clips their states play) and stat curves: a character's first
  // appearance in play, such as a monster made by a spawner, then parses nothing.
  AssetWarmup::setLoader(engine::animation::AnimatorController::kAssetKind, ".json",
                         [](const std::string& name) { (void)engine::animation::AnimatorControllers::load(name); });
  AssetWarmup::setResolver(engine::animation::AnimatorController::kAssetKind, &engine::animation::keepCachedController);
  AssetWarmup::setLoader(hw::CharStatsCurves::kAssetKind, ".json",
                         [](const std::string& name) { (void)hw::CharStatsCurves::shared(name); });
  // Made on first use by the knight's gear at its first update, named by code alone: the loot
  // catalogue and the loot items' resources.
  AssetWarmup::addStep([] { (void)hw::Crafting::LootInfo::_lootItemEnum_toID(); });
  AssetWarmup::addStep([] { (void)hw::LootItem_Resources::instance(); });
  // Named by code that builds pages and panels in the first frames (the shop, the tutorial's
  // panels, the end panels, the card pages): every animation clip and sound of the content, the perk
  // catalogue and the scenes' pictures (the card and load-screen pictures by scene).
  AssetWarmup::addStep([] { engine::animation::preloadAllClips(); });
  AssetWarmup::addStep([] { engine::audio::preloadAllClips(); });
  AssetWarmup::addStep([] { (void)hw::PlayerPerksManager::instance(); });
  AssetWarmup::addStep(&hw::NextScene_3_Cards_Dealer::findScenesAhead);
  AssetWarmup::addStep([] {
    if (hw::SceneLoading::SceneLoading_Resources* pictures = hw::SceneLoading::SceneLoading_Resources::instance())
      pictures->preparePictures();
  });
  // The end panels' pictures: the scene rig builds the panels on the scene's first frame, after
  // the load prepared the pictures read so far.
  AssetWarmup::addStep(hw::end_panels::loadPictures);
  AssetWarmup::addStep(hw::GameShopPage::loadPictures);
}

}  // namespace hw

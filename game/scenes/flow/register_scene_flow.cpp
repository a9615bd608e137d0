/*
 * Fills the type registry for the scene-flow group in dependency order. The foundation,
 * presentation and scene types go in first, then the classes here, where a derived class follows
 * its base. The last step installs a callback through which SceneNeighbours can ask for the
 * current scene's name.
 */
#include "game/scenes/flow/register_scene_flow.h"

#include "engine/core/type_registry.h"
#include "game/foundation/register_foundation.h"
#include "game/presentation/ui/register_presentation_ui.h"
#include "game/scenes/SceneBegin_Manager.h"
#include "game/scenes/SceneNeighbours.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"
#include "game/scenes/flow/Countdown_Text3D_ThickMesh.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/GameplayWarningsText.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/AndroidInstall_VerifyHasObb.h"
#include "game/scenes/flow/LoadScreenHints_Manager.h"
#include "game/scenes/flow/LoadScreen_fromWelcomeScene.h"
#include "game/scenes/flow/LoadScreen_InterScenes_Panel.h"
#include "game/scenes/flow/Loadbar_SmoothStretching.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/NextScene_Cards.h"
#include "game/scenes/flow/PlayerDeathManager.h"
#include "game/scenes/flow/SceneCompleted_LootContainer.h"
#include "game/scenes/flow/SceneCompletionPanel.h"
#include "game/scenes/flow/SceneFailedPanel.h"
#include "game/scenes/flow/SceneBegan_Panel.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneCompletion_AnnounceText.h"
#include "game/scenes/flow/SceneCompletion_colorWall_Tracker.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/scenes/flow/SceneLoading_Resources.h"
#include "game/scenes/flow/SceneProgress_AnnounceText.h"
#include "game/scenes/flow/SceneRemainingTime_tracker.h"
#include "game/scenes/flow/SceneStartEnd_GlowingWall.h"
#include "game/scenes/flow/SceneStarting_Zone.h"
#include "game/scenes/register_scenes.h"

namespace hw {

void registerSceneFlowTypes() {
  // registerFoundationTypes() runs at least twice on this path, here and inside
  // registerScenesTypes(), so it has to tolerate repeated calls.
  registerFoundationTypes();
  registerPresentationUiTypes();
  // Has to come before the panel entry below, because it adds LoadScreen_InterScenes, the base
  // that entry names.
  registerScenesTypes();
  auto& r = engine::TypeRegistry::instance();
  // The template arguments are the class and its registered base; the string is the name the class
  // is registered under. A new entry belongs after the one for its base.
  r.add<CurrentScene_Info, engine::Component>("CurrentScene_Info");
  r.add<LoadScene_del_Objects, engine::Component>("LoadScene_del_Objects");
  r.add<LoadScreen_InterScenes_Panel, LoadScreen_InterScenes>("LoadScreen_InterScenes_Panel");
  r.add<LoadScreenHints_Manager, engine::Component>("LoadScreenHints_Manager");
  // The registered name leaves out the SceneLoading namespace, so a class of the same name in
  // another namespace would clash with it.
  r.add<SceneLoading::LoadScreen_fromWelcomeScene, engine::Component>("LoadScreen_fromWelcomeScene");
  r.add<AndroidInstall_VerifyHasObb, engine::Component>("AndroidInstall_VerifyHasObb");
  r.add<Loadbar_SmoothStretching, engine::Component>("Loadbar_SmoothStretching");
  // The rewards classes form a chain: this base, then the variant with gems, then the three
  // scene-specific classes built on that variant. Moving a derived entry above its base would
  // break the bases-first order.
  r.add<ClassicScene_Rewards, engine::Component>("ClassicScene_Rewards");
  r.add<ClassicScene_Rewards_withGems, ClassicScene_Rewards>("ClassicScene_Rewards_withGems");
  r.add<ImmuredVault_ClassicSR, ClassicScene_Rewards_withGems>("ImmuredVault_ClassicSR");
  r.add<MushroomGrove_ClassicSR, ClassicScene_Rewards_withGems>("MushroomGrove_ClassicSR");
  r.add<SuspenseFields_ClassicSR, ClassicScene_Rewards_withGems>("SuspenseFields_ClassicSR");
  r.add<SceneRemainingTime_tracker, engine::Component>("SceneRemainingTime_tracker");
  r.add<SceneProgress_AnnounceText, Monobehoover>("SceneProgress_AnnounceText");
  r.add<SceneCompletion_AnnounceText, Monobehoover>("SceneCompletion_AnnounceText");
  r.add<SceneCompletionManager, Monobehoover>("SceneCompletionManager");
  r.add<GameplayWarningsText, Monobehoover>("GameplayWarningsText");
  r.add<SceneStartEnd_GlowingWall, Monobehoover>("SceneStartEnd_GlowingWall");
  r.add<SceneCompletion_colorWall_Tracker, engine::Component>("SceneCompletion_colorWall_Tracker");
  r.add<Countdown_Text3D_ThickMesh, engine::Component>("Countdown_Text3D_ThickMesh");
  r.add<SceneStarting_Zone, engine::Component>("SceneStarting_Zone");
  r.add<SceneKnight_Rig, engine::Component>("SceneKnight_Rig");
  // The one entry here that names no base class.
  r.add<SceneLoading::SceneLoading_Resources>("SceneLoading_Resources");
  r.add<SceneBegin_Manager, Monobehoover>("SceneBegin_Manager");
  r.add<SceneBegan_Panel, Monobehoover>("SceneBegan_Panel");
  r.add<PauseGame_inspectMonsters, PulloutPanel>("PauseGame_inspectMonsters");
  r.add<PlayerDeathManager, Monobehoover>("PlayerDeathManager");
  r.add<SceneFailedPanel, Monobehoover>("SceneFailedPanel");
  r.add<SceneCompletionPanel, Monobehoover>("SceneCompletionPanel");
  r.add<SceneCompleted_LootContainer, engine::Component>("SceneCompleted_LootContainer");
  r.add<NextScene_3_Cards_Dealer, engine::Component>("NextScene_3_Cards_Dealer");
  r.add<NextScene_Card, engine::Component>("NextScene_Card");
  // The lambda captures nothing and asks CurrentScene_Info at the time of the call, so it follows
  // scene changes and needs no new registration per scene.
  SceneNeighbours::hooks().currentSceneName = [] { return CurrentScene_Info::thisSceneName(); };
}

}  // namespace hw

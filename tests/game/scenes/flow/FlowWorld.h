// A monster world dressed as a play scene: its name, its reward rules, the run timer with the pace
// text, the completion judge with the warning line and the completion text, a touch tracker, and a
// fresh data folder with the two scene records read as at a scene load.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/foundation/touch/TouchHelper.h"
#include "game/player/I_VillagerGroup.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SceneBegin_Manager.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/ClassicScene_Rewards.h"
#include "game/scenes/flow/Countdown_Text3D_ThickMesh.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/GameplayWarningsText.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/SceneBegan_Panel.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneCompletion_AnnounceText.h"
#include "game/scenes/flow/SceneProgress_AnnounceText.h"
#include "game/scenes/flow/SceneRemainingTime_tracker.h"
#include "game/scenes/flow/SceneStarting_Zone.h"
#include "game/scenes/flow/register_scene_flow.h"
#include "tests/game/monsters/MonsterWorld.h"
#include "tests/support/file_conditions.h"

namespace hw::test {

/// A villager group of a set size.
class VillagersDouble : public engine::Component, public I_VillagerGroup {
 public:
  int32_t count = 0;
  int32_t numRegisteredVillagers() const override { return count; }
  void SetDestinations_forVillagers(glm::vec3) override {}
};

inline void resetSceneFlowClassWide() {
  SceneLoading::SwitchingScenes::ResetClassWide_forTests();
  SceneDifficulty::ResetClassWide_forTests();
  CurrentScene_Info::ResetInstance_forTests();
  ClassicScene_Rewards::ResetInstance_forTests();
  SceneRemainingTime_tracker::ResetInstance_forTests();
  SceneProgress_AnnounceText::ResetInstance_forTests();
  SceneCompletion_AnnounceText::ResetInstance_forTests();
  SceneCompletionManager::ResetInstance_forTests();
  GameplayWarningsText::ResetInstance_forTests();
  SceneBegin_Manager::ResetInstance_forTests();
  SceneBegan_Panel::ResetInstance_forTests();
  LoadScene_del_Objects::ResetInstance_forTests();
  SceneStarting_Zone::ResetClassWide_forTests();
  Countdown_Text3D_ThickMesh::ResetClassWide_forTests();
  BasicTutorialManager::isWaitingToShowTutorial(false);
  BasicTutorialManager::isShowingTutorial(false);
}

/// The data folder and the class-wide records; made before the world, gone after it.
struct SceneFlowFiles {
  std::filesystem::path dir;
  explicit SceneFlowFiles(const std::string& scene) {
    dir = freshTestFolder("hw_scene_flow");
    setenv("HW_DATA_DIR", dir.c_str(), 1);
    resetSceneFlowClassWide();
    registerSceneFlowTypes();
    (void)scene;
  }
  ~SceneFlowFiles() {
    resetSceneFlowClassWide();
    SceneNeighbours::hooks() = SceneNeighbours{};
    unsetenv("HW_DATA_DIR");
    std::filesystem::remove_all(dir);
  }
};

template <class Rules = SuspenseFields_ClassicSR>
struct FlowWorld : SceneFlowFiles, MonsterWorld {
  CurrentScene_Info* info = nullptr;
  SceneRemainingTime_tracker* tracker = nullptr;
  SceneProgress_AnnounceText* paceText = nullptr;
  SceneCompletionManager* judge = nullptr;
  GameplayWarningsText* warnings = nullptr;
  SceneCompletion_AnnounceText* completionText = nullptr;
  VillagersDouble* villagers = nullptr;

  explicit FlowWorld(const std::string& scene = "Suspense Fields") : SceneFlowFiles(scene) {
    world.createObject("Touch")->template addComponent<TouchHelper>();
    engine::GameObject* s = world.createObject("Scene");
    info = s->addComponent<CurrentScene_Info>();
    info->_thisSceneName = scene;
    SceneLoading::SwitchingScenes::InitByCore_duringAwake();
    SceneDifficulty::InitByCore_duringAwake();
    s->addComponent<Rules>();
    tracker = world.createObject("Run Timer")->template addComponent<SceneRemainingTime_tracker>();
    paceText = world.createObject("Pace Text")->template addComponent<SceneProgress_AnnounceText>();
    warnings = world.createObject("Warning Line")->template addComponent<GameplayWarningsText>();
    completionText = world.createObject("Completion Text")->template addComponent<SceneCompletion_AnnounceText>();
    villagers = world.createObject("Villagers")->template addComponent<VillagersDouble>();
    engine::GameObject* end = world.createObject("End Zone");
    judge = end->addComponent<SceneCompletionManager>();
    judge->_villagerGroup = engine::InterfaceHandle<I_VillagerGroup>(villagers);
    run(2);  // first updates: the texts claim their instances
  }
  /// A touch that begins now and ends two frames later.
  void tap() {
    world.input().fingerDown(5, {100, 100});
    run(2);
    world.input().fingerUp(5, {100, 100});
    run(1);
  }
  float gameTime() const { return static_cast<float>(world.clock().time); }
};

}  // namespace hw::test

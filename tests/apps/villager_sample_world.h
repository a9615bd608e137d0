// The villager sample in a headless world set up as the game window sets up its own (the game's
// services, Core, the touch tracker, the "Test Field" scene, the ability framework's launch hook),
// advanced in fixed 1/60 s frames like a screenshot run.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/hearthward/demo_scene.h"
#include "apps/hearthward/villager_sample.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/FightZone.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/VillagerHudSlots_Panel.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"
#include "tests/apps/character_sample_world.h"

namespace hw::test {

struct VillagerSampleWorld {
  DataFolderForTest data;
  GameServices services;
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};
  std::unique_ptr<demo::VillagerSample> sample;

  VillagerSampleWorld(int width = 1280, int height = 720) {
    registerGameTypes();
    resetClassWide();
    world.screenWidth = width;
    world.screenHeight = height;
    services.attach(world);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<Core>();
    core->addComponent<CoreLate>();
    world.createObject("Touch")->addComponent<TouchHelper>();
    EXPECT_TRUE(demo::loadDemoScene(scenes, demo::kVillagerSampleScene));
    CharacterAbility::Init();
    sample = std::make_unique<demo::VillagerSample>(world);
  }
  ~VillagerSampleWorld() {
    services.detach();
    resetClassWide();
  }
  static void resetClassWide() {
    PlayerCharacter::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
    VillagerHudSlots_Panel::ResetInstance_forTests();
    Villager_UI_ScreenMark::ResetInstance_forTests();
  }
  void run(int frames = 1) { driver.runFrames(frames); }
};

}  // namespace hw::test

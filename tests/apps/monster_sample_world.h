// The monster sample in a headless world set up as the game window sets up its own (the game's
// services, Core, the touch tracker, the "Test Field" scene, the ability framework's launch hook),
// advanced in fixed 1/60 s frames like a screenshot run.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/hearthward/demo_scene.h"
#include "apps/hearthward/monster_sample.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/FightZone.h"
#include "game/progression/LootSpawn_Manager.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerCharacter.h"
#include "tests/apps/character_sample_world.h"

namespace hw::test {

struct MonsterSampleWorld {
  DataFolderForTest data;
  GameServices services;
  std::unique_ptr<demo::MonsterSample> sample;  // outlives the world, as in the game
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};

  MonsterSampleWorld(int width = 1280, int height = 720) {
    registerGameTypes();
    PlayerCharacter::ResetClassWide_forTests();
    NavDestionation_Marker::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
    world.screenWidth = width;
    world.screenHeight = height;
    services.attach(world);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<Core>();
    core->addComponent<CoreLate>();
    world.createObject("Touch")->addComponent<TouchHelper>();
    EXPECT_TRUE(demo::loadDemoScene(scenes, demo::kMonsterSampleScene));
    CharacterAbility::Init();
    sample = std::make_unique<demo::MonsterSample>(world);
  }
  ~MonsterSampleWorld() {
    services.detach();
    PlayerCharacter::ResetClassWide_forTests();
    NavDestionation_Marker::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
  }
  void run(int frames = 1) { driver.runFrames(frames); }
};

}  // namespace hw::test

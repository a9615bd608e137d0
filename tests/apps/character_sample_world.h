// The character sample in a headless world set up as the game window sets up its own (the game's
// services, Core, the demo field, the ability framework's launch hook), advanced in fixed 1/60 s
// frames like a screenshot run, so a test sees what frame N of the window shows.
#pragma once

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/hearthward/character_sample.h"
#include "apps/hearthward/demo_scene.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/FloatingText.h"
#include "tests/support/temp_dir.h"

namespace hw::test {

class DataFolderForTest {
 public:
  DataFolderForTest() : dir_(uniqueTempDir("hw_character_sample")) {
    EXPECT_FALSE(dir_.empty()) << "no temporary folder";
    engine::serialization::setDataFolderOverride(dir_);
  }
  ~DataFolderForTest() {
    engine::serialization::setDataFolderOverride({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
};

struct CharacterSampleWorld {
  DataFolderForTest data;
  GameServices services;
  std::unique_ptr<demo::CharacterSample> sample;  // outlives the world, as in the game
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};

  CharacterSampleWorld(int width = 1280, int height = 720) {
    registerGameTypes();
    FloatingText::ClearPool_forTests();
    CoreUI::ResetInstance_forTests();
    world.screenWidth = width;
    world.screenHeight = height;
    services.attach(world);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<Core>();
    core->addComponent<CoreLate>();
    EXPECT_TRUE(demo::loadDemoScene(scenes));
    CharacterAbility::Init();
    sample = std::make_unique<demo::CharacterSample>(world);
  }
  ~CharacterSampleWorld() {
    services.detach();  // as the game does before its world goes
    FloatingText::ClearPool_forTests();
    CoreUI::ResetInstance_forTests();
  }
  void run(int frames = 1) { driver.runFrames(frames); }
  int64_t frame() const { return world.clock().frameCount; }
};

}  // namespace hw::test

// The HUD sample in a headless world set up as the game window sets up its own (the game's
// services, Core, the touch tracker, the demo field, the ability framework's launch hook),
// advanced in fixed 1/60 s frames like a screenshot run.
#pragma once

#include <memory>

#include "apps/hearthward/hud_sample.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/screens/InfoPanel.h"
#include "tests/apps/character_sample_world.h"

namespace hw::test {

struct HudSampleWorld {
  DataFolderForTest data;
  GameServices services;
  std::unique_ptr<demo::HudSample> sample;
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};

  explicit HudSampleWorld(int width = 960, int height = 540) {
    registerGameTypes();
    CoreUI::ResetInstance_forTests();
    FloatingNameplates_Manager::ResetInstance_forTests();
    InfoPanel::ResetForTests();
    world.screenWidth = width;
    world.screenHeight = height;
    services.attach(world);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<Core>();
    core->addComponent<CoreLate>();
    world.createObject("Touch")->addComponent<TouchHelper>();
    EXPECT_TRUE(demo::loadDemoScene(scenes));
    CharacterAbility::Init();
    sample = std::make_unique<demo::HudSample>(world);
  }
  ~HudSampleWorld() {
    services.detach();
    Core::PauseGame(false);
    CoreUI::ResetInstance_forTests();
    FloatingNameplates_Manager::ResetInstance_forTests();
    InfoPanel::ResetForTests();
  }
  void runTo(int frame) {
    while (world.clock().frameCount < frame) driver.runFrames(1);
  }
  CharacterNameplate* plate(int i) {
    FloatingNameplates_Manager* m = FloatingNameplates_Manager::instance();
    SpreadableInfo* e = m ? m->entryOf(*sample->monster(i)) : nullptr;
    return e ? e->_myNameplate.get() : nullptr;
  }
};

}  // namespace hw::test

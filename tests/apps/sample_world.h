// What every window sample's headless world shares: a fresh data folder, the game's services,
// Core, (optionally) the touch tracker, a scene loaded as the window loads it, the ability
// framework's launch hook and the sample itself, advanced in fixed 1/60 s frames like a
// screenshot run, so a test sees what frame N of the window shows. Each sample's world derives
// from SampleWorld<ItsSample> and adds only its own class-wide resets and accessors.
#pragma once

#include <filesystem>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/hearthward/demo_scene.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "tests/support/temp_dir.h"

namespace hw::test {

/// Points the game's data folder at a fresh temporary folder for its lifetime.
class DataFolderForTest {
 public:
  DataFolderForTest() : dir_(uniqueTempDir("hw_sample_world")) {
    EXPECT_FALSE(dir_.empty()) << "no temporary folder";
    engine::serialization::setDataFolderOverride(dir_);
  }
  ~DataFolderForTest() {
    engine::serialization::setDataFolderOverride({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  DataFolderForTest(const DataFolderForTest&) = delete;
  DataFolderForTest& operator=(const DataFolderForTest&) = delete;

 private:
  std::filesystem::path dir_;
};

/// How a sample's world is set up.
struct SampleWorldSetup {
  int width = 1280;
  int height = 720;
  const char* scene = demo::kDemoSceneName;  // loaded as the window loads it
  bool touch = true;                   // a "Touch" object with the touch tracker
  /// Clears the class-wide state the sample touches; run before the world is built and again
  /// after the services are detached at the end.
  void (*resetClassWide)() = nullptr;
};

template <class Sample>
struct SampleWorld {
  DataFolderForTest data;
  GameServices services;
  std::unique_ptr<Sample> sample;  // outlives the world, as in the game
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};

  /// Builds the world from `setup`, then the sample as Sample(world, sampleArgs...).
  template <class... Args>
  explicit SampleWorld(const SampleWorldSetup& setup, Args&&... sampleArgs) : resetClassWide_(setup.resetClassWide) {
    registerGameTypes();
    if (resetClassWide_) resetClassWide_();
    world.screenWidth = setup.width;
    world.screenHeight = setup.height;
    services.attach(world);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<Core>();
    core->addComponent<CoreLate>();
    if (setup.touch) world.createObject("Touch")->addComponent<TouchHelper>();
    EXPECT_TRUE(demo::loadDemoScene(scenes, setup.scene));
    CharacterAbility::Init();
    sample = std::make_unique<Sample>(world, std::forward<Args>(sampleArgs)...);
  }
  ~SampleWorld() {
    services.detach();  // as the game does before its world goes
    if (resetClassWide_) resetClassWide_();
  }
  SampleWorld(const SampleWorld&) = delete;
  SampleWorld& operator=(const SampleWorld&) = delete;

  void run(int frames = 1) { driver.runFrames(frames); }

 private:
  void (*resetClassWide_)() = nullptr;
};

}  // namespace hw::test

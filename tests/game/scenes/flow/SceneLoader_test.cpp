// The scene loader: the order of a switch, what survives it, and the requests it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/register_types.h"
#include "engine/core/world.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/register_scene_flow.h"

namespace hw {
namespace {

// The scene manager has to know this name, because a request for an unknown scene is refused
// before anything unloads.
constexpr const char* kScene = "Engine Test Scene";

// Each test starts with one object in the active scene and one idle loader. The remembered loader
// is cleared before the new one is made, since a loader that finds another already registered
// destroys itself, and cleared again afterwards so no pointer outlives this world.
class SceneLoaderTest : public ::testing::Test {
 protected:
  SceneLoaderTest() {
    engine::registerCoreTypes();
    registerSceneFlowTypes();
    LoadScene_del_Objects::ResetInstance_forTests();
    old = world.createObject("Old Scene Object");
    loader = world.createObject("Loader")->addComponent<LoadScene_del_Objects>();
  }
  ~SceneLoaderTest() override { LoadScene_del_Objects::ResetInstance_forTests(); }
  // Stops after 30 frames so that a stuck load fails the test instead of hanging it; the caller
  // still has to check isLoading().
  void runUntilIdle() {
    for (int i = 0; i < 30 && loader->isLoading(); ++i) driver.runFrame();
  }

  // Declared before the driver and the scene manager because both are built from it and must be
  // destroyed first.
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};
  engine::GameObject* old = nullptr;
  LoadScene_del_Objects* loader = nullptr;
};

TEST_F(SceneLoaderTest, ASwitchUnloadsLoadsHeldBackTellsBeforeActivationAndMovesTheNewObjects) {
  // A handle, because the object is destroyed during the switch and the raw pointer could not be
  // asked afterwards.
  engine::Handle<engine::GameObject> oldHandle(old);
  engine::GameObject* root = world.createObject("Load Screen");
  std::vector<std::string> order;
  std::vector<float> progress;
  FloatArgFunctionPointer onProgress;
  onProgress.add(engine::Delegate<void(float)>::lambda(loader, [&](float p) { progress.push_back(p); }));
  engine::Handle<engine::GameObject> madeDuringLoad;
  ASSERT_TRUE(loader->loadAdditive_then_del_objects(
      {kScene}, root, &onProgress,
      [&](const std::vector<engine::Scene*>& s) {
        // The callbacks run in later frames and capture these locals by reference, so the load has
        // to end inside this test's scope.
        order.push_back("will activate " + std::to_string(s.size()));
        EXPECT_EQ(world.activeScene()->name(), LoadScene_del_Objects::kTempSceneName);
        madeDuringLoad = world.createObject("Made While Loading");
      },
      [&](const std::vector<engine::Scene*>& s) { order.push_back("activated " + std::to_string(s.size())); }));
  // Checked before a frame has run: the unloading happens inside the request itself.
  EXPECT_FALSE(oldHandle.get());                                  // the scene that was loaded is gone
  EXPECT_FALSE(loader->loadAdditive_then_del_objects({kScene}));  // a second request while loading
  runUntilIdle();
  ASSERT_FALSE(loader->isLoading());
  // One entry of each kind also shows that the refused second request added no callbacks.
  EXPECT_EQ(order, (std::vector<std::string>{"will activate 1", "activated 1"}));
  ASSERT_FALSE(progress.empty());
  EXPECT_GT(progress.back(), 1.0f);  // held-back loads report 0.9: about 1.056 for one scene
  EXPECT_LT(progress.back(), 1.1f);
  engine::Scene* active = world.activeScene();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->name(), kScene);
  ASSERT_TRUE(madeDuringLoad.get());
  EXPECT_EQ(madeDuringLoad->scene(), active);  // moved out of the temporary scene
  EXPECT_FALSE(world.findScene(LoadScene_del_Objects::kTempSceneName));
  EXPECT_EQ(root->scene(), world.keptScene());
  EXPECT_EQ(loader->gameObject().scene(), world.keptScene());
}

TEST_F(SceneLoaderTest, AnUnknownSceneIsRefusedAndTheLoaderStaysIdle) {
  EXPECT_FALSE(loader->loadAdditive_then_del_objects({"No Such Scene"}));
  // A refusal must leave no busy state behind, so the same loader accepts a valid request right
  // after it.
  EXPECT_FALSE(loader->isLoading());
  EXPECT_TRUE(old->alive());  // nothing was unloaded
  EXPECT_TRUE(loader->loadAdditive_then_del_objects({kScene}));
}

TEST_F(SceneLoaderTest, ASecondLoaderDestroysItself) {
  auto* second = world.createObject("Loader 2")->addComponent<LoadScene_del_Objects>();
  engine::Handle<LoadScene_del_Objects> h(second);
  // The duplicate is given one frame to go; the handle then reads null while the first loader
  // stays registered.
  driver.runFrame();
  EXPECT_FALSE(h.get());
  EXPECT_EQ(LoadScene_del_Objects::instance(), loader);
}

}  // namespace
}  // namespace hw

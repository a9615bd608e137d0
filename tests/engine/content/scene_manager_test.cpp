/*
 * Loads scenes into a live World and checks what a caller can observe through the load object, the
 * world and the log. A held asynchronous load first gets a Scene with no objects; once activation
 * is allowed, a further frame creates the objects and fires sceneLoaded. The remaining cases cover
 * the ways a load can replace, fail or lose its scene, and references that must notice when their
 * scene is gone. Asynchronous loads advance only as the driver runs frames, so each check on them
 * follows a runFrame or runFrames call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/register_types.h"

namespace engine::content {
namespace {

// Records the name of each scene announced, so one check covers both the number of announcements
// and which scene they were for.
struct Listener : Component {
  std::vector<std::string> loaded;
  void onLoaded(Scene* s) { loaded.push_back(s->name()); }
};

// The driver and the scene manager are both built from world, so world must stay declared first:
// members are constructed in order and destroyed in reverse.
class Scenes : public ::testing::Test {
 protected:
  void SetUp() override { registerCoreTypes(); }
  World world;
  FixedStepDriver driver{world};
  SceneManager scenes{world};
};

TEST_F(Scenes, AdditiveAsyncLoadHoldsAtPointNineUntilActivationIsAllowed) {
  auto* listener = world.createObject("listener")->addComponent<Listener>();
  scenes.sceneLoaded += Delegate<void(Scene*)>(listener, &Listener::onLoaded);
  auto load = scenes.loadSceneAsync("Engine Test Scene", LoadMode::Additive);
  // Set before the first frame runs, so the load has no chance to activate on its own.
  load->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(load->progress(), 0);
  driver.runFrames(5);
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_FALSE(load->isDone());
  ASSERT_NE(load->scene(), nullptr);
  EXPECT_EQ(world.findFirst<Camera>(), nullptr) << "objects are not born while activation is held";
  EXPECT_TRUE(listener->loaded.empty());
  load->allowSceneActivation = true;
  driver.runFrame();
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1);
  Camera* cam = world.findFirst<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 50);
  EXPECT_EQ(listener->loaded, std::vector<std::string>{"Engine Test Scene"});
  EXPECT_EQ(world.scenes().size(), 3u);  // kept group, the first scene, the loaded one
  auto roots = load->scene()->rootObjects();
  ASSERT_EQ(roots.size(), 2u);
  // The second root is inactive once loaded, so activation must not switch every object on.
  EXPECT_FALSE(roots[1]->activeSelf());
}

TEST_F(Scenes, SingleLoadReplacesOtherScenesButKeepsKeptObjects) {
  GameObject* kept = world.createObject("kept");
  world.keepAcrossLoads(kept);
  // A Handle, because the load destroys this object and a raw pointer could not be asked about it
  // afterwards.
  Handle<GameObject> gone = world.createObject("gone");
  Scene* s = scenes.loadScene("Engine Test Scene", LoadMode::Single);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(world.activeScene(), s);
  EXPECT_TRUE(kept->alive());
  EXPECT_FALSE(gone);
  GameObject* rig = s->rootObjects().front();
  Scene* other = world.createScene("other");
  // Only the root is moved; its child Target must follow it into the other scene.
  world.moveToScene(rig, other);
  EXPECT_EQ(rig->scene(), other);
  EXPECT_EQ(rig->findChild("Target")->scene(), other);
}

TEST_F(Scenes, MissingSceneFailsCleanlyAndUnloadsNothing) {
  Scene* before = world.activeScene();
  // One capture spans both attempts, so the expected count of 2 is for the direct and the
  // asynchronous load together.
  LogCapture capture;
  EXPECT_EQ(scenes.loadScene("No Such Scene", LoadMode::Single), nullptr);
  EXPECT_EQ(world.activeScene(), before);
  auto load = scenes.loadSceneAsync("No Such Scene");
  driver.runFrames(2);
  EXPECT_TRUE(load->failed());
  EXPECT_EQ(capture.count("No Such Scene"), 2);
}

TEST_F(Scenes, ALoadWhoseSceneIsUnloadedWhileHeldFailsInsteadOfActivatingIt) {
  auto load = scenes.loadSceneAsync("Engine Test Scene", LoadMode::Additive);
  load->allowSceneActivation = false;
  driver.runFrames(3);
  ASSERT_NE(load->scene(), nullptr);
  world.unloadScene(load->scene());
  EXPECT_EQ(load->scene(), nullptr) << "the load's reference to its scene is checked";
  // Capturing starts after the unload, so the single message counted comes from the attempt to
  // activate.
  LogCapture capture;
  load->allowSceneActivation = true;
  driver.runFrame();
  EXPECT_TRUE(load->isDone());
  EXPECT_TRUE(load->failed());
  EXPECT_EQ(capture.count("unloaded before it was activated"), 1);
  EXPECT_EQ(world.findFirst<Camera>(true), nullptr);
}

TEST(SceneRef, ReadsAbsentOnceTheSceneOrItsWorldIsGone) {
  SceneRef kept;
  {
    World world;
    Scene* a = world.createScene("a");
    Scene* b = world.createScene("b");
    SceneRef ra(a), rb(b);
    // This copy outlives the block, and with it the World, so the check after the block reads a
    // reference whose world no longer exists.
    kept = rb;
    EXPECT_EQ(ra.get(), a);
    world.unloadScene(a);
    EXPECT_EQ(ra.get(), nullptr);
    EXPECT_EQ(rb.get(), b);
    EXPECT_EQ(SceneRef(world.keptScene())->name(), "Kept Across Loads");
  }
  EXPECT_EQ(kept.get(), nullptr) << "its world is destroyed";
  EXPECT_EQ(SceneRef().get(), nullptr);
}

}  // namespace
}  // namespace engine::content

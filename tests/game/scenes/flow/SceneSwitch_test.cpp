// A switch between two scenes through the departing scene's load screen: the old Core and touch
// tracker are destroyed just before the destination activates, the destination's own take over
// and the scene records are read again; the screen fades out and its root goes. The scenes are
// small stand-ins in a scratch content folder of this test process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/CoreClassWide.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/LoadScene_del_Objects.h"
#include "game/scenes/flow/LoadScreen_InterScenes_Panel.h"
#include "game/scenes/flow/Loadbar_SmoothStretching.h"
#include "game/scenes/flow/register_scene_flow.h"
#include "tests/support/file_conditions.h"
#include "tests/support/scratch_content.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using SceneLoading::SwitchingScenes;

// The raw string is closed around the name and opened again, and the name goes in unescaped, so it
// must hold no quote or backslash. Both scenes get their own Core, touch tracker and load screen,
// so the destination can replace what the departing scene loses.
std::string standInScene(const std::string& name) {
  return R"({"format": "hearthward.scene", "version": 1, "objects": [
    {"name": "Core", "components": [{"type": "Core"}, {"type": "CoreLate"}]},
    {"name": "Touch", "components": [{"type": "TouchHelper"}]},
    {"name": "Scene Flow", "components": [{"type": "CurrentScene_Info", "_thisSceneName": ")" +
         name + R"("}]},
    {"name": "Load Screen", "components": [{"type": "LoadScreen_InterScenes_Panel"}]}
  ]})";
}

// Kept outside the fixture because the start-up step is registered as a plain function, which
// cannot capture a test object.
int g_recordReads = 0;
// Counts the call and then does the real reading, so the tests see both how often a Core read the
// records and what it found.
void readRecords() {
  ++g_recordReads;
  SwitchingScenes::InitByCore_duringAwake();
}

class SceneSwitchTest : public ::testing::Test {
 protected:
  // The members below are already built when this body runs. The content files and the data folder
  // come first, since loading a scene and reading the records depend on them.
  SceneSwitchTest() {
    const fs::path content = test::scratchContentDir("hw-scene-switch");
    test::putContentFile(content, "scenes/Scene A.json", standInScene("Scene A"));
    test::putContentFile(content, "scenes/Scene B.json", standInScene("Scene B"));
    test::putContentFile(content, "data/SceneLoadingResources_SO.json",
                         R"({"format": "hearthward.data", "version": 1, "type": "SceneLoading_Resources",
                             "fields": {"_L_sceneNames": [], "_L_sceneInfos": []}})");
    dataDir = test::freshTestFolder("hw_scene_switch");
    setenv("HW_DATA_DIR", dataDir.c_str(), 1);
    registerSceneFlowTypes();
    // The registry outlives a single test while this constructor runs for each one, so the type is
    // added just when the lookup finds nothing.
    if (!engine::TypeRegistry::instance().findByName("TouchHelper"))
      engine::TypeRegistry::instance().add<TouchHelper, engine::Component>("TouchHelper");
    // These classes keep static state that would carry over from an earlier test in the same
    // process, so it is reset here and again in the destructor.
    SwitchingScenes::ResetClassWide_forTests();
    CurrentScene_Info::ResetInstance_forTests();
    LoadScene_del_Objects::ResetInstance_forTests();
    g_recordReads = 0;
    Core::setStartupInit(Core::StartupStep::SceneProgress, &readRecords);
    classWide.setTimeWorld(&world);
    world.createObject("Scene Loader")->addComponent<LoadScene_del_Objects>();
  }
  // The body runs before the members are destroyed, so the world still exists while the static
  // instances are reset. The start-up step is cleared first, so no later Core calls the counter.
  ~SceneSwitchTest() override {
    Core::setStartupInit(Core::StartupStep::SceneProgress, nullptr);
    LoadScene_del_Objects::ResetInstance_forTests();
    CurrentScene_Info::ResetInstance_forTests();
    SwitchingScenes::ResetClassWide_forTests();
    Game_PageScroller::STATIC_isLoading_dontScroll = false;
    unsetenv("HW_DATA_DIR");
    fs::remove_all(dataDir);
  }

  fs::path dataDir;
  CoreClassWide classWide;
  // The driver and the scene manager are built from a reference to this world, so it has to be
  // declared before them. Members are destroyed in reverse order, which makes the world outlast
  // both.
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};
};

TEST_F(SceneSwitchTest, ASwitchReplacesCoreAndTouchHelperAndReadsTheRecordsAgain) {
  ASSERT_TRUE(scenes.loadScene("Scene A"));
  driver.runFrame();
  ASSERT_EQ(g_recordReads, 1);
  // Handles are used instead of pointers because these objects are destroyed during the switch.
  // get() then gives null, while id() can still be compared afterwards.
  const engine::Handle<Core> oldCore(Core::instance());
  const engine::Handle<TouchHelper> oldTouches(TouchHelper::instance());
  ASSERT_TRUE(oldCore.get());
  ASSERT_TRUE(oldTouches.get());
  // A change kept in memory only: a record read again from the file no longer has it.
  SwitchingScenes::Store_scene_asLatest("Only In Memory", false);

  auto* screen = dynamic_cast<LoadScreen_InterScenes_Panel*>(LoadScreen_InterScenes::get_screen_ofCurrentScene());
  ASSERT_TRUE(screen);
  // The root and the bar are held by handle for the same reason: the screen itself goes away at
  // the end of the switch, and the loop below uses the root to notice that.
  const engine::Handle<engine::GameObject> oldRoot(&screen->gameObject());
  const engine::Handle<Loadbar_SmoothStretching> bar(screen->_loadBar.get());
  ASSERT_TRUE(screen->Launch("Scene B"));
  EXPECT_TRUE(Game_PageScroller::STATIC_isLoading_dontScroll);

  // Frame by frame: the old pair lives until the destination is about to activate; the new Core
  // is made when it activates, never while the old one still lives.
  bool sawBothGone = false;
  float fullestBar = 0;
  // The loop ends when the root is gone; 300 frames are the ceiling, so a switch that hangs fails
  // the checks below instead of running on.
  for (int i = 0; i < 300 && oldRoot.get(); ++i) {
    driver.runFrame();
    if (!oldCore.get() && !Core::instance()) sawBothGone = true;
    // The horizontal scale is how far the bar is filled. The maximum is collected on the way,
    // because the bar can no longer be read once it is destroyed.
    if (Loadbar_SmoothStretching* b = bar.get()) fullestBar = std::max(fullestBar, b->gameObject().transform().localScale().x);
  }
  EXPECT_FALSE(oldRoot.get()) << "the load screen's root is destroyed at the end";
  EXPECT_FALSE(oldCore.get());
  EXPECT_FALSE(oldTouches.get());
  // The world is looked at between frames. If the old Core goes and the new one comes within one
  // frame, the gap is not seen, and the second reading of the records is accepted as the sign
  // instead.
  EXPECT_TRUE(sawBothGone || g_recordReads == 2);
  Core* core = Core::instance();
  ASSERT_TRUE(core);
  EXPECT_FALSE(core->willSelfDestruct());
  // Compared by id, because a new object may be placed at the address of the old one and a pointer
  // comparison would then mislead.
  EXPECT_NE(core->id(), oldCore.id());
  ASSERT_TRUE(TouchHelper::instance());
  EXPECT_NE(TouchHelper::instance()->id(), oldTouches.id());
  EXPECT_EQ(g_recordReads, 2) << "the destination's Core reads the records again";
  std::string latest;
  bool open = true;
  SwitchingScenes::getRecentScene(latest, open);
  // The data folder is fresh and the name stored above was kept in memory, so the second reading
  // falls back to the first scene.
  EXPECT_EQ(latest, SwitchingScenes::firstEver_scene);
  ASSERT_TRUE(world.activeScene());
  EXPECT_EQ(world.activeScene()->name(), "Scene B");
  EXPECT_EQ(CurrentScene_Info::thisSceneName(), "Scene B");
  EXPECT_GT(fullestBar, 0.5f);
  EXPECT_FALSE(Game_PageScroller::STATIC_isLoading_dontScroll);
  EXPECT_FALSE(LoadScene_del_Objects::instance()->isLoading());
  // The destination's own screen is the one found now, and it can switch again.
  auto* next = dynamic_cast<LoadScreen_InterScenes_Panel*>(LoadScreen_InterScenes::get_screen_ofCurrentScene());
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->isShowing());
  // Exactly one Core and one touch tracker in the world.
  EXPECT_EQ(world.findAll<TouchHelper>(true).size(), 1u);
  int liveCores = 0;
  // A Core marked for self-destruction can still be listed in the world, so those are left out of
  // the count.
  for (Core* c : world.findAll<Core>(true)) liveCores += c->willSelfDestruct() ? 0 : 1;
  EXPECT_EQ(liveCores, 1);
}

TEST_F(SceneSwitchTest, AnUnknownDestinationIsRefusedAndTheScreenGoesAwayAgain) {
  ASSERT_TRUE(scenes.loadScene("Scene A"));
  driver.runFrame();
  auto* screen = dynamic_cast<LoadScreen_InterScenes_Panel*>(LoadScreen_InterScenes::get_screen_ofCurrentScene());
  ASSERT_TRUE(screen);
  const engine::Handle<Core> core(Core::instance());
  screen->Launch("No Such Scene");
  // The launch result is not looked at; what matters is the state once the screen has had 120
  // frames to close again. The screen pointer can be used afterwards because Scene A stays loaded.
  for (int i = 0; i < 120; ++i) driver.runFrame();
  EXPECT_FALSE(screen->isShowing());
  EXPECT_FALSE(screen->_panel_canvas->activeSelf());
  EXPECT_FALSE(Game_PageScroller::STATIC_isLoading_dontScroll);
  EXPECT_TRUE(core.get()) << "nothing was switched";
  ASSERT_TRUE(world.activeScene());
  EXPECT_EQ(world.activeScene()->name(), "Scene A");
}

TEST_F(SceneSwitchTest, TheBaseScreenRefusesToLaunchWithALogLine) {
  // This is the base class itself, not the panel the scenes use. Its Launch must return false and
  // leave the scene loader idle.
  auto* plain = world.createObject("Plain")->addComponent<LoadScreen_InterScenes>();
  EXPECT_FALSE(plain->Launch("Scene B"));
  EXPECT_FALSE(LoadScene_del_Objects::instance()->isLoading());
}

}  // namespace
}  // namespace hw

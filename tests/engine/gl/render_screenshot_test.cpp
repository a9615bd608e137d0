// The game's test scene rendered by the real OpenGL backend: terrain, a lit capsule and a camp
// fire of particle systems. The game writes a screenshot after a fixed number of 1/60 s frames;
// this test loads the same scene file headless, finds the camera, the knight and the fire in it,
// and checks colours at the pixels where the engine's camera maths puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "apps/common/register_game_types.h"
#include "apps/hearthward/demo_scene.h"
#include "engine/content/scene_manager.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "tests/engine/gl/game_run.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 320, kHeight = 180;

// Runs the game for a screenshot into `png`; returns its exit code (-1 when it could not be run).
int renderScreenshot(const std::string& launcher, const fs::path& png, const std::string& extra = "") {
  return hw::test::runGame(launcher,
                           "--window " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                               " --frames 30 --screenshot \"" + png.string() + "\" --data-dir \"" +
                               (png.parent_path() / "data").string() + "\"" + extra,
                           png.parent_path() / "game.log");
}

// A scene as the game loads it (the demonstration scene by default), at the screenshot's size, for
// camera maths.
struct DemoLayout {
  engine::World world;
  engine::content::SceneManager scenes{world};
  engine::Camera* camera = nullptr;
  glm::vec3 knight{0}, fire{0};
  std::map<std::string, glm::vec3> roots;  // the position of the first root object of each name

  explicit DemoLayout(const std::string& sceneName = hw::demo::kDemoSceneName) {
    hw::registerGameTypes();
    world.screenWidth = kWidth;
    world.screenHeight = kHeight;
    if (!hw::demo::loadDemoScene(scenes, sceneName)) return;
    for (engine::Camera* c : world.findAll<engine::Camera>())
      if (c->gameObject().tag == "MainCamera") camera = c;
    if (engine::Scene* scene = world.findScene(sceneName))
      for (engine::GameObject* go : scene->rootObjects()) roots.emplace(go->name(), go->transform().position());
    knight = roots["Knight"];
    fire = roots["Campfire"];
  }
  // Pixel (from the top-left) where a world point appears.
  glm::ivec2 pixelOf(glm::vec3 worldPoint) const {
    glm::vec3 s = camera->worldToScreenPoint(worldPoint);
    return {static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
  }
};

void checkScene(const engine::Image& img) {
  ASSERT_EQ(img.width, kWidth);
  ASSERT_EQ(img.height, kHeight);
  DemoLayout layout;
  ASSERT_NE(layout.camera, nullptr) << "the scene \"" << hw::demo::kDemoSceneName << "\" has no main camera";
  // Sky: the camera's clear colour at the top.
  glm::ivec4 sky = img.at(kWidth / 2, 1);
  glm::vec4 want = layout.camera->clearColor * 255.0f;
  EXPECT_NEAR(sky.r, want.r, 3);
  EXPECT_NEAR(sky.g, want.g, 3);
  EXPECT_NEAR(sky.b, want.b, 3);
  // Terrain in front of the camera: grass green (drawn, so its faces are the front ones).
  glm::ivec4 grass = img.at(kWidth / 2, kHeight - 4);
  EXPECT_GT(grass.g, grass.r + 20);
  EXPECT_GT(grass.g, grass.b + 40);
  // The knight's capsule: blue and lit well above its ambient-only level (about 96 in blue).
  glm::ivec2 k = layout.pixelOf(layout.knight);
  glm::ivec4 knight = img.at(k.x, k.y);
  EXPECT_GT(knight.b, 150) << "at " << k.x << "," << k.y;
  EXPECT_GT(knight.b, knight.r + 80);
  // The fire: additive particles, bright and warm, just above its base.
  glm::ivec2 f = layout.pixelOf(layout.fire + glm::vec3(0, 0.3f, 0));
  int bright = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      glm::ivec4 p = img.at(f.x + dx, f.y + dy);
      if (p.r > 200 && p.r >= p.b + 40) ++bright;
    }
  EXPECT_GT(bright, 10) << "around " << f.x << "," << f.y;
}

void runWith(const std::string& launcher, const char* name) {
  fs::path dir = hw::test::uniqueTempDir(std::string("hw_render_") + name);
  ASSERT_FALSE(dir.empty()) << "no temporary folder";
  fs::path png = dir / "screenshot.png";
  int rc = renderScreenshot(launcher, png, " --scene \"Demo Field\"");  // the demonstration scene, not the start-up road
  ASSERT_EQ(rc, 0) << "the game failed to render under " << name << " (" << hw::test::exitMeaning(rc)
                   << "); its output is in " << (dir / "game.log");
  engine::Image img;
  std::string err;
  ASSERT_TRUE(engine::readPng(png, img, &err)) << err;
  checkScene(img);
  fs::remove_all(dir);
}

TEST(RenderScreenshot, TestSceneUnderXvfbShowsSkyTerrainLitCapsuleAndFire) {
  ASSERT_TRUE(hw::test::onPath("xvfb-run")) << "xvfb-run is missing: tools/setup.sh installs it";
  runWith(hw::test::xvfbLauncher(), "xvfb");
}

TEST(RenderScreenshot, TestSceneWithTheOffscreenDriverMatchesToo) {
  runWith(hw::test::offscreenLauncher(), "offscreen");
}

// The authored test field: a grey wall across the middle, the brown spawn hollow, the knight, and
// two point lights beside the fire's unlit particles (a frame with both once left a GL error that
// failed the screenshot).
TEST(RenderScreenshot, TestFieldShowsItsWallHollowAndKnightUnderTheSky) {
  ASSERT_TRUE(hw::test::onPath("xvfb-run")) << "xvfb-run is missing: tools/setup.sh installs it";
  fs::path dir = hw::test::uniqueTempDir("hw_render_test_field");
  ASSERT_FALSE(dir.empty());
  fs::path png = dir / "screenshot.png";
  const int rc = renderScreenshot(hw::test::xvfbLauncher(), png, " --scene \"Test Field\"");
  ASSERT_EQ(rc, 0) << hw::test::exitMeaning(rc) << "; the output is in " << (dir / "game.log");
  engine::Image img;
  std::string err;
  ASSERT_TRUE(engine::readPng(png, img, &err)) << err;
  DemoLayout layout("Test Field");
  ASSERT_NE(layout.camera, nullptr);
  // The sky dome's pale blue at the top (its tint follows the sky probes, near white here).
  glm::ivec4 sky = img.at(kWidth / 2, 1);
  EXPECT_GT(sky.b, 200);
  EXPECT_GT(sky.b, sky.r + 25);
  auto at = [&](glm::vec3 p) {
    glm::vec3 s = layout.camera->worldToScreenPoint(p);
    return img.at(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
  };
  glm::ivec4 wall = at(layout.roots["Field Wall"] + glm::vec3(4, 0, -0.5f));  // its face toward the camera
  EXPECT_LT(std::abs(wall.r - wall.g), 25) << "grey stone, not grass";
  EXPECT_LT(std::abs(wall.g - wall.b), 25);
  glm::ivec4 earth = at(layout.roots["Spawn Hollow"]);
  EXPECT_GT(earth.r, earth.g) << "brown earth";
  EXPECT_GT(earth.g, earth.b);
  glm::ivec4 knight = at(layout.knight);
  EXPECT_GT(knight.b, knight.r + 60);
  fs::remove_all(dir);
}

// A GL context the driver refuses (Mesa told to offer only OpenGL 3.0) is a failure with its own
// exit code, not "no display": a screenshot test run like this fails instead of skipping.
TEST(RenderScreenshot, ABrokenGlContextExitsWithFourUnderEitherDisplay) {
  ASSERT_TRUE(hw::test::onPath("xvfb-run")) << "xvfb-run is missing: tools/setup.sh installs it";
  for (const std::string& launcher : {hw::test::xvfbLauncher() + " env MESA_GL_VERSION_OVERRIDE=3.0",
                                      hw::test::offscreenLauncher() + " MESA_GL_VERSION_OVERRIDE=3.0"}) {
    fs::path dir = hw::test::uniqueTempDir("hw_broken_gl");
    ASSERT_FALSE(dir.empty());
    fs::path png = dir / "screenshot.png";
    EXPECT_EQ(renderScreenshot(launcher, png), 4) << launcher;
    EXPECT_FALSE(fs::exists(png)) << launcher;
    fs::remove_all(dir);
  }
}

}  // namespace

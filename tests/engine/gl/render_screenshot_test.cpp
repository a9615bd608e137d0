// The game's test scene rendered by the real OpenGL backend: terrain, a lit capsule and a camp
// fire of particle systems. The game writes a screenshot after a fixed number of 1/60 s frames;
// this test loads the same scene file headless, finds the camera, the knight and the fire in it,
// and checks colours at the pixels where the engine's camera maths puts them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/common/register_game_types.h"
#include "apps/hearthward/demo_scene.h"
#include "engine/content/scene_manager.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 320, kHeight = 180;

bool onPath(const char* program) {
  std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Runs the game for a screenshot; returns its exit code (-1 when it could not be run).
int renderScreenshot(const std::string& launcher, const fs::path& png) {
  std::string cmd = launcher + " \"" HW_GAME_EXE "\" --window " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                    " --frames 30 --screenshot \"" + png.string() + "\" --data-dir \"" +
                    (png.parent_path() / "data").string() + "\" 2>&1";
  int status = std::system(cmd.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The demonstration scene as the game loads it, at the screenshot's size, for camera maths.
struct DemoLayout {
  engine::World world;
  engine::content::SceneManager scenes{world};
  engine::Camera* camera = nullptr;
  glm::vec3 knight{0}, fire{0};

  DemoLayout() {
    hw::registerGameTypes();
    world.screenWidth = kWidth;
    world.screenHeight = kHeight;
    if (!hw::demo::loadDemoScene(scenes)) return;
    for (engine::Camera* c : world.findAll<engine::Camera>())
      if (c->gameObject().tag == "MainCamera") camera = c;
    if (engine::Scene* scene = scenes.findScene(hw::demo::kDemoSceneName))
      for (engine::GameObject* go : scene->rootObjects()) {
        if (go->name() == "Knight") knight = go->transform().position();
        if (go->name() == "Campfire") fire = go->transform().position();
      }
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
  fs::path png = fs::temp_directory_path() / (std::string("hw_render_") + name + ".png");
  fs::remove(png);
  int rc = renderScreenshot(launcher, png);
  if (rc == 3) GTEST_SKIP() << "no display server could be started (" << name << "); the rendering test is skipped";
  ASSERT_EQ(rc, 0) << "the game failed to render under " << name;
  engine::Image img;
  std::string err;
  ASSERT_TRUE(engine::readPng(png, img, &err)) << err;
  checkScene(img);
  fs::remove(png);
}

TEST(RenderScreenshot, TestSceneUnderXvfbShowsSkyTerrainLitCapsuleAndFire) {
  if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it); skipped";
  runWith("xvfb-run -a -s \"-screen 0 1280x720x24\"", "xvfb");
}

TEST(RenderScreenshot, TestSceneWithTheOffscreenDriverMatchesToo) {
  runWith("SDL_VIDEODRIVER=offscreen", "offscreen");
}

}  // namespace

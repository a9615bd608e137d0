// The UI sample screen (a supplies panel with a title, a radial gauge, a slider and a clipped
// scroll list) drawn by the real OpenGL backend over the demo scene under Xvfb. The game writes
// the screenshot; this test builds the same sample headless at the same screen size, finds where
// the layout puts each piece, and checks the colours there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "apps/hearthward/ui_sample.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/gl/game_run.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540;

int renderSample(const fs::path& png) {
  return hw::test::runGame(hw::test::xvfbLauncher(),
                           "--window " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                               " --frames 20 --ui-sample --screenshot \"" + png.string() + "\" --data-dir \"" +
                               (png.parent_path() / "data-ui").string() + "\"",
                           png.parent_path() / "game.log");
}

// The sample's layout at the screenshot's size.
struct SampleLayout {
  engine::World world;
  engine::FixedStepDriver driver{world};
  SampleLayout() {
    world.screenWidth = kWidth;
    world.screenHeight = kHeight;
    hw::demo::buildUiSample(world);
    driver.runFrames(2);
  }
  engine::ui::Rect rectOf(const std::string& name) {
    for (engine::ui::RectTransform* rt : world.findAll<engine::ui::RectTransform>())
      if (rt->gameObject().name() == name) return engine::ui::screenRectOf(*rt, nullptr);
    ADD_FAILURE() << "no piece named " << name;
    return {};
  }
};

// Pixel (from the top-left) of a screen point (from the bottom-left).
glm::ivec4 at(const engine::Image& img, glm::vec2 screen) {
  return img.at(static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y));
}

bool warmBrown(glm::ivec4 p) { return p.r > p.g + 20 && p.g > p.b && p.r > 40 && p.r < 170; }
bool orange(glm::ivec4 p) { return p.r > 200 && p.g > 90 && p.g < 200 && p.b < 110; }

TEST(UiScreenshot, SampleScreenShowsPanelGaugeSliderAndClippedListOverTheScene) {
  ASSERT_TRUE(hw::test::onPath("xvfb-run")) << "xvfb-run is missing: tools/setup.sh installs it";
  fs::path dir = hw::test::uniqueTempDir("hw_ui_sample");
  ASSERT_FALSE(dir.empty()) << "no temporary folder";
  fs::path png = dir / "screenshot.png";
  int rc = renderSample(png);
  ASSERT_EQ(rc, 0) << "the game failed to render the UI sample (" << hw::test::exitMeaning(rc) << "); its output is in "
                   << (dir / "game.log");
  engine::Image img;
  std::string err;
  ASSERT_TRUE(engine::readPng(png, img, &err)) << err;
  ASSERT_EQ(img.width, kWidth);
  ASSERT_EQ(img.height, kHeight);
  SampleLayout layout;

  // The panel lies over the scene: warm brown just inside its lower-left corner, sky above it.
  engine::ui::Rect panel = layout.rectOf(hw::demo::kUiSamplePanel);
  EXPECT_NEAR(panel.center().x, kWidth / 2.0f, 1);
  EXPECT_TRUE(warmBrown(at(img, panel.min() + glm::vec2(30, 30))));
  glm::ivec4 sky = at(img, {panel.center().x, panel.max().y + 40});
  EXPECT_GT(sky.b, sky.r + 40) << "above the panel the sky shows";

  // The title bar carries light text: some cream pixels in its middle third.
  engine::ui::Rect title = layout.rectOf("Title");
  int cream = 0;
  for (float x = title.x + title.width / 3; x < title.x + title.width * 2 / 3; x += 1)
    for (float y = title.y + 4; y < title.y + title.height - 4; y += 1) {
      glm::ivec4 p = at(img, {x, y});
      if (p.r > 220 && p.g > 200 && p.b > 150) ++cream;
    }
  EXPECT_GT(cream, 40) << "the title text is drawn";

  // The gauge is filled clockwise from the top to 70%: orange on its right, dark on its
  // upper left (the missing 30%).
  engine::ui::Rect gauge = layout.rectOf(hw::demo::kUiSampleGauge);
  float r = gauge.width * 0.43f;
  glm::vec2 c = gauge.center();
  EXPECT_TRUE(orange(at(img, c + glm::vec2(r, 0)))) << "right of the ring";
  EXPECT_TRUE(orange(at(img, c + glm::vec2(0, -r)))) << "bottom of the ring";
  glm::ivec4 missing = at(img, c + glm::vec2(-r * 0.7f, r * 0.7f));
  EXPECT_LT(missing.r, 120) << "upper left of the ring is unfilled";

  // The slider at 0.6: orange fill left of the knob, dark track right of it.
  engine::ui::Rect slider = layout.rectOf(hw::demo::kUiSampleSlider);
  EXPECT_TRUE(orange(at(img, {slider.x + slider.width * 0.25f, slider.center().y})));
  glm::ivec4 track = at(img, {slider.x + slider.width * 0.9f, slider.center().y});
  EXPECT_LT(track.r, 90);

  // The list shows its rows inside the viewport; the seventh row lies below it and is clipped.
  engine::ui::Rect first = layout.rectOf("Row 0");
  engine::ui::Rect viewport = layout.rectOf("Viewport");
  EXPECT_TRUE(warmBrown(at(img, {first.center().x, first.center().y})));
  engine::ui::Rect last = layout.rectOf("Row 6");
  ASSERT_LT(last.max().y, viewport.y) << "the sample's last row must start below the viewport";
  glm::ivec4 below = at(img, {viewport.center().x, viewport.y - 10});
  glm::ivec4 row = at(img, {first.center().x, first.center().y});
  EXPECT_LT(below.r, row.r - 20) << "no row is drawn outside the viewport";
  fs::remove_all(dir);
}

}  // namespace

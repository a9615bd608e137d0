// The HUD sample drawn by the real OpenGL backend under Xvfb: three monsters with nameplates,
// bars and rings over the demo field under the probe-tinted sky dome, and the monster information
// panel that the scripted tap opened. The game writes the screenshot; this test plays the same
// sample headless at the same screen size to find where each piece lies, and checks colours there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/hearthward/hud_sample.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/combat/hud/Healthbar_UI_2D.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/screens/InfoPanel.h"
#include "tests/apps/hud_sample_world.h"
#include "tests/engine/gl/sample_shot.h"

namespace hw::test {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540, kFrames = 80;

struct HudLayout : HudSampleWorld {
  HudLayout() : HudSampleWorld(kWidth, kHeight) { runTo(kFrames); }
  engine::ui::Rect rectOf(const std::string& name) {
    for (engine::ui::RectTransform* rt : world.findAll<engine::ui::RectTransform>())
      if (rt->gameObject().name() == name) return engine::ui::screenRectOf(*rt, nullptr);
    ADD_FAILURE() << "no piece named " << name;
    return {};
  }
  Healthbar_UI_2D* bar(int i) {
    CharacterNameplate* p = plate(i);
    return p ? p->_healthBar_script.get() : nullptr;
  }
};

TEST(HudScreenshot, NameplatesBarsAndRingsUnderATintedSkyAndTheTappedMonstersPanel) {
  fs::path dir = uniqueTempDir("hw_hud_sample");
  ASSERT_FALSE(dir.empty());
  engine::Image img;
  ASSERT_TRUE(shootSample("--hud-sample", kWidth, kHeight, kFrames, dir, img));
  HudLayout layout;

  // Each bar's health part is red where the layout puts it; the shield of the middle one is pale.
  for (int i = 0; i < 3; ++i) {
    Healthbar_UI_2D* bar = layout.bar(i);
    ASSERT_TRUE(bar);
    engine::ui::Rect health = engine::ui::screenRectOf(*bar->_health_filler, nullptr);
    glm::ivec4 p = screenPixel(img, {health.x + 3, health.center().y});
    EXPECT_GT(p.r, 150) << "monster " << i << " bar";
    EXPECT_LT(p.g, 90) << "monster " << i << " bar";
  }
  engine::ui::Rect shield = engine::ui::screenRectOf(*layout.bar(1)->_absorbDamage_filler, nullptr);
  glm::ivec4 s = screenPixel(img, shield.center());
  EXPECT_GT(s.b, 180) << "the damage shield";

  // The panel is open on the right with the tapped monster's name in light text.
  engine::ui::Rect panel = layout.rectOf(demo::kHudInfoPanelName);
  EXPECT_GT(panel.x, kWidth / 2.0f);
  glm::ivec4 back = screenPixel(img, panel.min() + glm::vec2(12, panel.height / 2));
  EXPECT_GT(back.r, back.b + 20) << "the panel's warm brown";
  engine::ui::Rect title = layout.rectOf("Title");
  int light = 0;
  for (float x = title.x + 52; x < title.x + title.width - 44; x += 1)
    for (float y = title.y + 4; y < title.y + title.height - 4; y += 1) {
      glm::ivec4 p = screenPixel(img, {x, y});
      if (p.r > 220 && p.g > 200 && p.b > 160) ++light;
    }
  EXPECT_GT(light, 40) << "the monster's name is drawn";

  // The sky above the field is the dome's, tinted warm: more red than the untinted blue sky.
  glm::ivec4 sky = screenPixel(img, {kWidth * 0.25f, kHeight - 8.0f});
  EXPECT_GT(sky.r, 90);
  EXPECT_GT(sky.r, sky.g) << "the probes' warm tint";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace hw::test

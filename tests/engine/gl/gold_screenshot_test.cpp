// The gold sample drawn by the real OpenGL backend under Xvfb: the first kill's 12 gold arrived at
// the counter in the bottom right corner (its coin icon and "12" shown), the second kill's 30 coins
// on their way. The game writes the screenshot; this test plays the same sample headless at the
// same screen size and seed to find where the counter and each coin lie, and checks colours there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/common/install_services.h"
#include "apps/hearthward/gold_sample.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/Gold_UI_Manager.h"
#include "game/progression/LootSpawn_Manager.h"
#include "game/progression/SceneGold_UI_Manager.h"
#include "tests/apps/character_sample_world.h"
#include "tests/engine/gl/sample_shot.h"

namespace hw::test {
namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 960, kHeight = 540, kFrames = 100;

/// The sample headless, set up as the game window sets up its own (default seed 1).
struct GoldLayout {
  DataFolderForTest data;
  GameServices services;
  engine::World world;
  engine::FixedStepDriver driver{world};
  engine::content::SceneManager scenes{world};

  GoldLayout() {
    seedGameRandomness(1, false);
    registerGameTypes();
    Gold_UI_Manager::ResetInstance_forTests();
    SceneGold_UI_Manager::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
    world.screenWidth = kWidth;
    world.screenHeight = kHeight;
    services.attach(world);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<Core>();
    core->addComponent<CoreLate>();
    EXPECT_TRUE(demo::loadDemoScene(scenes));
    CharacterAbility::Init();
    demo::buildGoldSample(world);
    while (world.clock().frameCount < kFrames) driver.runFrames(1);
  }
  ~GoldLayout() {
    services.detach();
    Gold_UI_Manager::ResetInstance_forTests();
    SceneGold_UI_Manager::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
  }
};

bool coinGold(glm::ivec4 p) { return p.r > 200 && p.g > 130 && p.b < 120 && p.r > p.b + 110; }

TEST(GoldScreenshot, TheCounterShowsTheFirstKillsGoldAndTheSecondKillsCoinsFly) {
  fs::path dir = uniqueTempDir("hw_gold_sample");
  ASSERT_FALSE(dir.empty());
  engine::Image img;
  ASSERT_TRUE(shootSample("--gold-sample", kWidth, kHeight, kFrames, dir, img));
  GoldLayout layout;
  SceneGold_UI_Manager* counter = SceneGold_UI_Manager::instance();
  Gold_UI_Manager* coins = Gold_UI_Manager::instance();
  ASSERT_TRUE(counter && coins);
  ASSERT_EQ(counter->currCount(), demo::kGoldAwards[0].gold) << "the first kill's coins have all arrived";
  ASSERT_EQ(coins->coinsInFlight().size(), static_cast<size_t>(demo::kGoldAwards[1].gold));

  // The counter: the coin icon and the light gold digits on the dark strip.
  engine::ui::Rect icon = engine::ui::screenRectOf(*counter->_goldCounter_icon->rectTransform(), nullptr);
  EXPECT_TRUE(coinGold(screenPixel(img, icon.center() + glm::vec2(0, 4)))) << "the icon";
  engine::ui::Rect count = engine::ui::screenRectOf(*counter->_goldText->rectTransform(), nullptr);
  const int digits = countPixels(img, count.min(), count.max(),
                                 [](glm::ivec4 p) { return p.r > 200 && p.g > 160 && p.b < 150; });
  EXPECT_GT(digits, 25) << "\"12\" is drawn";

  // Most coins in flight are gold where the layout puts them (a few may lie over the counter).
  int gold = 0;
  for (const Gold_UI_Manager::CoinToLifetime& c : coins->coinsInFlight()) {
    engine::ui::Rect r = engine::ui::screenRectOf(*c._rt, nullptr);
    if (countPixels(img, r.center() - glm::vec2(3), r.center() + glm::vec2(3), coinGold) >= 12) ++gold;
  }
  EXPECT_GE(gold, 20) << "of " << coins->coinsInFlight().size();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace hw::test

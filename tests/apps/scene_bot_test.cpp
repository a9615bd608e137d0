// The scene bot on "Suspense Fields" with monsters put on the road by the test: it fights its way
// to the end zone, waits at the gate while one is still engaged, and wins through touches only.
// Also the scene's camera as the runner sets it up: it follows the knight and shakes when asked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/headless/scene_bot.h"
#include "engine/content/object_tree.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/PlayerCamera_Shaker.h"
#include "game/player/PlayerCharacter.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/scenes/flow/SceneBegan_Panel.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/scenes/SceneDifficulty.h"
#include "tests/support/file_conditions.h"

namespace hw::test {
namespace {

constexpr const char* kScene = "Suspense Fields";

/// The headless runner's set-up around the scene, with the bot on the scene's road.
struct BotRun {
  std::filesystem::path dir = freshTestFolder("hw_scene_bot");
  std::unique_ptr<GameServices> services;
  engine::World world;
  std::unique_ptr<engine::content::SceneManager> scenes;
  std::unique_ptr<engine::FixedStepDriver> driver;
  std::unique_ptr<SceneBot> bot;

  explicit BotRun(int difficulty) {
    seedGameRandomness(7, true);
    engine::serialization::setDataFolderOverride(dir.string());
    registerGameTypes();
    services = std::make_unique<GameServices>();
    services->attach(world);
    createRunObjects(world);  // as the runner: Core, the touch tracker, the scene loader
    scenes = std::make_unique<engine::content::SceneManager>(world);
    for (int i = 0; i < SceneDifficulty::maxSceneDifficulty_0based; ++i)
      SceneDifficulty::decrement_classicDifficulty(kScene, false);
    for (int i = 0; i < difficulty; ++i) SceneDifficulty::increment_classicDifficulty(kScene, false);
    EXPECT_TRUE(scenes->loadScene(kScene));
    CharacterAbility::Init();
    driver = std::make_unique<engine::FixedStepDriver>(world);
    bot = std::make_unique<SceneBot>(world, "suspense_fields_road");
  }
  ~BotRun() {
    bot.reset();
    driver.reset();
    scenes.reset();
    services->detach();
  }
  /// A monster of `templ` at `at`, engaged at once.
  engine::Handle<MonsterCharacter> deploy(const std::string& templ, glm::vec3 at) {
    const engine::content::Template* t = engine::content::Template::find(templ);
    EXPECT_TRUE(t) << templ;
    if (!t) return {};
    engine::GameObject* go = t->instantiate(world, at, glm::quat(1, 0, 0, 0), nullptr, true);
    auto* m = go ? go->getComponent<MonsterCharacter>() : nullptr;
    EXPECT_TRUE(m) << templ;
    if (!m) return {};
    m->set_Level_1based(1);
    m->Deploy(true, nullptr, nullptr, true);
    // A deploy parks the monster out of the way until its spawn places it: put it where it stands.
    m->transform().setPosition(at);
    if (auto* mover = go->getComponent<engine::navigation::NavMover>()) mover->teleport(at);
    return engine::Handle<MonsterCharacter>(m);
  }
  void play(long frames) {
    for (long i = 0; i < frames && bot->outcome() == SceneBot::Outcome::Playing; ++i) driver->runFrame();
    bot->giveUp();
  }
};

TEST(SceneBot, FightsTheMonstersOnTheRoadAndWins) {
  BotRun run(0);
  run.driver->runFrames(5);
  // Three on the road, one in the field well off the road near the end zone: out of the bot's sight
  // from the road, it keeps the end zone shut until the bot, waiting at the gate, goes for it.
  std::vector<engine::Handle<MonsterCharacter>> monsters = {
      run.deploy("Test Monster", {2, 0, -90}), run.deploy("Test Monster", {-1, 0, -20}),
      run.deploy("Test Monster", {3, 0, 60}), run.deploy("Test Monster", {-22, 0, 128})};
  run.play(8 * 60 * 60);
  EXPECT_EQ(run.bot->outcome(), SceneBot::Outcome::Won) << run.bot->summary();
  EXPECT_GT(run.bot->abilityTaps(), 0);
  EXPECT_GT(run.bot->gateFrames(), 0);
  for (const auto& m : monsters) EXPECT_TRUE(!m.get() || m->is_will_die());
  EXPECT_GT(run.bot->runSeconds(), 20.0f);
}

TEST(SceneCamera, FollowsTheKnightAtItsOffsetAndShakesWhenABlowAsksThenSettlesBack) {
  BotRun run(0);
  run.driver->runFrames(5);
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  ASSERT_TRUE(rig);
  PlayerCharacter* knight = rig->knight();
  ASSERT_TRUE(knight);
  engine::Camera* cam = knight->playerCamera();
  ASSERT_TRUE(cam);
  auto offFollow = [&] {
    return glm::distance(cam->transform().position(), knight->transform().position() + rig->_cameraOffset);
  };
  EXPECT_LT(offFollow(), 1e-4f);
  PlayerCamera_Shaker* shaker = PlayerCamera_Shaker::instance();
  ASSERT_TRUE(shaker) << "the scene's camera has a shaker";
  shaker->Shake(PlayerCamera_Shaker::Amount::medium);
  float most = 0;
  for (int i = 0; i < 15; ++i) {
    run.driver->runFrame();
    most = std::max(most, offFollow());
  }
  EXPECT_GT(most, 0.01f) << "the camera shakes";
  run.driver->runFrames(120);
  EXPECT_LT(offFollow(), 1e-4f) << "and settles back on its place";
}

// A finger held on the far side of a fence: the knight, standing 1 m from the fence's middle,
// never steps through it (it walks around the run or stays on its side).
TEST(SceneKnight, HeldTowardTheFarSideOfAFenceNeverPassesThroughIt) {
  BotRun run(0);
  // The bot closes the begin panel; then the test's finger takes over.
  for (int i = 0; i < 600 && (!SceneBegan_Panel::instance() || SceneBegan_Panel::instance()->isShowing()); ++i)
    run.driver->runFrame();
  run.bot.reset();
  run.driver->runFrames(5);
  PlayerCharacter* knight = PlayerCharacter::instance();
  ASSERT_TRUE(knight);
  engine::Camera* cam = knight->playerCamera();
  ASSERT_TRUE(cam);
  // A rail in the middle of the west fence's run near the second countdown, 4.2 m long, turned 18 degrees.
  const glm::vec3 middle(-3.56f, 0, 87.0f);
  const glm::vec3 along = glm::angleAxis(glm::radians(17.952f), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1);
  const glm::vec3 across = glm::normalize(glm::vec3(along.z, 0, -along.x));  // toward the road (east)
  const glm::vec3 near = middle + across * 1.0f, far = middle - across * 1.5f;
  knight->transform().setPosition(near);
  if (auto* mover = knight->gameObject().getComponent<engine::navigation::NavMover>()) mover->teleport(near);
  run.driver->runFrames(2);
  run.world.input().fingerDown(0, glm::vec2(cam->worldToScreenPoint(far)));
  bool through = false;
  glm::vec3 last = knight->transform().position() - middle;
  for (int i = 0; i < 180; ++i) {
    run.world.input().fingerMove(0, glm::vec2(cam->worldToScreenPoint(far)));
    run.driver->runFrame();
    const glm::vec3 at = knight->transform().position() - middle;
    // A step from the near side to the far side within the rail's length goes through it.
    const float s0 = glm::dot(last, across), s1 = glm::dot(at, across);
    if (s0 > 0 && s1 <= 0) {
      const float k = s0 / (s0 - s1);
      if (std::abs(glm::dot(last + (at - last) * k, along)) < 2.1f) through = true;
    }
    last = at;
  }
  run.world.input().fingerUp(0, glm::vec2(cam->worldToScreenPoint(far)));
  EXPECT_FALSE(through) << "the knight went through the fence";
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

// The begin panel's icons take their final places before the first one appears: none moves while
// the row fills in, and the full row is centred on the band.
TEST(BeginPanel, TheIconRowIsCentredFromItsFirstShownFrameAndNothingMoves) {
  BotRun run(0);
  SceneBegan_Panel* panel = nullptr;
  auto shownX = [&] {
    std::vector<float> xs;
    for (const auto& h : panel->_currAbils_thumbnails)
      if (engine::ui::Image* img = h.get(); img && img->gameObject().activeInHierarchy() && img->color.a > 0)
        xs.push_back(img->gameObject().getComponent<engine::ui::RectTransform>()->anchoredPosition().x);
    return xs;
  };
  std::vector<float> first;
  for (int f = 0; f < 600 && first.empty(); ++f) {
    run.driver->runFrame();
    panel = SceneBegan_Panel::instance();
    if (panel) first = shownX();
  }
  ASSERT_FALSE(first.empty()) << "no icon showed";
  while (panel->tokensShown() < static_cast<int>(panel->_currAbils_thumbnails.size())) run.driver->runFrame();
  const std::vector<float> all = shownX();
  ASSERT_GE(all.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_FLOAT_EQ(first[i], all[i]) << "icon " << i << " moved";
  float sum = 0;
  for (float x : all) sum += x;
  EXPECT_NEAR(sum / static_cast<float>(all.size()), 0.0f, 0.01f) << "the full row is centred on the band";
}

}  // namespace
}  // namespace hw::test

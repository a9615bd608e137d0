// The chest prop: clicks reach it as presses whose camera ray hits it (fingers and the mouse, not
// through the HUD, not while it is put away), it opens once, and its animation events play its
// sound and drop its loot one copy at a time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_events.h"
#include "engine/animation/animator.h"
#include "engine/animation/register_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/register_audio.h"
#include "engine/content/object_tree.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register_physics_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/ui_system.h"
#include "game/progression/LootProps.h"
#include "game/progression/register_progression.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

constexpr const char* kLootTemplate = "Test Chest Loot";

/// A chest 10 m in front of the camera (a 1 m box on a child of the chest's object), its animator
/// with the "openchest" bool and its sound source; the HUD canvas is empty until a test covers it.
struct ChestWorld : GameWorld {
  engine::physics::PhysicsWorld physics{world};
  engine::ui::UiSystem* ui = nullptr;
  Chest* chest = nullptr;
  engine::animation::Animator* animator = nullptr;
  engine::audio::AudioSource* sound = nullptr;
  engine::GameObject* hud = nullptr;
  static constexpr glm::vec3 kChestAt{0, 0, 10};

  ChestWorld() {
    engine::ui::registerUiTypes();
    engine::physics::registerPhysicsTypes();
    engine::animation::registerAnimationTypes();
    engine::audio::registerAudioTypes();
    registerProgressionTypes();
    camera->gameObject().tag = "MainCamera";
    camera->gameObject().transform().setPosition({0, 1, 0});
    ui = world.createObject("UI")->addComponent<engine::ui::UiSystem>();
    hud = world.createObject("HUD");
    hud->addComponent<engine::ui::Canvas>();
    hud->addComponent<engine::ui::RectTransform>();

    engine::GameObject* go = world.createObject("Chest", nullptr, false);
    go->transform().setPosition(kChestAt);
    engine::content::ContentReport report;
    animator = go->addComponent<engine::animation::Animator>();
    animator->setController(engine::animation::AnimatorControllers::fromText(
        R"({"format": "hearthward.animator", "version": 1,
            "parameters": [{"name": "openchest", "type": "bool", "default": false}],
            "layers": [{"name": "Base Layer", "stateMachine": {"defaultState": "Shut",
              "states": [{"name": "Shut", "length": 1}]}}]})",
        "test chest", report));
    sound = go->addComponent<engine::audio::AudioSource>();
    sound->setClip(std::make_shared<engine::audio::AudioClip>("creak", 1, 8000, std::vector<float>(8000, 0.5f)));
    chest = go->addComponent<Chest>();
    engine::GameObject* lid = world.createObject("Lid", go);
    lid->transform().setLocalPosition({0, 1, 0});
    lid->addComponent<engine::physics::BoxCollider>();
    go->setActive(true);
    run(2);  // its first update finds the animator
  }
  glm::vec2 screenOf(glm::vec3 p) const { return glm::vec2(camera->worldToScreenPoint(p)); }
  /// One press and its release, over two frames.
  void press(bool finger, glm::vec2 at) {
    engine::Input& in = world.input();
    if (finger) in.fingerDown(0, at); else in.mouseDown(0, at);
    run(1);
    if (finger) in.fingerUp(0, at); else in.mouseUp(0, at);
    run(1);
  }
  void coverTheScreenWithTheHud() {
    engine::GameObject* go = world.createObject("Cover", hud);
    go->addComponent<engine::ui::RectTransform>()->setAnchors({0, 0}, {1, 1});
    go->addComponent<engine::ui::Image>();
    run(1);
  }
};

TEST(Chest, APressWhoseRayHitsItOpensIt) {
  struct Case {
    const char* what;
    bool finger;
    glm::vec3 aimAt;  // the world point pressed on
    bool hud, putAway;
    bool opens;
  } cases[] = {
      {"a finger on the lid", true, ChestWorld::kChestAt + glm::vec3(0, 1, 0), false, false, true},
      {"the mouse on the lid", false, ChestWorld::kChestAt + glm::vec3(0, 1, 0), false, false, true},
      {"a finger 3 m beside it", true, ChestWorld::kChestAt + glm::vec3(3, 1, 0), false, false, false},
      {"through the HUD", true, ChestWorld::kChestAt + glm::vec3(0, 1, 0), true, false, false},
      {"while it is put away", false, ChestWorld::kChestAt + glm::vec3(0, 1, 0), false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChestWorld w;
    if (c.hud) w.coverTheScreenWithTheHud();
    if (c.putAway) w.chest->gameObject().setActive(false);
    w.press(c.finger, w.screenOf(c.aimAt));
    EXPECT_EQ(w.chest->opened, c.opens);
    EXPECT_EQ(w.animator->getBool("openchest"), c.opens);
  }
}

TEST(Chest, ASecondClickOnlySaysItIsTooFar) {
  ChestWorld w;
  const glm::vec2 lid = w.screenOf(ChestWorld::kChestAt + glm::vec3(0, 1, 0));
  w.press(true, lid);
  ASSERT_TRUE(w.chest->opened);
  engine::LogCapture log;
  w.animator->setBool("openchest", false);
  w.press(false, lid);
  EXPECT_TRUE(log.contains("Chest is too far"));
  EXPECT_FALSE(w.animator->getBool("openchest")) << "the animator is not told again";
}

TEST(Chest, ItsAnimationEventsPlayItsSoundAndDropTheLootOneCopyAtATime) {
  ChestWorld w;
  engine::content::ContentReport report;
  auto t = engine::content::Template::fromText(kLootTemplate, R"({"format": "hearthward.template", "version": 1,
      "root": {"name": "Loot Copy", "components": [{"type": "BookArtifact"}]}})",
                                               report);
  ASSERT_TRUE(t);
  engine::content::Template::remember(std::move(t));
  w.chest->lootObjectName = {kLootTemplate, kLootTemplate, kLootTemplate};
  w.chest->dropRate = 0.5f;
  engine::GameObject& go = w.chest->gameObject();

  EXPECT_FALSE(w.sound->isPlaying());
  EXPECT_EQ(engine::animation::sendAnimationEvent(go, "PlaySound", {}), 1);
  EXPECT_TRUE(w.sound->isPlaying());

  auto copies = [&] {
    const std::vector<BookArtifact*> found = w.world.findAll<BookArtifact>();
    for (const BookArtifact* b : found)
      EXPECT_LT(glm::distance(b->transform().position(), ChestWorld::kChestAt), 1e-4f) << "at the chest";
    return static_cast<int>(found.size());
  };
  EXPECT_EQ(engine::animation::sendAnimationEvent(go, "SpawnDrops", {}), 1);
  EXPECT_EQ(copies(), 1) << "the first at once";
  w.driver.runFor(0.25);
  EXPECT_EQ(copies(), 1);
  w.driver.runFor(0.5);
  EXPECT_EQ(copies(), 2) << "the next after the drop rate";
  w.driver.runFor(1.0);
  EXPECT_EQ(copies(), 3) << "and no more than the names";
}

}  // namespace
}  // namespace hw::test

/*
 * Runs the two demo controllers in a test world and drives them by simulated key presses. The
 * fixture first registers a template for each effect name, which gives the Caster something to
 * instantiate when a key selects an effect. Each test builds its components, runs two frames for
 * them to start, then presses a key and runs one more frame before it reads the result.
 */
#include <gtest/gtest.h>

#include "engine/content/object_tree.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/presentation/DemoControllers.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

class Demo : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each template holds nothing but a root name, so a copy is recognised later by its object's
    // name.
    for (const char* name : {"Demo Spark", "Demo Flame", "Demo Frost"}) {
      engine::content::ContentReport report;
      engine::content::Template::remember(engine::content::Template::fromText(
          name, std::string(R"({"format": "hearthward.template", "version": 1, "root": {"name": ")") + name + "\"}}",
          report));
    }
  }
  test::GameWorld w;
};

TEST_F(Demo, CasterStartsOnTheSecondEffectAndKeyOneSelectsTheFirst) {
  auto* go = w.world.createObject("caster");
  auto* caster = go->addComponent<Caster>();
  auto* label = w.world.createObject("label")->addComponent<engine::ui::Text>();
  for (const char* n : {"Demo Spark", "Demo Flame", "Demo Frost"}) caster->particleEffect.emplace_back(n);
  caster->activeParticleText = label;
  w.run(2);
  EXPECT_EQ(caster->activeParticleEffect, 1);
  EXPECT_EQ(label->text(), Caster::label("Demo Flame"));

  w.world.input().keyDownEvent("1");
  w.run(1);
  EXPECT_EQ(caster->activeParticleEffect, 0);
  EXPECT_EQ(label->text(), Caster::label("Demo Spark"));
  engine::GameObject* first = caster->instanciatedEffect.get();
  ASSERT_NE(first, nullptr);
  // A handle reads null once its object is destroyed, where the raw pointer would dangle after the
  // next selection.
  const engine::Handle<engine::GameObject> firstCopy(first);
  EXPECT_EQ(first->name(), "Demo Spark");
  EXPECT_EQ(first->transform().position(), glm::vec3(0));

  w.world.input().keyUpEvent("1");
  w.world.input().keyDownEvent("3");
  w.run(1);
  EXPECT_EQ(caster->instanciatedEffect->name(), "Demo Frost");
  EXPECT_EQ(firstCopy.get(), nullptr) << "the previous selection's copy is destroyed";
}

TEST_F(Demo, AnimationSetsPlayTheirParticlesOnTheirKey) {
  auto* go = w.world.createObject("set");
  auto* sets = go->addComponent<PDT_AnimationSets>();
  auto* ps = w.world.createObject("ps")->addComponent<engine::ParticleSystem>();
  // Stopped by hand, so only the key press can account for it playing later.
  ps->stop();
  sets->KeyboardKEY = "space";
  sets->particleList.emplace_back(ps);
  w.run(2);
  EXPECT_FALSE(ps->isPlaying());
  w.world.input().keyDownEvent("space");
  w.run(1);
  EXPECT_TRUE(ps->isPlaying());
}

}  // namespace
}  // namespace hw

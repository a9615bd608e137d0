// The frame driver's particle operations on real particle systems and material colours.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/presentation/CoreParticleOps.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

// Counts how often a callback runs. It is a component in the fixture's world, so it is still there
// when an operation calls back many frames after it was started.
struct Counter : engine::Component {
  int calls = 0;
  void hit() { ++calls; }
  Callback0 cb() { return Callback0(this, &Counter::hit); }
};

struct ParticleOps : ::testing::Test {
  test::GameWorld w;
  // Needs w to be constructed already, so it has to stay declared after it.
  Counter* counter = w.world.createObject("counter")->addComponent<Counter>();

  // An effect with a system on the root and one on a child, each with its own renderer.
  engine::GameObject* effect(const char* shader = "Particles/Additive") {
    engine::GameObject* root = w.world.createObject("fx");
    engine::GameObject* child = w.world.createObject("fx child", root);
    // Both renderers share one material, which lets the fade test tell a change to a renderer's
    // own copy from a change to the shared one.
    auto mat = std::make_shared<engine::Material>(shader);
    for (engine::GameObject* g : {root, child}) {
      g->addComponent<engine::ParticleSystem>();
      g->addComponent<engine::ParticleSystemRenderer>()->setSharedMaterial(mat);
    }
    return root;
  }
};

TEST_F(ParticleOps, NegativeDestroyDelayKeepsTheObjectTurnsEmissionAndLoopingOffAndRunsTheCallback) {
  engine::GameObject* fx = effect();
  engine::Handle<engine::GameObject> h(fx);
  // The first delay of 0.5 s is the wait before emission stops. The second, being negative, means
  // that the object is not destroyed at all.
  CoreParticleOps::DelayDisableParticleEmission_WithDestroy(fx, 0.5f, -1, counter->cb());
  w.run(20);  // 0.33 s: not yet
  for (auto* ps : fx->getComponentsInChildren<engine::ParticleSystem>()) EXPECT_TRUE(ps->emission.enabled);
  // Forty frames in all are 0.67 s, past the 0.5 s delay.
  w.run(20);
  for (auto* ps : fx->getComponentsInChildren<engine::ParticleSystem>()) {
    EXPECT_FALSE(ps->emission.enabled);
    EXPECT_FALSE(ps->main.looping);
  }
  EXPECT_EQ(counter->calls, 1);
  // Two more seconds show that neither a late destruction nor a second callback follows.
  w.run(120);
  EXPECT_TRUE(h);
  EXPECT_EQ(counter->calls, 1);
}

TEST_F(ParticleOps, DestroyDelayRemovesTheObjectAfterItAndThenRunsTheCallback) {
  engine::GameObject* fx = effect();
  engine::Handle<engine::GameObject> h(fx);
  CoreParticleOps::DelayDisableParticleEmission_WithDestroy(fx, 0, 1, counter->cb());
  // 50 frames are 0.83 s, short of the 1 s delay, and the 20 after them bring it to 1.17 s. The
  // callback has to wait for the destruction and not merely for emission to stop.
  w.run(50);
  EXPECT_TRUE(h);
  EXPECT_EQ(counter->calls, 0);
  w.run(20);
  EXPECT_FALSE(h);
  EXPECT_EQ(counter->calls, 1);
}

TEST_F(ParticleOps, AnAbsentObjectStillRunsTheCallback) {
  engine::GameObject* fx = effect();
  w.world.destroy(fx);
  CoreParticleOps::DelayDisableParticleEmission_WithDestroy(fx, 0.2f, 0.2f, counter->cb());
  // With nothing to act on, the callback must still come, or a caller that waits for it would
  // never go on.
  CoreParticleOps::DelayDisableParticleEmission_WithDestroy(nullptr, 0, -1, counter->cb());
  w.run(40);
  EXPECT_EQ(counter->calls, 2);
}

TEST_F(ParticleOps, ToggleEmissionActsOnTheSystemsCollectedAtTheCallAndSkipsDestroyedOnes) {
  engine::GameObject* fx = effect();
  auto systems = fx->getComponentsInChildren<engine::ParticleSystem>();
  for (auto* ps : systems) ps->emission.enabled = false;
  engine::GameObject* late = w.world.createObject("late", fx);  // after the call: not collected
  auto* lateSystem = late->addComponent<engine::ParticleSystem>();
  lateSystem->emission.enabled = false;
  CoreParticleOps::ToggleEmission(fx, true, 0);  // no delay: at once
  EXPECT_TRUE(systems[0]->emission.enabled);
  // Looping is cleared even when emission is being switched on, so the systems play out once
  // instead of repeating.
  EXPECT_FALSE(systems[0]->main.looping);

  engine::GameObject* fx2 = effect();
  auto systems2 = fx2->getComponentsInChildren<engine::ParticleSystem>();
  // The systems are gathered now but switched only after 0.25 s, or 15 frames. The child added and
  // the child destroyed in between test both sides of that gap.
  CoreParticleOps::ToggleEmission(fx2, false, 0.25f);
  engine::GameObject* late2 = w.world.createObject("late2", fx2);
  auto* late2System = late2->addComponent<engine::ParticleSystem>();
  w.world.destroy(&systems2[1]->gameObject());
  w.run(20);
  // Getting this far also shows that the destroyed second system was passed over when the delay
  // ran out.
  EXPECT_FALSE(systems2[0]->emission.enabled);
  // A system added after the call keeps its defaults, emitting and looping.
  EXPECT_TRUE(late2System->emission.enabled);
  EXPECT_TRUE(late2System->main.looping);
}

TEST_F(ParticleOps, FadeChangesOnlyEachRenderersOwnMaterialAndRunsTheCallbackAfterTheDuration) {
  engine::GameObject* fx = effect("Particles/Additive");  // has "_TintColor", not "_Color"
  auto* renderer = fx->getComponent<engine::Renderer>();
  std::shared_ptr<engine::Material> shared = renderer->sharedMaterial();
  const glm::vec4 before = shared->getColor("_TintColor");
  // The numbers are the target alpha, the wait and the duration: down to 0, at once, over 1 s.
  CoreParticleOps::FadeParticleSystem_WithCallback(fx, 0, 0, 1, false, counter->cb());
  w.run(30);
  float mid = renderer->sharedMaterial()->getColor("_TintColor").a;
  // Thirty frames are half of the duration, so half of the alpha is left. The tolerance leaves
  // room for about a frame of difference in when the fade starts.
  EXPECT_NEAR(mid, before.a * 0.5f, 0.03f);
  EXPECT_EQ(shared->getColor("_TintColor"), before);  // the asset is untouched
  w.run(35);
  EXPECT_FLOAT_EQ(renderer->sharedMaterial()->getColor("_TintColor").a, 0);
  // Only alpha fades; the colour itself must stay as it was.
  EXPECT_FLOAT_EQ(renderer->sharedMaterial()->getColor("_TintColor").r, before.r);
  for (auto* r : fx->getComponentsInChildren<engine::Renderer>()) EXPECT_TRUE(r->hasPrivateMaterial());
  EXPECT_EQ(counter->calls, 1);
}

TEST_F(ParticleOps, FadeUsesColorWhenTheMaterialHasItAndWaitsFirst) {
  engine::GameObject* fx = effect("Hearthward/Transparent");
  auto* renderer = fx->getComponent<engine::Renderer>();
  CoreParticleOps::FadeParticleSystem_WithCallback(fx, 0.25f, 0.5f, 0.5f, true, counter->cb());
  // 25 frames are 0.42 s, still inside the 0.5 s wait. With the next 40 it is 1.08 s, just past
  // the wait and the 0.5 s fade together.
  w.run(25);
  EXPECT_FLOAT_EQ(renderer->sharedMaterial()->getColor("_Color").a, 1);  // still waiting
  w.run(40);
  // The fade ends exactly on the target alpha of 0.25, not on full transparency.
  EXPECT_FLOAT_EQ(renderer->sharedMaterial()->getColor("_Color").a, 0.25f);
  EXPECT_EQ(counter->calls, 1);
}

}  // namespace
}  // namespace hw

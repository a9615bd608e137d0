/*
 * Checks small effect components by running real frames and reading the lights, particle systems
 * and transforms they act on. Where start-up settings matter, the object is created inactive, its
 * fields are filled in, and it is activated last. Time is counted in frames, 60 to the second in
 * the shared world, so checks sit just before and just after the moment a change is due. The flash
 * light test builds its own worlds to vary the frame rate.
 */
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/presentation/ExpensiveParticleVFX_Optimizer.h"
#include "game/presentation/FireLightScript.h"
#include "game/presentation/Light_Fade.h"
#include "game/presentation/Light_Particle_Trigger.h"
#include "game/presentation/Particles_PlayStop.h"
#include "game/presentation/Rotating.h"
#include "game/presentation/lightScript.h"
#include "game/presentation/lightScriptLong.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

struct Effects : ::testing::Test {
  test::GameWorld w;
};

struct Optimizers : Effects {
  // Bound to the base fixture's world, which is constructed before it and destroyed after it.
  engine::physics::PhysicsWorld physics{w.world};
  // The object stays inactive until its layer, collider and particle system are set, so the
  // optimizer first becomes active with its fields complete.
  ExpensiveParticleVFX_Optimizer* at(glm::vec3 p, int maxParticles, float radius = 5) {
    engine::GameObject* go = w.world.createObject("vfx", nullptr, false);
    go->setLayer(engine::Layers::project().nameToLayer("ScriptOptimizable-VFX"));
    go->transform().setPosition(p);
    auto* ps = go->addComponent<engine::ParticleSystem>();
    ps->main.maxParticles = maxParticles;
    auto* sphere = go->addComponent<engine::physics::SphereCollider>();
    sphere->radius = radius;
    sphere->isTrigger = true;
    auto* o = go->addComponent<ExpensiveParticleVFX_Optimizer>();
    o->my_ps = {ps};
    o->mySphereCol = sphere;
    go->setActive(true);
    return o;
  }
  int maxOf(ExpensiveParticleVFX_Optimizer* o) { return o->my_ps[0]->main.maxParticles; }
};

TEST_F(Optimizers, ThreeNeighboursShareTheBudgetAndTheRestGetMoreWhenOneLeaves) {
  auto* a = at({0, 0, 0}, 100);
  auto* b = at({1, 0, 0}, 100);
  w.run(2);
  auto* c = at({0, 0, 1}, 100);  // a later arrival announces itself
  w.run(2);
  // 100 / 3 gives 33 in whole numbers, and the two that started earlier are cut down as well when
  // the third arrives.
  EXPECT_EQ(maxOf(a), 33);
  EXPECT_EQ(maxOf(b), 33);
  EXPECT_EQ(maxOf(c), 33);
  w.world.destroy(&c->gameObject());
  w.run();
  // The new share is 100 / 2 = 50, worked out from the original maximum; dividing the reduced 33
  // again would give 16.
  EXPECT_EQ(maxOf(a), 50);
  EXPECT_EQ(maxOf(b), 50);
}

TEST_F(Optimizers, AloneKeepsItsMaximumAndNoShareFallsBelowTwo) {
  // Placed 100 units off, well beyond the radius of 5, so it has no neighbour to share with.
  auto* alone = at({100, 0, 0}, 80);
  auto* small = at({0, 0, 0}, 3);
  at({1, 0, 0}, 100);
  at({0, 1, 0}, 100);
  w.run(2);
  EXPECT_EQ(maxOf(alone), 80);
  EXPECT_EQ(maxOf(small), 2);  // 3 / 3 = 1, raised to 2
  // The original maximum is kept apart from the live one, as later shares have to start from it.
  EXPECT_EQ(alone->originalMaxCounts(), std::vector<int>{80});
}

TEST_F(Effects, ParticlesPlayStopPlaysOrStopsAfterTheDelayAndDoesNothingWithBothFlags) {
  struct Case {
    bool play, stop;
    bool startPlaying;
    bool playingAfter;
  };
  // With both flags set, or neither, the last two columns agree: the system stays as it started.
  // Both starting states are tried with both flags, since one alone could not tell doing nothing
  // from playing or stopping.
  const Case cases[] = {{true, false, false, true},
                        {false, true, true, false},
                        {true, true, false, false},
                        {true, true, true, true},
                        {false, false, false, false}};
  for (const Case& c : cases) {
    engine::GameObject* go = w.world.createObject("ps", nullptr, false);
    auto* ps = go->addComponent<engine::ParticleSystem>();
    ps->main.playOnAwake = c.startPlaying;
    auto* ctl = go->addComponent<Particles_PlayStop>();
    ctl->_delay = 0.5f;
    ctl->_play = c.play;
    ctl->_stop = c.stop;
    go->setActive(true);
    // 20 frames are 0.33 s, short of the 0.5 s delay; the next 20 reach 0.67 s, past it.
    w.run(20);
    EXPECT_EQ(ps->isEmitting(), c.startPlaying);
    w.run(20);
    EXPECT_EQ(ps->isEmitting(), c.playingAfter) << c.play << c.stop << c.startPlaying;
  }
}

struct LightFadeFixture : Effects {
  engine::Light* light = nullptr;
  Light_Fade* fade = nullptr;
  // The curve rises from 0 to 1 and scales the light's own intensity of 2, so half way through the
  // fade the light stands at about 1.
  void make(bool loop) {
    engine::GameObject* go = w.world.createObject("light", nullptr, false);
    light = go->addComponent<engine::Light>();
    light->intensity = 2;
    fade = go->addComponent<Light_Fade>();
    fade->_delay = 0.5f;
    fade->_duration = 1;
    fade->_loop = loop;
    fade->_intensityCurve = engine::Curve::linear(0, 0, 1, 1);
    go->setActive(true);
  }
};

TEST_F(LightFadeFixture, DelayLeavesTheLightAloneThenTheCurveRunsAndWithoutLoopTheLightGoesOff) {
  make(false);
  // Switched off by hand, so the checks can tell a delay that leaves the light alone from one that
  // turns it on early.
  light->setEnabled(false);
  w.run(28);  // 0.47 s
  EXPECT_FALSE(light->enabled());
  EXPECT_FLOAT_EQ(light->intensity, 2);
  w.run(32);  // 1 s: half way through the fade (its step runs from the second frame)
  EXPECT_TRUE(light->enabled());
  EXPECT_NEAR(light->intensity, 2 * 0.5f, 0.05f);
  // 100 frames are 1.67 s, past the delay and fade together (0.5 + 1 = 1.5 s).
  w.run(40);  // past the end
  EXPECT_FALSE(light->enabled());
  EXPECT_FALSE(fade->enabled());
  w.run(60);
  EXPECT_FALSE(light->enabled());
  fade->setEnabled(true);  // restarts, with its delay
  // One second after the restart is past the 0.5 s delay and still inside the fade, so the light
  // must be on.
  w.run(60);
  EXPECT_TRUE(light->enabled());
}

TEST_F(LightFadeFixture, LoopingFadeStartsOverAndKeepsTheLightOn) {
  make(true);
  // Four seconds cover the delay and several passes of 1 s; without the loop the light would have
  // gone off at 1.5 s. The bound of 2 below shows that restarting does not build the intensity up.
  w.run(60 * 4);
  EXPECT_TRUE(light->enabled());
  EXPECT_TRUE(fade->enabled());
  EXPECT_LE(light->intensity, 2.0f);
}

TEST_F(Effects, LightParticleTriggerRefiresFadesAndParticles) {
  engine::GameObject* go = w.world.createObject("trigger", nullptr, false);
  go->addComponent<engine::Light>();
  auto* fade = go->addComponent<Light_Fade>();
  auto* ps = go->addComponent<engine::ParticleSystem>();
  ps->main.playOnAwake = false;
  auto* trig = go->addComponent<Light_Particle_Trigger>();
  // Equal bounds leave one possible delay: 30 frames (0.5 s) fall before it and 70 frames (1.17 s)
  // after it.
  trig->_minDelay = trig->_maxDelay = 1;
  go->setActive(true);
  // Disabled after activation, so the fade found enabled at the end was switched on by the
  // trigger.
  fade->setEnabled(false);
  w.run(30);
  EXPECT_FALSE(ps->isPlaying());
  w.run(40);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(fade->enabled());
}

TEST_F(Effects, FlashLightsRemoveTheirObjectWhenTheLightDiesOut) {
  struct Case {
    const char* name;
    int frameRate;
    engine::Component* (*add)(engine::GameObject*);
    int lastFrame;
  };
  // The same script takes 24 frames at 60 per second and 12 at 30, which is 0.4 s both times: its
  // life follows game time, not the number of frames.
  const Case cases[] = {
      {"lightScript at 60", 60,
       [](engine::GameObject* g) -> engine::Component* { return g->addComponent<lightScript>(); }, 24},
      {"lightScript at 30", 30,
       [](engine::GameObject* g) -> engine::Component* { return g->addComponent<lightScript>(); }, 12},
      {"lightScriptLong at 60", 60,
       [](engine::GameObject* g) -> engine::Component* { return g->addComponent<lightScriptLong>(); }, 67},
      {"FireLightScript at 60", 60,
       [](engine::GameObject* g) -> engine::Component* { return g->addComponent<FireLightScript>(); }, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::GameWorld world;
    engine::FixedStepDriver driver(world.world, 1.0 / c.frameRate);
    engine::GameObject* go = world.world.createObject("flash");
    go->addComponent<engine::Light>();
    c.add(go);
    engine::Handle<engine::GameObject> h(go);
    driver.runFrame();  // the step is registered in this frame and first runs in the next
    int steps = 0;
    // The handle turns false when the object is destroyed. The limit of 200 makes a flash that
    // never ends fail the count below instead of looping for ever.
    while (h && steps < 200) {
      driver.runFrame();
      ++steps;
    }
    EXPECT_EQ(steps, c.lastFrame);
  }
}

TEST_F(Effects, RotatingTurnsBySpeedTimesFrameTimeAboutItsOwnOrTheWorldsAxes) {
  engine::GameObject* go = w.world.createObject("spin");
  // This tilt sends forward to (0,-1,0) and up to (0,0,1). A turn about the world's y axis then
  // leaves forward in place, while a turn about the object's own y axis would swing it away, so
  // the two modes give different results.
  go->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
  auto* r = go->addComponent<Rotating>();
  r->rotationSpeed = {0, 90, 0};
  r->relativeTo = RotationSpace::World;
  w.run(61);                                // 60 steps: one second
  glm::vec3 f = go->transform().forward();  // (0,-1,0) stays on the world's y axis
  EXPECT_NEAR(f.y, -1, 1e-3f);
  glm::vec3 up = go->transform().up();  // was (0,0,1), turned 90 degrees about world y: (1,0,0)
  EXPECT_NEAR(up.x, 1, 1e-3f);
  // Turns at once by minus one second's worth of speed, -90 degrees, with no frame run; up goes
  // back from (1,0,0) to (0,0,1).
  r->ForcedRotation(-1);
  EXPECT_NEAR(go->transform().up().z, 1, 1e-3f);
}

}  // namespace
}  // namespace hw

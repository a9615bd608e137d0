// Particle simulation, headless, in fixed 1/60 s frames.
#include <gtest/gtest.h>

#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace engine {
namespace {

struct Particles : ::testing::Test {
  World world;
  FixedStepDriver driver{world};
  ParticleSystem* make(GameObject* parent = nullptr, bool playOnAwake = false) {
    GameObject* go = world.createObject("ps", parent, false);
    auto* ps = go->addComponent<ParticleSystem>();
    ps->randomSeed = 7;
    ps->main.playOnAwake = playOnAwake;
    ps->main.startLifetime = 10;
    ps->emission.rateOverTime = 60;
    go->setActive(true);
    return ps;
  }
};

TEST_F(Particles, RateBurstsAndMaximumDecideTheCount) {
  struct Case {
    const char* name;
    float rate;
    std::vector<ParticleSystem::Burst> bursts;
    int maxParticles;
    int frames;
    int expected;
  };
  const Case cases[] = {
      {"rate 60 for one second", 60, {}, 1000, 60, 60},
      {"rate 30 for half a second", 30, {}, 1000, 30, 15},
      {"a burst at 0 and one at 0.5", 0, {{0, 5, 1, 0}, {0.5f, 7, 1, 0}}, 1000, 60, 12},
      {"a burst of three cycles", 0, {{0.1f, 4, 3, 0.2f}}, 1000, 60, 12},
      {"capped by the maximum", 60, {{0, 50, 1, 0}}, 20, 60, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem* ps = make();
    ps->emission.rateOverTime = c.rate;
    ps->emission.bursts = c.bursts;
    ps->main.maxParticles = c.maxParticles;
    ps->play();
    driver.runFrames(c.frames);
    EXPECT_NEAR(ps->particleCount(), c.expected, 1);
    world.destroy(&ps->gameObject());
  }
}

TEST_F(Particles, NonLoopingSystemStopsEmittingAfterItsDurationAndDiesWithItsParticles) {
  ParticleSystem* ps = make();
  ps->main.looping = false;
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 0.25f;
  ps->play();
  driver.runFrames(20);
  EXPECT_TRUE(ps->isEmitting());
  driver.runFrames(15);  // past 0.5 s
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isAlive());
  driver.runFrames(20);  // the last particles are older than 0.25 s
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, LoopingSystemStartsItsCycleAgainAndRefiresBursts) {
  ParticleSystem* ps = make();
  ps->main.duration = 0.5f;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0, 3, 1, 0}};
  ps->play();
  driver.runFrames(61);
  EXPECT_EQ(ps->particleCount(), 9);  // at 0, 0.5 and 1.0 s
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(Particles, StopKeepsLiveParticlesAndClearRemovesThem) {
  ParticleSystem* ps = make();
  ps->play();
  driver.runFrames(30);
  int n = ps->particleCount();
  ps->stop();
  driver.runFrames(30);
  EXPECT_EQ(ps->particleCount(), n);
  EXPECT_FALSE(ps->isEmitting());
  ps->clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());
  ps->play();
  ps->stop(true, StopBehavior::StopEmittingAndClear);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, DisabledEmissionEmitsNothingWhilePlaying) {
  ParticleSystem* ps = make();
  ps->emission.enabled = false;
  ps->emission.bursts = {{0, 5, 1, 0}};
  ps->play();
  driver.runFrames(30);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, PlayStopAndClearReachChildSystemsOnlyWithChildren) {
  ParticleSystem* parent = make();
  ParticleSystem* child = make(&parent->gameObject());
  parent->play(false);
  EXPECT_TRUE(parent->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  parent->play();
  EXPECT_TRUE(child->isPlaying());
  driver.runFrames(10);
  parent->stop();
  EXPECT_FALSE(child->isEmitting());
  EXPECT_TRUE(parent->isAlive());
  parent->clear();
  EXPECT_EQ(child->particleCount(), 0);
}

TEST_F(Particles, SimulateFastForwardsFromZeroAndLeavesAStoppedSystemPaused) {
  ParticleSystem* ps = make();
  ps->simulate(0.5f);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  EXPECT_NEAR(ps->time(), 0.5f, 1e-4f);
  EXPECT_TRUE(ps->isPaused());
  driver.runFrames(10);
  EXPECT_NEAR(ps->particleCount(), 30, 1);  // paused: no change
  ps->play();
  driver.runFrames(30);
  EXPECT_NEAR(ps->particleCount(), 60, 1);
  ps->simulate(0);  // restart at time 0: empty, still playing
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying());
}

TEST_F(Particles, GravitySpeedAndColourOverLifetimeShapeEachParticle) {
  ParticleSystem* ps = make();
  ps->shape.enabled = false;  // straight along +z
  ps->main.startSpeed = 2;
  ps->main.gravityModifier = 1;
  ps->main.startColor = {1, 0.5f, 0.5f, 1};
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = Gradient::twoColors({1, 1, 1, 1}, {1, 1, 1, 0});
  ps->emission.rateOverTime = 0;
  ps->emit(1);
  ps->play();
  ps->emission.enabled = false;
  driver.runFrames(60);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(p.position.z, 2, 1e-3f);
  EXPECT_NEAR(p.position.y, -9.81f * 0.5f, 0.1f);  // (1/2) g t^2, stepped
  EXPECT_NEAR(p.color.a, 0.9f, 1e-3f);             // 1 s of 10
  EXPECT_FLOAT_EQ(p.color.g, 0.5f);
  // A gradient given while particles live is what the next step colours them by.
  ps->colorOverLifetime.color = Gradient::twoColors({1, 1, 1, 1}, {0, 1, 1, 1});
  driver.runFrames(1);
  EXPECT_NEAR(ps->particles()[0].color.r, 1 - ps->particles()[0].age / ps->particles()[0].lifetime, 1e-5f);
  EXPECT_FLOAT_EQ(ps->particles()[0].color.a, 1.0f);
}

TEST_F(Particles, PlayOnAwakeStartsWhenActivatedAndDeactivationClears) {
  ParticleSystem* ps = make(nullptr, true);
  EXPECT_TRUE(ps->isPlaying());
  driver.runFrames(10);
  EXPECT_GT(ps->particleCount(), 0);
  ps->gameObject().setActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->gameObject().setActive(true);
  EXPECT_TRUE(ps->isPlaying());
}

// Destroyed systems leave their storage to the systems made later in their world: a new system
// must start empty and play exactly as one made with nothing to reuse (same seed, same particles).
TEST_F(Particles, ASystemMadeAfterOthersWereDestroyedStartsEmptyAndPlaysAsAFreshOne) {
  ParticleBufferSpares spares(world, 0);  // none made up front: every spare below is a destroyed system's
  ASSERT_EQ(world.service<ParticleBufferSpares>(), &spares);
  auto configure = [](ParticleSystem* ps) {
    ps->emission.bursts = {{0.25f, 5, 2, 0.5f}};
    ps->main.maxParticles = 500;
  };
  auto run = [this](ParticleSystem* ps) {
    ps->play();
    driver.runFrames(90);
    std::vector<glm::vec3> at;
    for (const Particle& p : ps->particles()) at.push_back(p.position);
    return at;
  };
  ParticleSystem* first = make();
  configure(first);
  const std::vector<glm::vec3> reference = run(first);
  EXPECT_NEAR(static_cast<double>(reference.size()), 100, 2);  // ~90 from the rate over 1.5 s, 2 bursts of 5
  for (int i = 0; i < 3; ++i) {
    ParticleSystem* other = make();
    configure(other);
    EXPECT_EQ(run(other), reference) << "system " << i;  // the third reuses the first one's storage
    world.destroy(&other->gameObject());
  }
  world.destroy(&first->gameObject());
  driver.runFrames(1);
  EXPECT_EQ(spares.spareCount(), 3u);  // four destroyed, one spare already taken again
  ParticleSystem* later = make();
  EXPECT_EQ(spares.spareCount(), 2u);
  EXPECT_EQ(later->particleCount(), 0);
  EXPECT_TRUE(later->isStopped());
  configure(later);
  EXPECT_EQ(run(later), reference);
}

// Spares made with the service serve the first systems: they play exactly as systems with nothing
// to reuse, and once the made ones are taken the next systems grow their own lists as before.
TEST_F(Particles, TheFirstSystemsTakeTheSparesMadeUpFrontAndPlayAsFreshOnes) {
  auto configure = [](ParticleSystem* ps) {
    ps->emission.bursts = {{0.1f, 40, 3, 0.2f}};
    ps->main.maxParticles = 300;
  };
  auto run = [this](ParticleSystem* ps) {
    ps->play();
    driver.runFrames(60);
    std::vector<glm::vec3> at;
    for (const Particle& p : ps->particles()) at.push_back(p.position);
    return at;
  };
  ParticleSystem* plain = make();
  configure(plain);
  const std::vector<glm::vec3> reference = run(plain);
  EXPECT_GT(reference.size(), ParticleBufferSpares::kPrefilledParticles);  // past the room made up front
  {
    ParticleBufferSpares spares(world, 2);
    EXPECT_EQ(spares.spareCount(), 2u);
    for (int i = 0; i < 3; ++i) {
      ParticleSystem* ps = make();
      EXPECT_EQ(spares.spareCount(), static_cast<size_t>(i < 2 ? 1 - i : 0)) << i;
      EXPECT_EQ(ps->particleCount(), 0);
      configure(ps);
      EXPECT_EQ(run(ps), reference) << "system " << i;
    }
  }
  EXPECT_EQ(ParticleBufferSpares(world).spareCount(), ParticleBufferSpares::kPrefilled);
}

// A system that found no spare makes a buffer of a spare's room even when it needs less: the
// buffer it lends once destroyed must serve a later, larger system without growing in its frames.
TEST_F(Particles, ABufferMadeWithoutASpareServesALargerLaterSystemWithoutGrowing) {
  ParticleBufferSpares spares(world, 0);
  ParticleSystem* small = make();
  small->emission.rateOverTime = 0;
  small->emission.bursts = {{0.0f, 10, 1, 0.1f}};
  small->main.maxParticles = 20;
  small->play();
  driver.runFrames(5);
  ASSERT_EQ(small->particleCount(), 10);
  EXPECT_GE(small->particles().capacity(), ParticleBufferSpares::kPrefilledParticles);
  world.destroy(&small->gameObject());
  driver.runFrames(1);
  ASSERT_EQ(spares.spareCount(), 1u);

  ParticleSystem* larger = make();
  EXPECT_EQ(spares.spareCount(), 0u) << "the larger one took the small one's buffer";
  larger->emission.rateOverTime = 0;
  larger->emission.bursts = {{0.0f, 60, 1, 0.1f}, {0.05f, 60, 1, 0.1f}};
  larger->main.maxParticles = 300;
  const Particle* before = larger->particles().data();
  larger->play();
  driver.runFrames(10);
  ASSERT_EQ(larger->particleCount(), 120);
  EXPECT_EQ(larger->particles().data(), before) << "the lent buffer grew";
}

// Spares of two rooms: a system whose peak needs more than a prefilled spare's room takes the one
// a large system grew before (and plays in it without growing), not the first at hand; a small
// system takes the small one.
TEST_F(Particles, ASystemTakesASpareWithRoomForItsPeak) {
  ParticleBufferSpares spares(world, 1);
  auto smallOne = [this] {
    GameObject* go = world.createObject("small", nullptr, false);
    auto* ps = go->addComponent<ParticleSystem>();
    ps->randomSeed = 7;
    ps->main.playOnAwake = false;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0.0f, 10, 1, 0.1f}};
    ps->main.maxParticles = 20;
    go->setActive(true);
    return ps;
  };
  ParticleSystem* small = smallOne();
  ASSERT_EQ(spares.spareCount(), 0u);
  ParticleSystem* large = make();  // 60 a second for 10 s: about 600 at its peak
  large->play();
  driver.runFrames(90);
  ASSERT_GT(large->particles().capacity(), 600u);
  world.destroy(&large->gameObject());
  driver.runFrames(1);
  world.destroy(&small->gameObject());  // given back last
  driver.runFrames(1);
  ASSERT_EQ(spares.spareCount(), 2u);

  ParticleSystem* again = make();
  EXPECT_GT(again->particles().capacity(), 600u) << "the grown spare, not the small one last given back";
  const Particle* before = again->particles().data();
  again->play();
  driver.runFrames(90);
  EXPECT_EQ(again->particles().data(), before) << "played in the lent buffer without growing";
  ParticleSystem* smallAgain = smallOne();
  EXPECT_EQ(smallAgain->particles().capacity(), ParticleBufferSpares::kPrefilledParticles);
  EXPECT_EQ(spares.spareCount(), 0u);
}

TEST_F(Particles, QuadsFaceTheCameraAtTheParticlesWorldPosition) {
  ParticleSystem* ps = make();
  ps->transform().setPosition({1, 2, 3});
  ps->shape.enabled = false;
  ps->main.startSpeed = 0;
  ps->main.startSize = 2;
  ps->emit(2);
  Mesh m;
  appendParticleQuads(*ps, ParticleRenderMode::Billboard, {1, 0, 0}, {0, 1, 0}, m);
  ASSERT_EQ(m.vertices.size(), 8u);
  EXPECT_EQ(m.indices.size(), 12u);
  EXPECT_EQ(m.vertices[0].position, glm::vec3(0, 1, 3));
  EXPECT_EQ(m.vertices[2].position, glm::vec3(2, 3, 3));
  const Vertex &a = m.vertices[0], &b = m.vertices[1], &c = m.vertices[2];
  EXPECT_LT(glm::cross(b.position - a.position, c.position - a.position).z, 0);  // toward a camera looking along +z
}

TEST(ParticleTextureSheet, TilesRunAlongTheChosenRowOverEachParticlesLife) {
  ParticleSystem::TextureSheetAnimation sheet;
  sheet.enabled = true;
  sheet.numTilesX = 2;
  sheet.numTilesY = 2;
  struct Row {
    int row;
    float age01;
    glm::vec4 rect;  // u0, v0, u1, v1 (v up: row 0 is the top half)
  };
  const Row rows[] = {{0, 0.0f, {0, 0.5f, 0.5f, 1}},   {0, 0.49f, {0, 0.5f, 0.5f, 1}},
                      {0, 0.51f, {0.5f, 0.5f, 1, 1}},  {0, 1.0f, {0.5f, 0.5f, 1, 1}},
                      {1, 0.25f, {0, 0, 0.5f, 0.5f}},  {1, 0.75f, {0.5f, 0, 1, 0.5f}},
                      {5, 0.25f, {0, 0, 0.5f, 0.5f}},  {-3, 0.25f, {0, 0.5f, 0.5f, 1}}};  // rows clamped
  for (const Row& r : rows) {
    sheet.rowIndex = r.row;
    const glm::vec4 got = sheet.tileRect(r.age01);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], r.rect[i], 1e-6f) << "row " << r.row << " at " << r.age01;
  }
}

TEST_F(Particles, QuadsTakeTheirRowsTileAndAChangedRowAtTheNextBuild) {
  ParticleSystem* ps = make();
  ps->shape.enabled = false;
  ps->main.startSpeed = 0;
  ps->textureSheetAnimation.enabled = true;
  ps->textureSheetAnimation.numTilesX = 2;
  ps->textureSheetAnimation.numTilesY = 2;
  ps->emit(1);
  Mesh top, bottom, plain;
  appendParticleQuads(*ps, ParticleRenderMode::Billboard, {1, 0, 0}, {0, 1, 0}, top);
  ps->textureSheetAnimation.rowIndex = 1;
  appendParticleQuads(*ps, ParticleRenderMode::Billboard, {1, 0, 0}, {0, 1, 0}, bottom);
  ps->textureSheetAnimation.enabled = false;
  appendParticleQuads(*ps, ParticleRenderMode::Billboard, {1, 0, 0}, {0, 1, 0}, plain);
  ASSERT_EQ(top.vertices.size(), 4u);
  EXPECT_EQ(top.vertices[0].uv, glm::vec2(0, 0.5f));   // bottom-left corner of the top-left tile
  EXPECT_EQ(top.vertices[2].uv, glm::vec2(0.5f, 1));   // its top-right corner
  EXPECT_EQ(bottom.vertices[0].uv, glm::vec2(0, 0));
  EXPECT_EQ(bottom.vertices[2].uv, glm::vec2(0.5f, 0.5f));
  EXPECT_EQ(plain.vertices[2].uv, glm::vec2(1, 1));  // without the sheet: the whole texture
}

}  // namespace
}  // namespace engine

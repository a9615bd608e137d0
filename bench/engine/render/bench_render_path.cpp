// The scene side of drawing on the null device, counting heap allocations per frame (the goal is
// none in a steady frame): 200 meshes under one directional and 12 point lights, a particle
// system, a line, a trail, 2-D quads and debug lines, seen by two cameras, each frame a full
// world step. Also that frame with 0, 1,000 and 10,000 idle objects beside the drawn ones (the
// renderer lists hold only what is enabled, so the idle objects add nothing to the render path).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/allocation_counter.h"
#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"

namespace {

using namespace engine;

struct Field {
  World world;
  NullRenderDevice device;
  SceneRenderer renderer{world, device};
  FixedStepDriver driver{world};
  Camera* camera = nullptr;
  GameObject* runner = nullptr;

  explicit Field(int idle) {
    GameObject* cam = world.createObject("camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 5, -20});
    camera = cam->addComponent<Camera>();
    Camera* second = world.createObject("second")->addComponent<Camera>();
    second->depth = 1;
    second->clearDepthOnly = true;

    auto lit = std::make_shared<Material>("Hearthward/Lit");
    auto fade = std::make_shared<Material>("Hearthward/Transparent");
    auto box = std::make_shared<Mesh>(primitives::box());
    for (int i = 0; i < 200; ++i) {
      GameObject* go = world.createObject("box");
      go->transform().setPosition({static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20) * 2});
      auto* r = go->addComponent<MeshRenderer>();
      r->mesh = box;
      r->setSharedMaterial(i % 10 == 0 ? fade : lit);
    }
    Light* sun = world.createObject("sun")->addComponent<Light>();
    sun->type = LightType::Directional;
    for (int i = 0; i < 12; ++i) {
      GameObject* go = world.createObject("lamp");
      go->transform().setPosition({static_cast<float>(i) * 3 - 18, 2, 5});
      go->addComponent<Light>();
    }
    GameObject* fx = world.createObject("fire");
    auto* ps = fx->addComponent<ParticleSystem>();
    ps->main.maxParticles = 200;
    ps->emission.rateOverTime = 100;
    fx->addComponent<ParticleSystemRenderer>()->setSharedMaterial(std::make_shared<Material>("Particles/Additive"));
    auto* line = world.createObject("line")->addComponent<LineRenderer>();
    line->positions = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    line->loop = true;
    line->setSharedMaterial(std::make_shared<Material>("Particles/Alpha Blended"));
    runner = world.createObject("runner");
    auto* trail = runner->addComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->setSharedMaterial(std::make_shared<Material>("Particles/Alpha Blended"));
    for (int i = 0; i < idle; ++i) world.createObject("idle");
    renderer.debug().enabled = true;
  }

  // One frame with moving things, 2-D quads and debug lines, like a game frame.
  void frame(int n) {
    runner->transform().setPosition({std::sin(n * 0.1f) * 5, 1, std::cos(n * 0.1f) * 5});
    for (int q = 0; q < 20; ++q) renderer.overlay().quad({q * 10.0f, 0, 8, 8}, glm::vec4(1));
    renderer.debug().line({0, 0, 0}, {0, 3, 0}, glm::vec4(1, 0, 0, 1));
    driver.runFrame();
  }
};

void BM_SteadyFrameAllocations(benchmark::State& state) {
  Field f(0);
  int n = 0;
  for (int i = 0; i < 120; ++i) f.frame(n++);  // particles and trail at their steady size, lists grown
  const long before = hw::bench::allocationCount();
  long frames = 0;
  for (auto _ : state) {
    f.frame(n++);
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(hw::bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1);
  state.counters["drawCalls"] = f.device.stats().drawCalls;
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

void BM_FrameWithIdleObjects(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  for (int i = 0; i < 10; ++i) f.frame(i);
  int n = 10;
  for (auto _ : state) f.frame(n++);
  state.counters["drawCalls"] = f.device.stats().drawCalls;
}
BENCHMARK(BM_FrameWithIdleObjects)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

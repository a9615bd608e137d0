// Heap allocations in a steady frame of a small but complete world: the game's services (physics,
// navigation, audio on the null device, preferences), Core, a camera tagged MainCamera, meshes
// and lights drawn by the scene renderer on the null device, a UI canvas with images and text,
// looping sound sources, moving kinematic characters with trigger zones, a dynamic body at rest,
// billboards and cooldown sequences. The goal is 0 per frame. The same world without the scene
// renderer shows what the rest of the frame allocates; "render_backend_allocations_per_frame"
// counts what the renderer's per-camera calls allocate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "apps/common/install_services.h"
#include "bench/allocation_counter.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/foundation/Core.h"
#include "game/presentation/BillBoard.h"

namespace {

using namespace engine;

// Its sequence never returns, so each one started keeps a single coroutine frame for life, and
// what repeats in the timed frames is only the resume and the next wait.
struct Cooldowns : Component {
  Sequence cooldown(float seconds) {
    for (;;) co_await WaitSeconds{seconds};
  }
};

// Moves its object on a circle of radius 1 around home, level with it, to give the physics
// colliders that change place every frame.
struct Walker : Component {
  uint32_t engineCalls() const override { return kUpdateCall; }
  void onUpdate() override {
    const float t = static_cast<float>(world().clock().time);
    // The position is computed afresh from the clock instead of being added up, so it can't drift
    // from home. With t + phase = 0 the object stands at home + (0, 0, 1).
    transform().setPosition(home + glm::vec3(std::sin(t + phase), 0, std::cos(t + phase)));
  }
  glm::vec3 home{0};
  // Radians added to the clock time, so that walkers are at different points of their circles.
  float phase = 0;
};

// Builds a quiet sine in memory, so no sound file is needed. Each sample advances the angle by
// 0.05 radians, which makes a period of about 126 samples.
std::shared_ptr<const audio::AudioClip> tone() {
  std::vector<float> samples(44100);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * std::sin(0.05f * float(i));
  return std::make_shared<audio::AudioClip>("tone", 1, 44100, std::move(samples));
}

// The member order matters: members are destroyed in reverse, so the driver and the renderer go
// before the device and world they were built on, and the services go last. The lambdas installed
// in the world capture this, so the object has to stay where it was built.
struct SmallWorld {
  hw::GameServices services;
  World world;
  NullRenderDevice device;
  std::unique_ptr<SceneRenderer> renderer;
  FixedStepDriver driver{world};
  // Running sum filled by the wrapped backend below. It includes the warm-up frames until it is
  // reset.
  long backendAllocations = 0;

  explicit SmallWorld(bool withRenderer) {
    services.attach(world);
    if (withRenderer) {
      // Built before the backend is read below, so that the wrapper encloses whatever backend is
      // in place once the renderer exists.
      renderer = std::make_unique<SceneRenderer>(world, device);
      // Count what the renderer's per-camera calls allocate.
      auto inner = world.renderBackend;
      // The old backend is captured by value because this assignment replaces it; through a
      // reference the wrapper would call itself without end.
      world.renderBackend = [this, inner](Camera& c) {
        const long before = hw::bench::allocationCount();
        inner(c);
        backendAllocations += hw::bench::allocationCount() - before;
      };
      // Added only in this branch, since it dereferences renderer, which stays null otherwise. UI
      // drawing doesn't pass through the wrapper, so its allocations count as outside the backend.
      world.addHook(FramePhase::Late, HookOrder::UiDraw,
                    [this](World& w) { ui::UiSystem::ensure(w).draw(renderer->overlay()); });
    }
    GameObject* core = world.createObject("Core");
    core->addComponent<hw::Core>();
    core->addComponent<hw::CoreLate>();

    GameObject* cam = world.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    cam->transform().setPosition({0, 8, -16});
    cam->transform().lookAt({0, 0, 0}, {0, 1, 0});
    world.createObject("Sun")->addComponent<Light>()->type = LightType::Directional;
    world.createObject("Fire")->addComponent<Light>()->range = 6;

    auto material = std::make_shared<Material>();
    for (int i = 0; i < 12; ++i) {
      GameObject* g = world.createObject("prop");
      // Four columns and three rows, 3 apart: prop 5 stands at x = 1 * 3 - 4.5 = -1.5, z = 3.
      g->transform().setPosition({float(i % 4) * 3 - 4.5f, 0, float(i / 4) * 3});
      auto* r = g->addComponent<MeshRenderer>();
      r->mesh = RenderAssets::primitive(i % 2 ? PrimitiveType::Box : PrimitiveType::Sphere);
      r->setSharedMaterial(material);
    }
    for (int i = 0; i < 8; ++i) world.createObject("billboard")->addComponent<hw::BillBoard>();

    const int monster = Layers::project().nameToLayer("Monster");
    for (int i = 0; i < 20; ++i) {
      GameObject* g = world.createObject("walker");
      g->setLayer(monster);
      auto* w = g->addComponent<Walker>();
      w->home = {float(i % 5) * 4 - 8, 1, float(i / 5) * 4 - 8};
      w->phase = float(i);
      // Kinematic, because Walker sets the position itself and the simulation must not push it.
      g->addComponent<physics::RigidBody>()->isKinematic = true;
      g->addComponent<physics::CapsuleCollider>();
      // Walkers 0, 4, 8, 12 and 16 get a trigger zone, parented to them so that it travels along.
      if (i % 4 == 0) {
        GameObject* zone = world.createObject("zone", g);
        auto* s = zone->addComponent<physics::SphereCollider>();
        s->radius = 3;
        s->isTrigger = true;
      }
    }
    GameObject* floor = world.createObject("floor");
    floor->addComponent<physics::BoxCollider>()->size = {40, 1, 40};
    floor->transform().setPosition({0, -0.5f, 0});
    GameObject* crate = world.createObject("crate");
    // The floor's top is at y = 0 and the crate is 1 high, so its centre at 0.5 puts it in contact
    // from the start. At x = 12 it is beyond the walkers' circles, which end at x = 9.
    crate->transform().setPosition({12, 0.5f, 12});
    crate->addComponent<physics::RigidBody>();
    crate->addComponent<physics::BoxCollider>()->size = {1, 1, 1};

    auto clip = tone();
    for (int i = 0; i < 4; ++i) {
      auto* s = world.createObject("speaker")->addComponent<audio::AudioSource>();
      s->setClip(clip);
      s->setLoop(true);
      s->play();
    }

    GameObject* canvasGo = world.createObject("Canvas");
    canvasGo->addComponent<ui::RectTransform>();
    canvasGo->addComponent<ui::Canvas>();
    for (int i = 0; i < 6; ++i) {
      GameObject* g = world.createObject("panel", canvasGo);
      auto* rt = g->addComponent<ui::RectTransform>();
      rt->setAnchors({0.1f * float(i), 0.1f}, {0.1f * float(i) + 0.08f, 0.2f});
      g->addComponent<ui::Image>();
      GameObject* label = world.createObject("label", g);
      label->addComponent<ui::RectTransform>()->setAnchors({0, 0}, {1, 1});
      label->addComponent<ui::Text>()->setText("Gold 120");
    }

    auto* cd = world.createObject("cooldowns")->addComponent<Cooldowns>();
    // Waits run from 0.25 to 1.7 seconds in steps of 0.05, which spreads the resumes over many
    // frames.
    for (int i = 0; i < 30; ++i) cd->startSequence(cd->cooldown(0.25f + 0.05f * float(i)));

    // Stays last, so that first-use allocations of everything created above fall before the
    // measurement.
    driver.runFrames(300);  // past the first cooldowns, physics settled, caches warm
  }
};

void runSteadyFrames(benchmark::State& state, bool withRenderer) {
  SmallWorld w(withRenderer);  // its services own Core's class-wide state
  // The warm-up in the constructor already added to this sum. The global count needs no reset, as
  // only its difference is used.
  w.backendAllocations = 0;
  const long before = hw::bench::allocationCount();
  long frames = 0;
  for (auto _ : state) {
    w.driver.runFrame();
    ++frames;
  }
  const double perFrame = double(hw::bench::allocationCount() - before) / double(frames ? frames : 1);
  state.counters["allocations_per_frame"] = perFrame;
  // Without the renderer no wrapper was installed, so the split is left out instead of being
  // reported as zero.
  if (withRenderer) {
    const double backend = double(w.backendAllocations) / double(frames ? frames : 1);
    state.counters["render_backend_allocations_per_frame"] = backend;
    // Both figures cover the same frames, so subtracting is valid: 5 in total with 3 in the
    // backend leaves 2 for everything else.
    state.counters["outside_render_backend_per_frame"] = perFrame - backend;
  }
}

void BM_SteadyFrameAllocations(benchmark::State& state) { runSteadyFrames(state, true); }
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

void BM_SteadyFrameAllocationsWithoutRenderer(benchmark::State& state) { runSteadyFrames(state, false); }
BENCHMARK(BM_SteadyFrameAllocationsWithoutRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace

// What idle objects cost a frame: a small scene (a camera, a light, one mesh, a UI canvas with an
// image under a hovering mouse, drawn by the scene renderer on the null device) with 0, 1,000 and
// 10,000 extra objects that draw nothing and take no per-frame calls. The systems keep their own
// lists, so the 10,000 case should stay within 1.2x of the empty one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace {

struct SmallScene {
  engine::World world;
  engine::NullRenderDevice device;
  engine::SceneRenderer renderer{world, device};
  engine::FixedStepDriver driver{world};

  SmallScene() {
    world.screenWidth = 640;
    world.screenHeight = 360;
    engine::GameObject* cam = world.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<engine::Camera>();
    cam->transform().setPosition({0, 2, -6});

    engine::GameObject* sun = world.createObject("Sun");
    sun->addComponent<engine::Light>()->type = engine::LightType::Directional;

    engine::GameObject* box = world.createObject("Box");
    auto* mr = box->addComponent<engine::MeshRenderer>();
    mr->mesh = std::make_shared<engine::Mesh>(engine::primitives::box());
    mr->setSharedMaterial(std::make_shared<engine::Material>());

    engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(world);
    engine::GameObject* canvasGo = world.createObject("Canvas");
    canvasGo->addComponent<engine::ui::RectTransform>();
    canvasGo->addComponent<engine::ui::Canvas>();
    engine::GameObject* panel = world.createObject("Panel", canvasGo);
    panel->addComponent<engine::ui::RectTransform>()->setSizeDelta({200, 100});
    panel->addComponent<engine::ui::Image>();
    world.addHook(engine::FramePhase::Late, engine::HookOrder::UiDraw,
                  [&ui, this](engine::World&) { ui.draw(renderer.overlay()); });
    world.input().mousePresent = true;
    world.input().mouseMove({320, 180});  // over the panel: every frame hovers it
  }

  /// Idle objects in groups of 100 under a parent each, as a level's props would sit.
  void addIdle(int count) {
    engine::GameObject* group = nullptr;
    for (int i = 0; i < count; ++i) {
      if (i % 100 == 0) group = world.createObject("Props " + std::to_string(i / 100));
      world.createObject("Prop", group)->transform().setLocalPosition({float(i % 100), 0, float(i / 100)});
    }
  }
};

void BM_FrameWithIdleObjects(benchmark::State& state) {
  SmallScene scene;
  scene.addIdle(static_cast<int>(state.range(0)));
  scene.driver.runFrames(10);
  for (auto _ : state) scene.driver.runFrame();
  state.counters["idle_objects"] = static_cast<double>(state.range(0));
  state.counters["passes"] = scene.device.stats().passes;
}
BENCHMARK(BM_FrameWithIdleObjects)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

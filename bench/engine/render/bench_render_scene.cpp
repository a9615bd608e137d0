// The demo field through the OpenGL device at 1280 x 720 and 640 x 360 in one run: time per frame
// (world step, draw, waiting until the frame is drawn, present) and draw calls. Needs a display:
// run under xvfb-run -a, or with SDL_VIDEODRIVER=offscreen; without one the benchmark reports an
// error and skips. Mesa's software renderer shades on LP_NUM_THREADS threads (default: every
// core), so on a loaded machine the figures vary; compare runs made side by side. Also counts the
// heap allocations of a whole frame (world, game frame driver, scene renderer, OpenGL device).
#include <benchmark/benchmark.h>

#include "apps/common/register_game_types.h"
#include "bench/allocation_counter.h"
#include "demo_scene.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/gl/gl_device.h"
#include "engine/platform/window.h"
#include "engine/render/scene_renderer.h"
#include "game/foundation/Core.h"

namespace {

void BM_DemoFieldFrame(benchmark::State& state) {
  hw::registerGameTypes();
  engine::platform::WindowOptions o;
  o.vsync = false;
  o.resizable = false;
  o.width = static_cast<int>(state.range(0));
  o.height = static_cast<int>(state.range(1));
  std::string error;
  auto window = engine::platform::Window::open(o, &error);
  if (!window) {
    state.SkipWithError(("no display: " + error).c_str());
    return;
  }
  {
    engine::gl::GlDevice device;
    hw::CoreClassWide classWide;
    engine::World world;
    window->attach(world);
    engine::SceneRenderer renderer(world, device);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<hw::Core>();
    core->addComponent<hw::CoreLate>();
    engine::content::SceneManager scenes(world);
    hw::demo::loadDemoScene(scenes);
    engine::FixedStepDriver driver(world);
    driver.runFrames(30);  // fill the particle systems
    const long before = hw::bench::allocationCount();
    for (auto _ : state) {
      driver.runFrame();
      // Without the wait a software renderer may drop a frame that the next frame's clear covers.
      device.finish();
      window->swap();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(hw::bench::allocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = device.stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(device.stats().triangles);
    window->detach();
  }
}
BENCHMARK(BM_DemoFieldFrame)->Args({1280, 720})->Args({640, 360})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

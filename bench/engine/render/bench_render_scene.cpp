// The test scene at 1280 x 720 through the OpenGL device: time per frame (world step, draw and
// read-back-free present) and draw calls. Needs a display: run under xvfb-run -a, or with
// SDL_VIDEODRIVER=offscreen; without one the benchmark reports an error and skips.
#include <benchmark/benchmark.h>

#include "apps/common/register_game_types.h"
#include "demo_scene.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/gl/gl_device.h"
#include "engine/platform/window.h"
#include "engine/render/scene_renderer.h"
#include "game/foundation/Core.h"

namespace {

void BM_TestSceneFrame1280x720(benchmark::State& state) {
  hw::registerGameTypes();
  engine::platform::WindowOptions o;
  o.vsync = false;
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
    for (auto _ : state) {
      driver.runFrame();
      window->swap();
    }
    state.counters["drawCalls"] = device.stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(device.stats().triangles);
    window->detach();
  }
}
BENCHMARK(BM_TestSceneFrame1280x720)->Unit(benchmark::kMillisecond);

}  // namespace

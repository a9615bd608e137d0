// "Suspense Fields" played headless as the runner plays it (services, Core, touch tracker, the
// scene with its navigation graph, the knight and the HUD, the bot walking the road):
// - BM_SuspenseFieldsFrame: the cost of one steady frame while the knight walks (frames per second
//   is 1e9 / the time per iteration);
// - "allocations_per_frame": heap allocations per steady frame (goal 0);
// - BM_SuspenseFieldsColdStart: from an empty world to the end of the scene's first frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/headless/scene_bot.h"
#include "bench/allocation_counter.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"

namespace {

struct Played {
  hw::GameServices services;
  engine::World world;
  engine::FixedStepDriver driver{world};
  std::unique_ptr<engine::content::SceneManager> scenes;
  std::unique_ptr<hw::SceneBot> bot;
  bool ok = false;

  Played() {
    services.attach(world);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<hw::Core>();
    core->addComponent<hw::CoreLate>();
    world.createObject("Touch")->addComponent<hw::TouchHelper>();
    scenes = std::make_unique<engine::content::SceneManager>(world);
    ok = scenes->loadScene("Suspense Fields") != nullptr;
    hw::CharacterAbility::Init();
    bot = std::make_unique<hw::SceneBot>(world, "suspense_fields_road");
    driver.runFrame();
  }
  ~Played() {
    bot.reset();
    services.detach();
  }
};

void setUp() {
  static bool once = false;
  if (once) return;
  once = true;
  engine::log::setStderrEnabled(false);
  engine::serialization::setDataFolderOverride("/tmp/hw_bench_suspense_fields");
  hw::registerGameTypes();
}

void BM_SuspenseFieldsFrame(benchmark::State& state) {
  setUp();
  Played p;
  if (!p.ok) {
    state.SkipWithError("the scene did not load");
    return;
  }
  p.driver.runFrames(10 * 60);  // past the begin panel: the knight walks the road
  const long before = hw::bench::allocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    p.driver.runFrame();
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(hw::bench::allocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(BM_SuspenseFieldsFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_SuspenseFieldsColdStart(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    Played p;
    benchmark::DoNotOptimize(p.ok);
  }
}
BENCHMARK(BM_SuspenseFieldsColdStart)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

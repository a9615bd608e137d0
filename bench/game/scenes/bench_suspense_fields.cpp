// "Suspense Fields" played headless as the runner plays it (services, Core, touch tracker, the
// scene with its navigation graph, the knight and the HUD, the bot walking the road):
// - BM_SuspenseFieldsFrame/N: one steady frame while the knight walks the road (frames per second
//   is 1e6 / the microseconds per iteration; goal 20,000 on one core). N = 0: the scene as it is,
//   every monster it has engaged; N = 1,000: that many "Test Monster"s deployed besides, spread over
//   the fields at least 25 m from the start, all engaged (they run at the knight). Counters:
//   "allocations_per_frame" (heap allocations per steady frame, goal 0), "monsters" and
//   "engaged" (registered in the fight zone, engaged and alive at the end), "knight_alive".
//   Frames are timed after 2 s of warm-up (the begin panel closed, the walk under way); 600
//   frames (10 s of game time) are timed, before the crowd has caught the knight. The allocation
//   count is that of a process's first world, as in the game (one world a process): run each case
//   on its own (--benchmark_filter='Frame/0/', 'Frame/1000/'). A later world in the same process
//   starts with the effect templates' reserved name room spent by the earlier one, so its first
//   effects of a kind take new names (Frame/1000 after another case: about 4-15 in 600 frames).
// - BM_SuspenseFieldsColdStart/stored:0|1: from an empty world through the end of the scene's
//   first frame, with the navigation graph built (0, as on a first run) or taken from the graph
//   file an earlier run left in the data folder (1, as the runner does on every later run).
// Wall time and the CPU time of the benchmark thread are both reported; on a shared machine the
// CPU time is the steadier figure. HW_TRACE_ALLOCATIONS=n prints the call stacks of the first n
// allocations of the timed frames (see bench/allocation_counter.h); callgrind counts the timed
// frames alone with --toggle-collect='*steadyFrame*'.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/headless/scene_bot.h"
#include "bench/allocation_counter.h"
#include "engine/content/object_tree.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/PlayerCharacter.h"

namespace {

constexpr const char* kDataFolder = "/tmp/hw_bench_suspense_fields";

struct Played {
  hw::GameServices services;
  engine::World world;
  engine::FixedStepDriver driver{world};
  std::unique_ptr<engine::content::SceneManager> scenes;
  std::unique_ptr<hw::SceneBot> bot;
  bool ok = false;

  explicit Played(bool storedGraphs = true) {
    services.attach(world);
    if (storedGraphs)
      world.service<engine::navigation::NavSystem>()->setGraphCacheFolder(engine::serialization::dataFolder() /
                                                                          "navigation");
    hw::createRunObjects(world);  // as the runner: Core, the touch tracker, the scene loader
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

  /// Deploys `count` test monsters engaged, on a grid over the fields (x -60..60, z -150..150)
  /// leaving out the 25 m around the start. Returns how many were made.
  int deploy(int count) {
    const engine::content::Template* t = engine::content::Template::find("Test Monster");
    if (!t || count <= 0) return 0;
    const glm::vec3 start(0, 0, -150);
    const int columns = static_cast<int>(std::ceil(std::sqrt(count * 120.0 / 300.0)));
    const int rows = (count + columns - 1) / columns + 3;  // rows past the start's circle make up for it
    int made = 0;
    for (int r = 0; r < rows && made < count; ++r)
      for (int c = 0; c < columns && made < count; ++c) {
        const glm::vec3 p(-60.0f + 120.0f * (c + 0.5f) / columns, 0, -150.0f + 300.0f * (r + 0.5f) / rows);
        if (glm::distance(p, start) < 25.0f) continue;
        engine::GameObject* go = t->instantiate(world, p, glm::quat(1, 0, 0, 0), nullptr, true);
        auto* m = go ? go->getComponent<hw::SimpleMonster_for_MatrixAbilBrain>() : nullptr;
        if (!m) return made;
        m->set_Level_1based(1);
        m->Deploy(true, nullptr, nullptr, true);
        ++made;
      }
    return made;
  }
  /// Engages every monster the fight zone knows.
  void engageAll() {
    if (hw::FightZone* zone = hw::FightZone::instance())
      for (const auto& h : zone->registeredMonsters())
        if (hw::MonsterCharacter* m = h.get()) m->isEngaged(true);
  }
};

/// One timed frame, kept out of line so a profiler can count the timed frames alone:
/// valgrind --tool=callgrind --toggle-collect='*steadyFrame*' bench_suspense_fields --benchmark_filter=Frame/0
__attribute__((noinline)) void steadyFrame(engine::FixedStepDriver& driver) { driver.runFrame(); }

void setUp() {
  static bool once = false;
  if (once) return;
  once = true;
  engine::log::setStderrEnabled(false);
  engine::serialization::setDataFolderOverride(kDataFolder);
  hw::registerGameTypes();
}

void BM_SuspenseFieldsFrame(benchmark::State& state) {
  setUp();
  engine::Random::shared().seed(7);
  Played p;
  if (!p.ok) {
    state.SkipWithError("the scene did not load");
    return;
  }
  const int wanted = static_cast<int>(state.range(0));
  if (p.deploy(wanted) < wanted) {
    state.SkipWithError("the test monsters could not be deployed");
    return;
  }
  p.driver.runFrames(2 * 60);  // past the begin panel: the knight walks the road
  p.engageAll();
  p.driver.runFrames(10);
  hw::bench::armAllocationTraceFromEnvironment();
  const long before = hw::bench::allocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    steadyFrame(p.driver);
    ++frames;
  }
  hw::bench::armAllocationTrace(0);
  state.counters["allocations_per_frame"] =
      static_cast<double>(hw::bench::allocationCount() - before) / static_cast<double>(frames > 0 ? frames : 1);
  int monsters = 0, engaged = 0;
  if (hw::FightZone* zone = hw::FightZone::instance())
    for (const auto& h : zone->registeredMonsters())
      if (hw::MonsterCharacter* m = h.get()) {
        ++monsters;
        if (m->isEngaged() && !m->is_will_die()) ++engaged;
      }
  state.counters["monsters"] = monsters;
  state.counters["engaged"] = engaged;
  hw::PlayerCharacter* knight = hw::PlayerCharacter::instance();
  state.counters["knight_alive"] = knight && !knight->is_will_die() ? 1 : 0;
}
BENCHMARK(BM_SuspenseFieldsFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_SuspenseFieldsColdStart(benchmark::State& state) {
  setUp();
  const bool stored = state.range(0) != 0;
  if (stored) {
    Played warm;  // leaves the graph file behind
  } else {
    std::filesystem::remove_all(std::filesystem::path(kDataFolder) / "navigation");
  }
  for (auto _ : state) {
    Played p(stored);
    benchmark::DoNotOptimize(p.ok);
  }
}
BENCHMARK(BM_SuspenseFieldsColdStart)->ArgName("stored")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// "Suspense Fields" played headless as the runner plays it (services, Core, touch tracker, the
// scene with its navigation graph, the knight and the HUD, the bot walking the road):
// - BM_SuspenseFieldsFrame/N: one steady frame while the knight walks the road (frames per second
//   is 1e6 / the microseconds per iteration; goal 20,000 on one core). N = 0: the scene as it is,
//   every monster it has engaged; N = 1,000: that many "Test Monster"s deployed besides, spread over
//   the fields at least 25 m from the start, all engaged (they run at the knight). Counters:
//   "allocations_per_frame" (heap allocations per steady frame, goal 0), "monsters" and
//   "engaged" (registered in the fight zone, engaged and alive at the end), "knight_alive",
//   "hit_tests_per_frame" (walks of a root canvas by the UI's pointer tests: the bot's fingers
//   that moved, and changes under a still one) and "hit_changes_per_frame" (changes the UI
//   counts as able to change a hit: its hit version's steps).
//   Frames are timed after 2 s of warm-up (the begin panel closed, the walk under way); 600
//   frames (10 s of game time) are timed, before the crowd has caught the knight. The allocation
//   count is that of a process's first world, as in the game (one world a process): run each case
//   on its own (--benchmark_filter='Frame/0/', 'Frame/1000/'). A later world in the same process
//   starts with the effect templates' reserved name room spent by the earlier one, so its first
//   effects of a kind take new names (Frame/1000 after another case: about 4-15 in 600 frames).
// - BM_SuspenseFieldsFight/N: N monsters of the seven real kinds (skeleton, spear orc, archer orc,
//   enchanter, tree stump, beetle, toad in turn, level 1) deployed over the fields as above once
//   the begin panel has closed, all engaged, each with the scene's nearest monster spawner as its
//   creator as a spawner deploys them (the locomotion walks a monster toward its creator's border
//   edge until it finds a path over the knight's ground, and only then does its brain start: a
//   monster deployed without a creator never decides anything). They fight the knight and the
//   villagers with their abilities while the bot fights back. The knight is healed to its
//   starting health after each frame, so the fight goes on. 10 s of frames run first (the crowd
//   reaches the knight), then 300 frames are timed. Counters: "cpu_ms_per_frame" (goal: 2 at
//   1,000; one 60 Hz frame, 16.7, at 10,000), "cpu_us_per_monster" and "cpu_vs_smallest" (the
//   per-monster cost against the 1,000 case), "knight_damage_per_s" (health the knight lost a
//   second in the timed frames: the abilities landing), "ability_uses_per_s" (abilities the
//   monsters spawned a second in the timed frames, counted over those alive at the end),
//   "reachable" (monsters whose ground joins the knight's: the others stand where they were put,
//   on fields the knight's paths do not reach), "monsters_near_knight" (alive within 6 m at the
//   end), "engaged", "allocations_per_frame", "setup_s" (wall seconds from the case's start
//   through the scene's load, the deploy and the engaging), "warmup_s" (the 10 s of frames) and
//   "lookups_per_frame" (look-ups by name and world walks, engine/core/lookup_counts.h; goal 0)
//   with "lookups_<kind>" for each kind met (HW_TRACE_LOOKUPS=n: the stacks of the first n in the
//   timed frames).
//   Both sizes run in one process (--benchmark_filter=Fight); the second world starts with the
//   first one's spent name room, so its allocation count can be a few above the first one's.
// - BM_SuspenseFieldsColdStart/stored:0|1: from an empty world through the end of the scene's
//   first frame, with the navigation graph built (0, as on a first run) or taken from the graph
//   file an earlier run left in the data folder (1, as the runner does on every later run).
// Wall time and the CPU time of the benchmark thread are both reported; on a shared machine the
// CPU time is the steadier figure. HW_TRACE_ALLOCATIONS=n prints the call stacks of the first n
// allocations of the timed frames (see bench/allocation_counter.h); callgrind counts the timed
// frames alone with --toggle-collect='*steadyFrame*'.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "apps/common/install_services.h"
#include "bench/scaling.h"
#include "apps/common/register_game_types.h"
#include "apps/headless/scene_bot.h"
#include "bench/allocation_counter.h"
#include "bench/lookup_trace.h"
#include "engine/animation/property_targets.h"
#include "engine/content/object_tree.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "engine/serialization/data_folder.h"
#include "engine/ui/ui_system.h"
#include "game/combat/CharacterStats.h"
#include "game/combat/StatName.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/AbilBrain_MatrixBased.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/WanderChaseFlee_MonsterLoco.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/player/PlayerCharacter.h"

namespace {

constexpr const char* kDataFolder = "/tmp/hw_bench_suspense_fields";

struct Played {
  hw::GameServices services;
  engine::animation::CameraDraws undrawn{-1, true};  // as the runner: no camera draws this world
  engine::World world;
  engine::FixedStepDriver driver{world};
  std::unique_ptr<engine::content::SceneManager> scenes;
  std::unique_ptr<hw::SceneBot> bot;
  bool ok = false;

  explicit Played(bool storedGraphs = true) {
    services.attach(world);
    world.attachService<engine::animation::CameraDraws>(&undrawn);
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
  int deploy(int count) { return deploy(count, {"Test Monster"}); }
  /// The same with the templates named taken in turn; with `nearestSpawnerCreates`, each is
  /// deployed as the scene's nearest monster spawner would deploy it (its creator).
  int deploy(int count, std::initializer_list<const char*> templates, bool nearestSpawnerCreates = false) {
    std::vector<const engine::content::Template*> kinds;
    for (const char* name : templates)
      if (const engine::content::Template* k = engine::content::Template::find(name)) kinds.push_back(k);
    if (kinds.size() != templates.size() || count <= 0) return 0;
    const glm::vec3 start(0, 0, -150);
    const int columns = static_cast<int>(std::ceil(std::sqrt(count * 120.0 / 300.0)));
    int rows = (count + columns - 1) / columns + 3;  // rows past the start's circle make up for it
    auto cell = [columns, &rows](int r, int c) {
      return glm::vec3(-60.0f + 120.0f * (c + 0.5f) / columns, 0, -150.0f + 300.0f * (r + 0.5f) / rows);
    };
    auto room = [&] {
      int n = 0;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) n += glm::distance(cell(r, c), start) < 25.0f ? 0 : 1;
      return n;
    };
    while (room() < count) ++rows;  // a large crowd loses more cells to the circle
    const std::vector<hw::MonsterSpawner*> spawners =
        nearestSpawnerCreates ? world.findAll<hw::MonsterSpawner>(true) : std::vector<hw::MonsterSpawner*>{};
    auto nearestSpawner = [&spawners](glm::vec3 p) {
      hw::MonsterSpawner* best = nullptr;
      float bestDistance = 0;
      for (hw::MonsterSpawner* s : spawners)
        if (const float d = glm::distance(s->transform().position(), p); !best || d < bestDistance) {
          best = s;
          bestDistance = d;
        }
      return best;
    };
    int made = 0;
    for (int r = 0; r < rows && made < count; ++r)
      for (int c = 0; c < columns && made < count; ++c) {
        const glm::vec3 p = cell(r, c);
        if (glm::distance(p, start) < 25.0f) continue;
        const engine::content::Template* t = kinds[static_cast<size_t>(made) % kinds.size()];
        engine::GameObject* go = t->instantiate(world, p, glm::quat(1, 0, 0, 0), nullptr, true);
        auto* m = go ? go->getComponent<hw::SimpleMonster_for_MatrixAbilBrain>() : nullptr;
        if (!m) return made;
        m->set_Level_1based(1);
        m->Deploy(true, nearestSpawner(p), nullptr, true);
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
  engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(p.world);
  const uint64_t walksBefore = ui.canvasWalks(), versionBefore = ui.hitVersion();
  hw::bench::armAllocationTraceFromEnvironment();
  const long before = hw::bench::allocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    steadyFrame(p.driver);
    ++frames;
  }
  hw::bench::armAllocationTrace(0);
  const double timed = static_cast<double>(frames > 0 ? frames : 1);
  state.counters["allocations_per_frame"] = static_cast<double>(hw::bench::allocationCount() - before) / timed;
  state.counters["hit_tests_per_frame"] = static_cast<double>(ui.canvasWalks() - walksBefore) / timed;
  state.counters["hit_changes_per_frame"] = static_cast<double>(ui.hitVersion() - versionBefore) / timed;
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

void BM_SuspenseFieldsFight(benchmark::State& state) {
  const auto caseStart = std::chrono::steady_clock::now();
  auto wallSince = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  };
  setUp();
  hw::seedGameRandomness(7, true);  // both generators: the fight repeats from run to run
  Played p;
  if (!p.ok) {
    state.SkipWithError("the scene did not load");
    return;
  }
  const int wanted = static_cast<int>(state.range(0));
  hw::PlayerCharacter* knight = hw::PlayerCharacter::instance();
  if (!knight) {
    state.SkipWithError("the scene has no knight");
    return;
  }
  auto heal = [knight] { knight->character_stats().setup_maxAndCurr(hw::StatName::health, false); };
  auto health = [knight] { return knight->character_stats().getCurrent_stat(hw::StatName::health); };
  p.driver.runFrames(2 * 60);  // past the begin panel, the spawners' border edges in place
  if (p.deploy(wanted, {"Skeleton", "Spear Orc", "Archer Orc", "Enchanter", "Tree Stump", "Beetle", "Toad"}, true) <
      wanted) {
    state.SkipWithError("the monsters could not be deployed");
    return;
  }
  p.engageAll();
  const double setupSeconds = wallSince(caseStart);
  const auto warmupStart = std::chrono::steady_clock::now();
  for (int i = 0; i < 10 * 60; ++i) {
    p.driver.runFrame();
    heal();
  }
  const double warmupSeconds = wallSince(warmupStart);
  // Each living monster's ability uses so far, to count those of the timed frames.
  auto abilityUses = [] {
    int64_t uses = 0;
    if (hw::FightZone* zone = hw::FightZone::instance())
      for (const auto& h : zone->registeredMonsters())
        if (auto* m = dynamic_cast<hw::SimpleMonster_for_MatrixAbilBrain*>(h.get()))
          if (hw::AbilBrain_MatrixBased* brain = m->matrix_AbilBrain()) uses += brain->abilityUseCount();
    return uses;
  };
  const int64_t usesBefore = abilityUses();
  engine::physics::PhysicsWorld* physics = p.world.service<engine::physics::PhysicsWorld>();
  const engine::physics::PhysicsWorld::SyncCounts syncsBefore =
      physics ? physics->syncCounts() : engine::physics::PhysicsWorld::SyncCounts{};
  double lost = 0;
  long allocations = 0;
  int64_t frames = 0;
  hw::bench::LoopTimer timer;
  hw::bench::armAllocationTraceFromEnvironment();
  hw::bench::armLookupTraceFromEnvironment();
  const engine::LookupCounts lookupsBefore = engine::LookupCounts::now();
  timer.start();
  for (auto _ : state) {
    const double full = health();
    const long before = hw::bench::allocationCount();
    steadyFrame(p.driver);
    allocations += hw::bench::allocationCount() - before;
    lost += full - health();
    heal();
    ++frames;
  }
  hw::bench::armAllocationTrace(0);
  hw::bench::armLookupTrace(0);
  const engine::LookupCounts lookups = engine::LookupCounts::now() - lookupsBefore;
  const double wallSeconds = timer.stopSeconds(), cpuSeconds = timer.stopCpuSeconds();
  hw::bench::reportPerItem(state, "fight", wallSeconds, wanted);
  hw::bench::reportCpuPerItem(state, "fight", cpuSeconds, wanted);
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  state.counters["setup_s"] = setupSeconds;
  state.counters["warmup_s"] = warmupSeconds;
  state.counters["cpu_ms_per_frame"] = cpuSeconds * 1e3 / n;
  state.counters["cpu_us_per_monster"] = cpuSeconds * 1e6 / n / wanted;
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / n;
  hw::bench::reportLookups(state, lookups, n, "");
  state.counters["knight_damage_per_s"] = lost / (n / 60.0);
  state.counters["ability_uses_per_s"] = static_cast<double>(abilityUses() - usesBefore) / (n / 60.0);
  if (physics) {
    // Collider entries a physics sync looked at and visited, of how many in the world.
    const engine::physics::PhysicsWorld::SyncCounts& now = physics->syncCounts();
    const double syncs = static_cast<double>(std::max<uint64_t>(1, now.syncs - syncsBefore.syncs));
    state.counters["physics_colliders"] = physics->colliderCount();
    state.counters["sync_looked_per_sync"] = static_cast<double>(now.looked - syncsBefore.looked) / syncs;
    state.counters["sync_visited_per_sync"] = static_cast<double>(now.visited - syncsBefore.visited) / syncs;
  }
  int engaged = 0, near = 0, reachable = 0;
  float nearest = 1e9f;
  const glm::vec3 at = knight->transform().position();
  if (hw::FightZone* zone = hw::FightZone::instance())
    for (const auto& h : zone->registeredMonsters())
      if (hw::MonsterCharacter* m = h.get(); m && !m->is_will_die()) {
        if (m->isEngaged()) ++engaged;
        if (auto* monster = dynamic_cast<hw::SimpleMonster_for_MatrixAbilBrain*>(m))
          if (hw::WanderChaseFlee_MonsterLoco* loco = monster->chaserMonsterLoco(); loco && loco->reachableByPlayer())
            ++reachable;
        const float d = glm::distance(m->transform().position(), at);
        nearest = std::min(nearest, d);
        if (d < 6.0f) ++near;
      }
  state.counters["nearest_monster_m"] = nearest;
  state.counters["knight_z"] = at.z;
  state.counters["engaged"] = engaged;
  state.counters["reachable"] = reachable;
  state.counters["monsters_near_knight"] = near;
  state.counters["knight_alive"] = !knight->is_will_die() ? 1 : 0;
}
BENCHMARK(BM_SuspenseFieldsFight)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(300);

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

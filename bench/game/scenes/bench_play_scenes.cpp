// Each play scene played through by the bot headless, as the runner plays it (services, Core, touch
// tracker, the scene with its stored navigation graph, the bot walking and fighting to the end):
// - BM_PlayScene/scene/difficulty: one whole run, every frame timed. Reported: "frames" (the run's
//   length), "mean_us" (a frame's mean cost), "busiest_us" (the mean of the costliest 600 frames
//   in a row, 10 s of game time: the busiest stretch of the run; the first 120 frames, the load's,
//   are left out of every figure but "frames"), "busiest_fps" (1e6 / busiest_us,
//   one core), "busiest_from_s" (where that stretch starts, in game seconds), "worst_us" (the single
//   costliest frame), "most_engaged" (the most monsters engaged at once), "won" (1 when the bot won).
//   Scenes: 0 "Suspense Fields", 1 "Mushroom Grove", 2 "Immured Vault"; difficulties 0 and 4;
//   seed 1. Run one case a process as the game runs one world a process, e.g.
//   --benchmark_filter='PlayScene/1/0'. The whole process's time (start-up, load, play, exit) is
//   what tools/bot_outcomes.sh's runs take; time one with `time hearthward_headless --scene ... --bot`.
// Each frame's CPU time of the main thread is measured (the thread's CPU clock): on a shared machine
// it follows the load far less than wall time, which the benchmark's own "Time" column gives.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/headless/scene_bot.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/scenes/SceneDifficulty.h"

namespace {

constexpr const char* kScenes[] = {"Suspense Fields", "Mushroom Grove", "Immured Vault"};
constexpr const char* kRoads[] = {"suspense_fields_road", "mushroom_grove_road", "immured_vault_road"};
constexpr size_t kStretch = 600;
constexpr size_t kWarmUp = 120;

double threadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

int engagedNow() {
  int n = 0;
  if (hw::FightZone* zone = hw::FightZone::instance())
    for (const auto& h : zone->registeredMonsters())
      if (hw::MonsterCharacter* m = h.get(); m && m->isEngaged() && !m->is_will_die()) ++n;
  return n;
}

void BM_PlayScene(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const int difficulty = static_cast<int>(state.range(1));
  const std::string scene = kScenes[which];
  engine::log::setStderrEnabled(false);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "hw_bench_play_scenes";
  std::filesystem::remove_all(folder);
  engine::serialization::setDataFolderOverride(folder);
  hw::registerGameTypes();
  hw::seedGameRandomness(1, true);
  for (auto _ : state) {
    hw::GameServices services;
    engine::World world;
    services.attach(world);
    world.service<engine::navigation::NavSystem>()->setGraphCacheFolder(engine::serialization::dataFolder() /
                                                                        "navigation");
    hw::createRunObjects(world);
    engine::content::SceneManager scenes(world);
    hw::SceneDifficulty::holdInMemory(true);
    for (int i = 0; i < hw::SceneDifficulty::maxSceneDifficulty_0based; ++i)
      hw::SceneDifficulty::decrement_classicDifficulty(scene, false);
    for (int i = 0; i < difficulty; ++i) hw::SceneDifficulty::increment_classicDifficulty(scene, false);
    if (!scenes.loadScene(scene)) {
      state.SkipWithError("the scene did not load");
      services.detach();
      return;
    }
    hw::CharacterAbility::Init();
    engine::FixedStepDriver driver(world);
    auto bot = std::make_unique<hw::SceneBot>(world, kRoads[which]);
    std::vector<double> us;
    us.reserve(8 * 60 * 60);
    int mostEngaged = 0;
    while (bot->outcome() == hw::SceneBot::Outcome::Playing && us.size() < 8 * 60 * 60) {
      const double t0 = threadMicros();
      driver.runFrame();
      us.push_back(threadMicros() - t0);
      if ((us.size() % 30) == 0) mostEngaged = std::max(mostEngaged, engagedNow());
    }
    bot->giveUp();
    // The costliest run of kStretch frames after the first kWarmUp (the load's first frames).
    double window = 0, best = 0, total = 0;
    size_t bestFrom = 0;
    for (size_t i = kWarmUp; i < us.size(); ++i) {
      total += us[i];
      window += us[i];
      if (i >= kWarmUp + kStretch) window -= us[i - kStretch];
      if (i + 1 >= kWarmUp + kStretch && window > best) {
        best = window;
        bestFrom = i + 1 - kStretch;
      }
    }
    const double n = static_cast<double>(us.size());
    const double timed = static_cast<double>(us.size() > kWarmUp ? us.size() - kWarmUp : 0);
    const double busiest = us.size() >= kWarmUp + kStretch ? best / kStretch : total / std::max(1.0, timed);
    state.counters["frames"] = n;
    state.counters["mean_us"] = total / std::max(1.0, timed);
    state.counters["busiest_us"] = busiest;
    state.counters["busiest_fps"] = busiest > 0 ? 1e6 / busiest : 0;
    state.counters["busiest_from_s"] = static_cast<double>(bestFrom) / 60.0;
    state.counters["worst_us"] = us.size() > kWarmUp ? *std::max_element(us.begin() + kWarmUp, us.end()) : 0;
    state.counters["most_engaged"] = mostEngaged;
    state.counters["won"] = bot->outcome() == hw::SceneBot::Outcome::Won ? 1 : 0;
    bot.reset();
    services.detach();
  }
}
BENCHMARK(BM_PlayScene)
    ->ArgNames({"scene", "difficulty"})
    ->ArgsProduct({{0, 1, 2}, {0, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

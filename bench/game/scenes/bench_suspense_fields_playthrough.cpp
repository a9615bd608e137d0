// "Suspense Fields" played headless from its load to its end by the scene bot (seed 1), as the
// headless runner plays it, once at difficulty 0 and once at difficulty 4, counting the main
// thread's heap allocations with the project's counter (bench/allocation_counter.h):
//   load_allocations         the scene's load, the ability framework's launch hook, the bot's road
//   first_frame_allocations  the first frame (every object's start)
//   after_load_allocations   every later frame to the bot's win or death (goal 0)
//   after_load_screen_allocations  of those, the frames the player sees: a scene brought in by a
//                            load screen (after a card pick, or down the start-up road) is drawn under
//                            it in its first frame and the LoadScreen_InterScenes_Panel::kFramesBeforeFadeOut
//                            frames the screen holds after it (frames 0 to 6); the fade starts in frame 7
//   allocating_frames        frames of those that allocated at all
//   first_allocating_frame   the first of them (-1 when none)
//   other_thread_allocations the save writer's and other workers' allocations over the frames
//   frames, won              frames played, 1 when the bot won
//   first_frame_lookups, after_load_lookups  look-ups by name and world walks (engine/core/lookup_counts.h)
//                            in the first frame and in every later one (goal 0 after the load), with
//                            after_load_lookups_<kind> for each kind met
//   after_load_screen_lookups  of those, the frames the player sees (as for the allocations), with
//                            after_load_screen_lookups_<kind>
// Each case plays in a process of its own (forked before its world is made), as the game runs one
// world a process, from an empty data folder. HW_PLAYED_FOLDER=1: each case plays once first, in a
// process of its own, and then counts a second play on the data folder the first left (a player's
// usual start: the records and preferences exist). HW_ALLOCATION_FRAMES=1 lists each allocating frame with its count on stderr;
// HW_TRACE_ALLOCATIONS=n prints the call stacks of the first n allocations after the load
// (HW_TRACE_FROM_FRAME=f: from frame f on; 0: from the first frame's own); HW_TRACE_LOOKUPS=n the
// stacks of the first n look-ups after the load (from frame f too, when f > 1).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/headless/scene_bot.h"
#include "bench/allocation_counter.h"
#include "bench/lookup_trace.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/flow/LoadScreen_InterScenes_Panel.h"

namespace {

constexpr const char* kScene = "Suspense Fields";
// One folder per case's process: helpers may run the benchmark at the same time.
std::filesystem::path dataFolderOf(pid_t process) {
  return std::filesystem::temp_directory_path() /
         ("hw_bench_suspense_fields_playthrough_" + std::to_string(static_cast<long>(process)));
}
constexpr long kMaxFrames = 8L * 60 * 60;

struct PlayResult {
  long loadAllocations = 0;
  long firstFrameAllocations = 0;
  long afterLoadAllocations = 0;
  long afterLoadScreenAllocations = 0;
  long allocatingFrames = 0;
  long firstAllocatingFrame = -1;
  long otherThreadAllocations = 0;
  long frames = 0;
  int won = 0;
  int loaded = 0;
  uint64_t firstFrameLookups = 0;
  engine::LookupCounts afterLoadLookups;
  engine::LookupCounts afterLoadScreenLookups;
};

PlayResult play(int difficulty, const std::filesystem::path& folder, bool emptyFolder) {
  PlayResult r;
  engine::log::setStderrEnabled(false);
  // A play starts from an empty data folder (no gold or graph left by an earlier one) unless it
  // is the second play on a folder.
  std::error_code ignored;
  if (emptyFolder) std::filesystem::remove_all(folder, ignored);
  engine::serialization::setDataFolderOverride(folder);
  hw::registerGameTypes();
  hw::seedGameRandomness(1, true);
  const bool listFrames = std::getenv("HW_ALLOCATION_FRAMES") != nullptr;

  hw::GameServices services;
  engine::World world;
  services.attach(world);
  if (auto* nav = world.service<engine::navigation::NavSystem>())
    nav->setGraphCacheFolder(engine::serialization::dataFolder() / "navigation");
  hw::createRunObjects(world);
  engine::content::SceneManager scenes(world);
  hw::SceneDifficulty::holdInMemory(true);
  for (int i = 0; i < hw::SceneDifficulty::maxSceneDifficulty_0based; ++i)
    hw::SceneDifficulty::decrement_classicDifficulty(kScene, false);
  for (int i = 0; i < difficulty; ++i) hw::SceneDifficulty::increment_classicDifficulty(kScene, false);

  const long atStart = hw::bench::allocationCount();
  if (!scenes.loadScene(kScene)) {
    services.detach();
    return r;
  }
  r.loaded = 1;
  hw::CharacterAbility::Init();
  engine::FixedStepDriver driver(world);
  auto bot = std::make_unique<hw::SceneBot>(world, "suspense_fields_road");
  bot->stopAtEnd(true);  // play ends at the win or the death: the panels and the next load are not play
  const long loaded = hw::bench::allocationCount();
  r.loadAllocations = loaded - atStart;
  long traceFrom = 1;
  if (const char* f = std::getenv("HW_TRACE_FROM_FRAME")) traceFrom = std::max(0L, std::atol(f));
  if (traceFrom == 0) hw::bench::armAllocationTraceFromEnvironment();  // the first frame's own
  const uint64_t lookupsLoaded = engine::lookupCount();
  driver.runFrame();
  r.frames = 1;
  const long afterFirst = hw::bench::allocationCount();
  r.firstFrameAllocations = afterFirst - loaded;
  const engine::LookupCounts lookupsAfterFirst = engine::LookupCounts::now();
  r.firstFrameLookups = lookupsAfterFirst.total() - lookupsLoaded;
  if (traceFrom <= 1) hw::bench::armLookupTraceFromEnvironment();

  if (traceFrom == 1) hw::bench::armAllocationTraceFromEnvironment();
  const long otherBefore = hw::bench::otherThreadAllocationCount();
  long last = afterFirst;
  // In the game frames 0 to kFramesBeforeFadeOut are under the load screen, still opaque.
  constexpr long kFirstSeenFrame = hw::LoadScreen_InterScenes_Panel::kFramesBeforeFadeOut + 1;
  long atFirstSeenFrame = -1;
  engine::LookupCounts lookupsAtFirstSeenFrame;
  bool seen = false;
  while (r.frames < kMaxFrames && bot->outcome() == hw::SceneBot::Outcome::Playing) {
    if (r.frames == traceFrom && traceFrom > 1) {
      hw::bench::armAllocationTraceFromEnvironment();
      hw::bench::armLookupTraceFromEnvironment();
    }
    if (r.frames == kFirstSeenFrame) {
      atFirstSeenFrame = hw::bench::allocationCount();
      lookupsAtFirstSeenFrame = engine::LookupCounts::now();
      seen = true;
    }
    driver.runFrame();
    const long now = hw::bench::allocationCount();
    if (now != last) {
      ++r.allocatingFrames;
      if (r.firstAllocatingFrame < 0) r.firstAllocatingFrame = r.frames;
      if (listFrames) std::fprintf(stderr, "frame %ld: %ld allocations\n", r.frames, now - last);
      last = now;
    }
    ++r.frames;
  }
  hw::bench::armAllocationTrace(0);
  hw::bench::armLookupTrace(0);
  r.afterLoadLookups = engine::LookupCounts::now() - lookupsAfterFirst;
  if (seen) r.afterLoadScreenLookups = engine::LookupCounts::now() - lookupsAtFirstSeenFrame;
  r.afterLoadAllocations = last - afterFirst;
  r.afterLoadScreenAllocations = atFirstSeenFrame < 0 ? 0 : last - atFirstSeenFrame;
  r.otherThreadAllocations = hw::bench::otherThreadAllocationCount() - otherBefore;
  r.won = bot->outcome() == hw::SceneBot::Outcome::Won ? 1 : 0;
  bot->giveUp();
  bot.reset();
  services.detach();
  return r;
}

void BM_SuspenseFieldsPlayThrough(benchmark::State& state) {
  const int difficulty = static_cast<int>(state.range(0));
  const bool playedFolder = std::getenv("HW_PLAYED_FOLDER") != nullptr;
  PlayResult r;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const std::filesystem::path folder = dataFolderOf(getpid());
      bool empty = true;
      if (playedFolder) {
        // The first play fills the folder, in a process of its own; the second is counted.
        const pid_t first = fork();
        if (first == 0) {
          (void)play(difficulty, folder, true);
          std::fflush(nullptr);
          _exit(0);
        }
        if (first > 0) waitpid(first, nullptr, 0);
        empty = false;
      }
      const PlayResult played = play(difficulty, folder, empty);
      (void)!write(fds[1], &played, sizeof played);
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
      close(fds[1]);
      std::fflush(nullptr);
      _exit(0);
    }
    close(fds[1]);
    const bool got = child > 0 && read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    if (!got || !r.loaded) {
      state.SkipWithError("the play-through did not finish (the scene did not load or the process failed)");
      return;
    }
  }
  state.counters["load_allocations"] = static_cast<double>(r.loadAllocations);
  state.counters["first_frame_allocations"] = static_cast<double>(r.firstFrameAllocations);
  state.counters["after_load_allocations"] = static_cast<double>(r.afterLoadAllocations);
  state.counters["after_load_screen_allocations"] = static_cast<double>(r.afterLoadScreenAllocations);
  state.counters["allocating_frames"] = static_cast<double>(r.allocatingFrames);
  state.counters["first_allocating_frame"] = static_cast<double>(r.firstAllocatingFrame);
  state.counters["other_thread_allocations"] = static_cast<double>(r.otherThreadAllocations);
  state.counters["frames"] = static_cast<double>(r.frames);
  state.counters["won"] = r.won;
  state.counters["first_frame_lookups"] = static_cast<double>(r.firstFrameLookups);
  hw::bench::reportLookups(state, r.afterLoadLookups, 0, "after_load_");
  hw::bench::reportLookups(state, r.afterLoadScreenLookups, 0, "after_load_screen_");
}
BENCHMARK(BM_SuspenseFieldsPlayThrough)
    ->ArgName("difficulty")
    ->Arg(0)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

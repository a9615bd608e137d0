// "Suspense Fields" played by the scene bot in a window through the OpenGL device, from the first
// frame to the bot's win or death (at most 8 minutes of game time), one case per window size
// (1280 x 720 and 1920 x 1080). Needs a display: run it under `xvfb-run -a` with
// SDL_VIDEODRIVER=x11 (or SDL_VIDEODRIVER=offscreen); without one each case reports an error.
//
// A frame is what the game's window loop does at fixed steps: the world's frame (game, scene
// renderer, OpenGL calls), waiting until the frame is drawn, and the present. Per frame it takes the
// wall time, the CPU time of the whole process (Mesa's llvmpipe shades on threads of its own, so
// this is the work the frame cost whatever the machine's load) and the device's draw calls and
// triangles. Counters, over the frames once play has begun (after the first 120 frames: the load,
// the begin panel and the first steps of the walk):
//   median_ms, p99_ms, max_ms       wall time a frame
//   over_2x_median                  frames whose wall time is over twice the median
//   cpu_median_ms, cpu_p99_ms       process CPU time a frame
//   main_cpu_median_ms              CPU time of the main thread a frame (game, scene renderer, the
//                                   driver's vertex side; llvmpipe's shading threads excluded)
//   draws, triangles                a frame's draw calls and triangles (mean), draws_max, triangles_max
//   frames, won                     frames played in all, 1 when the bot won
//   gpu_work_frames, gpu_work_max_ms frames once play has begun whose drawing built a shader program
//                                   or uploaded a texture or mesh (the load prepares what the scene
//                                   can show, as the game's window does), and the costliest of them
// On a shared machine the wall-clock figures move with the load: state the load average beside
// them. HW_FRAME_TIMES=PREFIX writes PREFIX-WxH.csv (frame, wall_ms, cpu_ms, main_cpu_ms,
// draws, triangles),
// which tools/plot_frame_times.py turns into a picture. HW_BENCH_FRAMES=N stops after N frames.
// HW_BENCH_SCENE=NAME plays another play scene (its road: the geometry file named after it, as the
// headless runner's bot finds it). busiest_ms and busiest_fps: the mean wall time of the costliest
// 600 frames in a row (10 s of game time) and the frames a second it makes.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "apps/headless/scene_bot.h"
#include "engine/audio/audio_device.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/gl/gl_device.h"
#include "engine/navigation/nav_system.h"
#include "engine/platform/window.h"
#include "engine/render/draw_preparation.h"
#include "engine/render/scene_renderer.h"
#include "engine/serialization/data_folder.h"
#include "engine/ui/ui_system.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/scenes/SceneDifficulty.h"

namespace {

constexpr const char* kDefaultScene = "Suspense Fields";
constexpr const char* kDataFolder = "/tmp/hw_bench_suspense_fields_window";
constexpr long kWarmFrames = 120;
constexpr long kMaxFrames = 8L * 60 * 60;

double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct FrameRecord {
  double wallMs = 0;
  double cpuMs = 0;
  double mainCpuMs = 0;
  int draws = 0;
  int64_t triangles = 0;
  bool gpuWork = false;  // built a program or uploaded a texture or mesh
};

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

void BM_SuspenseFieldsWindow(benchmark::State& state) {
  static bool once = false;
  if (!once) {
    once = true;
    engine::log::setStderrEnabled(false);
    engine::serialization::setDataFolderOverride(kDataFolder);
    hw::registerGameTypes();
  }
  hw::seedGameRandomness(1, true);
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  engine::platform::WindowOptions o;
  o.vsync = false;
  o.resizable = false;
  o.width = width;
  o.height = height;
  std::string error;
  auto window = engine::platform::Window::open(o, &error);
  if (!window) {
    state.SkipWithError(("no display: " + error).c_str());
    return;
  }
  const char* sceneVar = std::getenv("HW_BENCH_SCENE");
  const std::string scene = sceneVar && *sceneVar ? sceneVar : kDefaultScene;
  std::string road;
  for (char c : scene) road += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  road += "_road";
  long limit = kMaxFrames;
  if (const char* v = std::getenv("HW_BENCH_FRAMES")) limit = std::max(1L, std::atol(v));

  std::vector<FrameRecord> frames;
  frames.reserve(static_cast<size_t>(limit));
  bool won = false;
  for (auto _ : state) {
    engine::gl::GlDevice device;
    if (!device.ok()) {
      state.SkipWithError("the OpenGL shaders could not be built");
      break;
    }
    hw::GameServices services;
    engine::World world;
    services.attach(world, engine::audio::makeAudioDevice("null"));
    if (auto* nav = world.service<engine::navigation::NavSystem>())
      nav->setGraphCacheFolder(engine::serialization::dataFolder() / "navigation");
    window->attach(world);
    engine::SceneRenderer renderer(world, device);
    hw::createRunObjects(world);  // as the game: Core, the touch tracker, the scene loader
    engine::content::SceneManager scenes(world);
    // As the game's window: the load prepares the shader variants, textures and meshes to draw.
    scenes.prepareStep = [&device, &world, width, height](engine::Scene*) {
      (void)engine::prepareDrawing(device, width, height, engine::activePointLights(world));
    };
    // Difficulty 0, in memory only, as the headless runner's bot plays by default.
    for (int i = 0; i < hw::SceneDifficulty::maxSceneDifficulty_0based; ++i)
      hw::SceneDifficulty::decrement_classicDifficulty(scene, false);
    if (!scenes.loadScene(scene)) {
      state.SkipWithError("the scene did not load");
      window->detach();
      services.detach();
      break;
    }
    hw::CharacterAbility::Init();
    auto bot = std::make_unique<hw::SceneBot>(world, road);
    world.addHook(engine::FramePhase::Late, engine::HookOrder::UiDraw,
                  [&renderer](engine::World& w) { engine::ui::UiSystem::ensure(w).draw(renderer.overlay()); });
    engine::FixedStepDriver driver(world);
    while (static_cast<long>(frames.size()) < limit && bot->outcome() == hw::SceneBot::Outcome::Playing) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
      const double m0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
      driver.runFrame();
      device.finish();
      window->swap();
      const double m1 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
      const double c1 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
      const auto t1 = std::chrono::steady_clock::now();
      const engine::RenderStats& drawn = device.stats();
      frames.push_back({std::chrono::duration<double, std::milli>(t1 - t0).count(), c1 - c0, m1 - m0, drawn.drawCalls,
                        drawn.triangles, drawn.programsBuilt + drawn.texturesUploaded + drawn.meshesUploaded > 0});
    }
    won = bot->outcome() == hw::SceneBot::Outcome::Won;
    bot->giveUp();
    bot.reset();
    window->detach();
    services.detach();
  }
  if (frames.empty()) return;

  std::vector<double> wall, cpu, mainCpu;
  double draws = 0, triangles = 0, drawsMax = 0, trianglesMax = 0, gpuWorkFrames = 0, gpuWorkMax = 0;
  for (size_t i = static_cast<size_t>(std::min<long>(kWarmFrames, static_cast<long>(frames.size()) - 1));
       i < frames.size(); ++i) {
    const FrameRecord& f = frames[i];
    wall.push_back(f.wallMs);
    cpu.push_back(f.cpuMs);
    mainCpu.push_back(f.mainCpuMs);
    draws += f.draws;
    triangles += static_cast<double>(f.triangles);
    drawsMax = std::max(drawsMax, static_cast<double>(f.draws));
    trianglesMax = std::max(trianglesMax, static_cast<double>(f.triangles));
    if (f.gpuWork) {
      ++gpuWorkFrames;
      gpuWorkMax = std::max(gpuWorkMax, f.wallMs);
    }
  }
  const double median = quantile(wall, 0.5);
  const double n = static_cast<double>(wall.size());
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = quantile(wall, 0.99);
  state.counters["max_ms"] = *std::max_element(wall.begin(), wall.end());
  state.counters["over_2x_median"] =
      static_cast<double>(std::count_if(wall.begin(), wall.end(), [median](double w) { return w > 2 * median; }));
  state.counters["cpu_median_ms"] = quantile(cpu, 0.5);
  state.counters["cpu_p99_ms"] = quantile(cpu, 0.99);
  state.counters["main_cpu_median_ms"] = quantile(mainCpu, 0.5);
  state.counters["draws"] = draws / n;
  state.counters["triangles"] = triangles / n;
  state.counters["draws_max"] = drawsMax;
  state.counters["triangles_max"] = trianglesMax;
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["won"] = won ? 1 : 0;
  state.counters["gpu_work_frames"] = gpuWorkFrames;
  state.counters["gpu_work_max_ms"] = gpuWorkMax;
  // The costliest 600 frames in a row.
  constexpr size_t kStretch = 600;
  double run = 0, busiest = 0;
  for (size_t i = 0; i < wall.size(); ++i) {
    run += wall[i];
    if (i >= kStretch) run -= wall[i - kStretch];
    if (i + 1 >= std::min(kStretch, wall.size())) busiest = std::max(busiest, run);
  }
  const double stretch = static_cast<double>(std::min(kStretch, wall.size()));
  state.counters["busiest_ms"] = busiest / stretch;
  state.counters["busiest_fps"] = busiest > 0 ? 1000.0 * stretch / busiest : 0;

  if (const char* prefix = std::getenv("HW_FRAME_TIMES")) {
    const std::string path = std::string(prefix) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".csv";
    if (FILE* out = std::fopen(path.c_str(), "w")) {
      std::fprintf(out, "frame,wall_ms,cpu_ms,main_cpu_ms,draws,triangles\n");
      for (size_t i = 0; i < frames.size(); ++i)
        std::fprintf(out, "%zu,%.4f,%.4f,%.4f,%d,%lld\n", i, frames[i].wallMs, frames[i].cpuMs, frames[i].mainCpuMs,
                     frames[i].draws, static_cast<long long>(frames[i].triangles));
      std::fclose(out);
    } else {
      std::fprintf(stderr, "bench_suspense_fields_window: %s could not be written\n", path.c_str());
    }
  }
}
BENCHMARK(BM_SuspenseFieldsWindow)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

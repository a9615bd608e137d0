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
//   frames, won                     frames run in all, 1 when the bot won
//   played_frames                   frames up to the end of play: the bot plays the win panel and
//                                   taps a card, whose scene then loads behind the load screen in
//                                   one frame; the counters above stop before that frame
//   switch_ms, after_switch_max_ms  that load's frame, and the longest of the new scene's frames
//                                   that follow it until the bot sees the scene running
//   gpu_work_frames, gpu_work_max_ms frames once play has begun whose drawing built a shader program
//                                   or uploaded a texture or mesh (the load prepares what the scene
//                                   can show, as the game's window does), and the costliest of them
// On a shared machine the wall-clock figures move with the load: state the load average beside
// them. HW_FRAME_TIMES=PREFIX writes PREFIX-WxH.csv (frame, wall_ms, cpu_ms, main_cpu_ms,
// draws, triangles, played: 1 for the frames of play, 0 from the next scene's load on),
// which tools/plot_frame_times.py turns into a picture. HW_BENCH_FRAMES=N stops after N frames.
// HW_BENCH_SCENE=NAME plays another play scene (its road: the geometry file named after it, as the
// headless runner's bot finds it). busiest_ms and busiest_fps: the mean wall time of the costliest
// 600 frames in a row (10 s of game time) and the frames a second it makes. hit_objects_per_frame:
// the objects the UI's hit walks read a frame (mean; HW_BENCH_NO_HIT_COVERS=1 walks every subtree,
// as without kept covers).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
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
  bool gpuWork = false;    // built a program or uploaded a texture or mesh
  bool sceneLoad = false;  // a scene loaded in it (behind the load screen)
  uint64_t hitObjects = 0;  // objects the UI's hit walks read in it
};

// HW_BENCH_OFF=overlay,transparent,opaque,points,extra-passes: a device between the scene renderer
// and the OpenGL device that leaves those pieces out of every frame, to see what each costs the
// driver (the picture is then not the game's). HW_BENCH_PASSES=N prints what frame N sends
// (N-M: frames N to M).
class ExperimentDevice final : public engine::RenderDevice {
 public:
  ExperimentDevice(engine::RenderDevice& inner, const char* off) : inner_(inner) {
    const std::string o = off ? off : "";
    auto has = [&o](const char* w) { return o.find(w) != std::string::npos; };
    overlay_ = has("overlay");
    transparent_ = has("transparent");
    opaque_ = has("opaque");
    points_ = has("points");
    extraPasses_ = has("extra-passes");
    terrain_ = has("terrain");
    detail_ = has("detail");
    sky_ = has("sky");
    characters_ = has("characters");
    zeroAlpha_ = has("zero-alpha");
    if (const char* v = std::getenv("HW_BENCH_PASSES")) {
      char* end = nullptr;
      printFrame_ = printLast_ = std::strtol(v, &end, 10);
      if (end && *end == '-') printLast_ = std::atol(end + 1);
    }
    firsts_ = std::getenv("HW_BENCH_FIRSTS") != nullptr;
  }
  void beginFrame(int width, int height) override {
    ++frame_;
    passInFrame_ = 0;
    inner_.beginFrame(width, height);
  }
  void seen(const engine::Texture* t, const char* where) {
    if (!firsts_ || !t || !seen_.insert(t).second) return;
    newHere_ += std::string(" ") + where + ":" + t->name + "(" + std::to_string(t->image.width) + "x" +
                std::to_string(t->image.height) + ")";
  }
  void drawPass(const engine::CameraPass& pass) override {
    ++passInFrame_;
    if (firsts_)
      for (const auto* list : {&pass.opaque, &pass.transparent})
        for (const engine::DrawItem& d : *list) seen(d.material->getTexture("_MainTex").get(), "scene");
    if (printing())
      std::fprintf(stderr, "frame %ld pass %d: viewport %d %d %d %d clear %d, %zu opaque, %zu transparent, %zu point lights\n",
                   frame_, passInFrame_, pass.viewport.x, pass.viewport.y, pass.viewport.z, pass.viewport.w,
                   pass.clearColorBuffer ? 1 : 0, pass.opaque.size(), pass.transparent.size(), pass.pointLights.size());
    if (printing())
      for (const auto* list : {&pass.opaque, &pass.transparent})
        for (const engine::DrawItem& d : *list) {
          const auto tex = d.material->getTexture("_MainTex");
          std::fprintf(stderr, "  %s q%d d%.1f %s tris %zu, %s [%s] tex %s %dx%d%s\n", list == &pass.opaque ? "O" : "T",
                       d.queue, d.distance, d.mesh->name.c_str(), d.mesh->triangleCount(),
                       std::string(d.material->name).c_str(), d.material->shaderName().c_str(),
                       tex ? tex->name.c_str() : "-", tex ? tex->image.width : 0, tex ? tex->image.height : 0,
                       d.doubleSided ? " two-sided" : "");
        }
    if (extraPasses_ && passInFrame_ > 1) return;
    if (!overlay_ && !transparent_ && !opaque_ && !points_ && !terrain_ && !detail_ && !sky_ && !characters_) {
      inner_.drawPass(pass);
      return;
    }
    copy_ = pass;
    if (transparent_) copy_.transparent.clear();
    if (opaque_) copy_.opaque.clear();
    if (points_) copy_.pointLights.clear();
    std::erase_if(copy_.opaque, [this](const engine::DrawItem& d) {
      const std::string_view mat(d.material->name);
      return (terrain_ && mat == "terrain") || (detail_ && mat == "ground_detail") || (sky_ && mat == "sky_dome") ||
             (characters_ && d.queue >= 2450);
    });
    inner_.drawPass(copy_);
  }
  void drawOverlay(const engine::DrawList2D& list, int width, int height) override {
    for (const engine::Batch2D& b : list.batches()) seen(b.texture.get(), "overlay");
    if (printing()) {
      double area = 0, onScreen = 0;
      const auto& v = list.vertices();
      const auto& idx = list.indices();
      struct Big { double a; const char* tex; float alpha; glm::vec2 lo, hi; };
      std::vector<Big> big;
      for (const engine::Batch2D& b : list.batches()) {
        for (uint32_t q = b.firstIndex; q + 5 < b.firstIndex + b.indexCount; q += 6) {
          glm::vec2 lo(1e9f), hi(-1e9f);
          for (uint32_t k = 0; k < 6; ++k) {
            lo = glm::min(lo, v[idx[q + k]].position);
            hi = glm::max(hi, v[idx[q + k]].position);
          }
          area += static_cast<double>((hi.x - lo.x) * (hi.y - lo.y));
          glm::vec2 clo = glm::max(lo, glm::vec2(0)), chi = glm::min(hi, glm::vec2(width, height));
          if (b.clipped) {
            clo = glm::max(clo, glm::vec2(b.clip.x, b.clip.y));
            chi = glm::min(chi, glm::vec2(b.clip.x + b.clip.z, b.clip.y + b.clip.w));
          }
          const double a = chi.x > clo.x && chi.y > clo.y ? static_cast<double>((chi.x - clo.x) * (chi.y - clo.y)) : 0;
          onScreen += a;
          if (a > 0.02 * width * height)
            big.push_back({a / (static_cast<double>(width) * height), b.texture ? b.texture->name.c_str() : "(white)",
                           v[idx[q]].color.a, lo, hi});
        }
      }
      std::fprintf(stderr, "overlay: %zu batches, %zu quads covering %.2f screens, %.2f on screen\n",
                   list.batches().size(), v.size() / 4, area / (static_cast<double>(width) * height),
                   onScreen / (static_cast<double>(width) * height));
      for (const Big& b : big)
        std::fprintf(stderr, "  %.3f screen  alpha %.2f  %s  (%.0f,%.0f)-(%.0f,%.0f)\n", b.a, b.alpha, b.tex, b.lo.x,
                     b.lo.y, b.hi.x, b.hi.y);
    }
    if (zeroAlpha_) {
      filtered_.clear();
      const auto& v = list.vertices();
      const auto& idx = list.indices();
      for (const engine::Batch2D& b : list.batches()) {
        if (b.clipped) filtered_.pushClip(b.clip);
        for (uint32_t q = b.firstIndex; q + 5 < b.firstIndex + b.indexCount; q += 6) {
          std::array<engine::Vertex2D, 4> c = {v[idx[q]], v[idx[q + 1]], v[idx[q + 2]], v[idx[q + 5]]};
          if (c[0].color.a == 0 && c[1].color.a == 0 && c[2].color.a == 0 && c[3].color.a == 0) continue;
          filtered_.quad(c, b.texture, b.effect);
        }
        if (b.clipped) filtered_.popClip();
      }
      inner_.drawOverlay(filtered_, width, height);
      return;
    }
    if (!overlay_) inner_.drawOverlay(list, width, height);
    else inner_.drawOverlay(empty_, width, height);
  }
  void endFrame() override {
    inner_.endFrame();
    const engine::RenderStats& st = inner_.stats();
    if (firsts_ && frame_ > kWarmFrames && st.programsBuilt + st.texturesUploaded + st.meshesUploaded > 0)
      std::fprintf(stderr, "frame %ld: %d programs, %d textures, %d meshes; first drawn:%s\n", frame_ - 1,
                   st.programsBuilt, st.texturesUploaded, st.meshesUploaded, newHere_.c_str());
    newHere_.clear();
  }
  bool readPixels(engine::Image& out) override { return inner_.readPixels(out); }
  const engine::RenderStats& stats() const override { return inner_.stats(); }

 private:
  engine::RenderDevice& inner_;
  bool overlay_ = false, transparent_ = false, opaque_ = false, points_ = false, extraPasses_ = false;
  bool terrain_ = false, detail_ = false, sky_ = false, characters_ = false, zeroAlpha_ = false;
  bool printing() const { return frame_ >= printFrame_ && frame_ <= printLast_; }
  long frame_ = 0, printFrame_ = -1, printLast_ = -1;
  int passInFrame_ = 0;
  bool firsts_ = false;
  std::string newHere_;
  std::unordered_set<const engine::Texture*> seen_;
  engine::CameraPass copy_;
  engine::DrawList2D empty_, filtered_;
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
    ExperimentDevice experiment(device, std::getenv("HW_BENCH_OFF"));
    engine::SceneRenderer renderer(world, experiment);
    hw::createRunObjects(world);  // as the game: Core, the touch tracker, the scene loader
    engine::content::SceneManager scenes(world);
    // As the game's window: the load prepares the shader variants, textures and meshes to draw.
    bool loaded = false;  // a scene loaded in the frame
    scenes.prepareStep = [&device, &world, &loaded, width, height](engine::Scene*) {
      (void)engine::prepareDrawing(device, width, height, engine::activePointLights(world));
      loaded = true;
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
    engine::ui::UiSystem& ui = engine::ui::UiSystem::ensure(world);
    ui.useHitCovers = std::getenv("HW_BENCH_NO_HIT_COVERS") == nullptr;
    loaded = false;
    while (static_cast<long>(frames.size()) < limit && bot->outcome() == hw::SceneBot::Outcome::Playing) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
      const double m0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
      const uint64_t h0 = ui.objectsWalked();
      driver.runFrame();
      device.finish();
      window->swap();
      const double m1 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
      const double c1 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
      const auto t1 = std::chrono::steady_clock::now();
      const engine::RenderStats& drawn = device.stats();
      frames.push_back({std::chrono::duration<double, std::milli>(t1 - t0).count(), c1 - c0, m1 - m0, drawn.drawCalls,
                        drawn.triangles, drawn.programsBuilt + drawn.texturesUploaded + drawn.meshesUploaded > 0,
                        loaded, ui.objectsWalked() - h0});
      loaded = false;
    }
    won = bot->outcome() == hw::SceneBot::Outcome::Won;
    bot->giveUp();
    bot.reset();
    window->detach();
    services.detach();
  }
  if (frames.empty()) return;

  // Play ends where the chosen card's scene starts loading behind the load screen: that frame and
  // the new scene's first ones are reported on their own.
  size_t playEnd = frames.size();
  for (size_t i = static_cast<size_t>(kWarmFrames); i < frames.size(); ++i)
    if (frames[i].sceneLoad) {
      playEnd = i;
      break;
    }
  double switchMs = 0, afterSwitchMax = 0;
  for (size_t i = playEnd; i < frames.size(); ++i)
    (i == playEnd ? switchMs : afterSwitchMax) = std::max(i == playEnd ? switchMs : afterSwitchMax, frames[i].wallMs);
  std::vector<double> wall, cpu, mainCpu;
  double draws = 0, triangles = 0, drawsMax = 0, trianglesMax = 0, gpuWorkFrames = 0, gpuWorkMax = 0, hitObjects = 0;
  for (size_t i = static_cast<size_t>(std::min<long>(kWarmFrames, static_cast<long>(playEnd) - 1)); i < playEnd;
       ++i) {
    const FrameRecord& f = frames[i];
    wall.push_back(f.wallMs);
    cpu.push_back(f.cpuMs);
    mainCpu.push_back(f.mainCpuMs);
    draws += f.draws;
    hitObjects += static_cast<double>(f.hitObjects);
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
  state.counters["hit_objects_per_frame"] = hitObjects / n;
  state.counters["triangles"] = triangles / n;
  state.counters["draws_max"] = drawsMax;
  state.counters["triangles_max"] = trianglesMax;
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["won"] = won ? 1 : 0;
  state.counters["gpu_work_frames"] = gpuWorkFrames;
  state.counters["gpu_work_max_ms"] = gpuWorkMax;
  state.counters["played_frames"] = static_cast<double>(playEnd);
  state.counters["switch_ms"] = switchMs;
  state.counters["after_switch_max_ms"] = afterSwitchMax;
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
      std::fprintf(out, "frame,wall_ms,cpu_ms,main_cpu_ms,draws,triangles,played\n");
      for (size_t i = 0; i < frames.size(); ++i)
        std::fprintf(out, "%zu,%.4f,%.4f,%.4f,%d,%lld,%d\n", i, frames[i].wallMs, frames[i].cpuMs, frames[i].mainCpuMs,
                     frames[i].draws, static_cast<long long>(frames[i].triangles), i < playEnd ? 1 : 0);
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

// Animated objects: the frame cost of 100 / 1,000 / 10,000 objects, each a model with a body
// child, animated by a ClipPlayer (one looping clip, or a cross-fade between two that never ends)
// or by an Animator in a looping state, and the heap allocations per frame (the goal is none).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/allocation_counter.h"
#include "bench/scaling.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

using namespace engine;
using namespace engine::animation;

enum class Setup { Playing, CrossFading, Animator };

void runFrames(benchmark::State& state, Setup setup, const std::string& family) {
  World world;
  FixedStepDriver driver(world);
  content::ContentReport report;
  AnimatorControllerPtr controller = AnimatorControllers::fromText(R"({"format": "hearthward.animator", "version": 1,
      "layers": [{"stateMachine": {"defaultState": "Walk",
        "states": [{"name": "Walk", "clip": "knight_walk", "loop": true}]}}]})",
                                                                   "bench", report);
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    GameObject* model = world.createObject("Model");
    world.createObject("Body", model);
    if (setup == Setup::Animator) {
      model->addComponent<Animator>()->setController(controller);
      continue;
    }
    auto* player = model->addComponent<ClipPlayer>();
    player->clips.emplace_back(std::string("knight_walk"));
    player->clips.emplace_back(std::string("knight_idle"));
    player->play("knight_walk");
    if (setup == Setup::CrossFading) player->crossFade("knight_idle", 1e9f);
  }
  driver.runFrames(3);
  const long before = hw::bench::allocationCount();
  long frames = 0;
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) {
    driver.runFrame();
    ++frames;
  }
  hw::bench::reportPerItem(state, family, timer.stopSeconds(), count);
  state.counters["allocations_per_frame"] = double(hw::bench::allocationCount() - before) / double(frames ? frames : 1);
}

void BM_ClipPlayerFrame(benchmark::State& state) { runFrames(state, Setup::Playing, "clip player"); }
BENCHMARK(BM_ClipPlayerFrame)->Arg(100)->Arg(1000)->Arg(10000);

void BM_ClipPlayerCrossFadeFrame(benchmark::State& state) {
  runFrames(state, Setup::CrossFading, "clip player cross-fade");
}
BENCHMARK(BM_ClipPlayerCrossFadeFrame)->Arg(100)->Arg(1000)->Arg(10000);

void BM_AnimatorFrame(benchmark::State& state) { runFrames(state, Setup::Animator, "animator"); }
BENCHMARK(BM_AnimatorFrame)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

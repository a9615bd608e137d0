// Animated objects: the frame cost of 100 / 1,000 / 10,000 objects, each a model with a body
// child, animated by a ClipPlayer (one looping clip, or a cross-fade between two that never ends)
// or by an Animator in a looping state, and the heap allocations per frame (the goal is none).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// Effect objects made in the frames: each frame makes a model with a body child and a ClipPlayer
// of two clips that plays at once (binding its clips there), and destroys the one made 60 frames
// before. Counter: heap allocations per first play (the binding's lists; goal 0), counted around
// the play calls alone (making the object and its clip list is not the player's part).
void BM_ClipPlayerMadeEachFrame(benchmark::State& state) {
  World world;
  FixedStepDriver driver(world);
  constexpr int kAlive = 60;
  std::vector<Handle<GameObject>> alive(kAlive);
  int next = 0;
  long inPlay = 0;
  auto frame = [&] {
    if (GameObject* old = alive[size_t(next)].get()) world.destroy(old);
    GameObject* model = world.createObject("Effect");
    world.createObject("Body", model);
    auto* player = model->addComponent<ClipPlayer>();
    player->clips.emplace_back(std::string("knight_walk"));
    player->clips.emplace_back(std::string("knight_idle"));
    const long before = hw::bench::allocationCount();
    player->play("knight_walk");
    inPlay += hw::bench::allocationCount() - before;
    alive[size_t(next)] = model;
    next = (next + 1) % kAlive;
    driver.runFrame();
  };
  for (int i = 0; i < 2 * kAlive; ++i) frame();
  inPlay = 0;
  long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocations_per_first_play"] = double(inPlay) / double(frames ? frames : 1);
}
BENCHMARK(BM_ClipPlayerMadeEachFrame);

void BM_ClipPlayerFrame(benchmark::State& state) { runFrames(state, Setup::Playing, "clip player"); }
BENCHMARK(BM_ClipPlayerFrame)->Arg(100)->Arg(1000)->Arg(10000);

void BM_ClipPlayerCrossFadeFrame(benchmark::State& state) {
  runFrames(state, Setup::CrossFading, "clip player cross-fade");
}
BENCHMARK(BM_ClipPlayerCrossFadeFrame)->Arg(100)->Arg(1000)->Arg(10000);

void BM_AnimatorFrame(benchmark::State& state) { runFrames(state, Setup::Animator, "animator"); }
BENCHMARK(BM_AnimatorFrame)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

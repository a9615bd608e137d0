// Objects that turn toward the main camera every frame (BillBoard, Transform_FaceCamera): the cost
// of a frame per object at 100, 1,000 and 10,000 of them. Finding the main camera must not grow
// with the world, so "vs_smallest" should stay near 1.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/scaling.h"
#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"
#include "game/foundation/CoreClassWide.h"
#include "game/presentation/BillBoard.h"
#include "game/presentation/Transform_FaceCamera.h"

namespace {

template <class Facing>
void runFacingFrames(benchmark::State& state, const std::string& family) {
  hw::CoreClassWide classWide;
  {
    engine::World world;
    engine::FixedStepDriver driver(world);
    engine::GameObject* core = world.createObject("Core");
    core->addComponent<hw::Core>();
    core->addComponent<hw::CoreLate>();
    engine::GameObject* cam = world.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<engine::Camera>();
    cam->transform().setPosition({0, 10, -20});
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
      engine::GameObject* go = world.createObject("facing");
      go->transform().setPosition({float(i % 100), 0, float(i / 100)});
      go->addComponent<Facing>();
    }
    driver.runFrames(3);  // started and registered
    hw::bench::LoopTimer timer;
    timer.start();
    for (auto _ : state) {
      cam->transform().setPosition({0, 10, -20 + float(state.iterations() % 7)});
      driver.runFrame();
    }
    const double cpuSeconds = timer.stopCpuSeconds();
    hw::bench::reportPerItem(state, family, timer.stopSeconds(), count);
    hw::bench::reportCpuPerItem(state, family, cpuSeconds, count);
  }
}

void BM_BillBoardFrame(benchmark::State& state) { runFacingFrames<hw::BillBoard>(state, "BillBoard"); }
BENCHMARK(BM_BillBoardFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FaceCameraFrame(benchmark::State& state) {
  runFacingFrames<hw::Transform_FaceCamera>(state, "Transform_FaceCamera");
}
BENCHMARK(BM_FaceCameraFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

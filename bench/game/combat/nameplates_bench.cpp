// Floating nameplates: one frame's placement of 80 nameplates in view (projection, the view-cone
// test, up to 11 separation passes, the smoothing), with the monsters standing in a tight crowd so
// that the boxes overlap; and the separation passes alone. Goal: 0 heap allocations a frame.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "engine/core/log.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "tests/game/combat/hud/HudWorld.h"

namespace hw::test {
namespace {

void BM_PlacementOf80NameplatesInView(benchmark::State& state) {
  engine::log::setEnabled(false);
  HudWorld w;
  FloatingNameplates_Manager::ResetInstance_forTests();
  w.world.screenWidth = 1280;
  w.world.screenHeight = 720;
  w.camera->transform().setPosition({0, 6, -14});
  w.camera->transform().setRotation(engine::lookRotation(glm::normalize(glm::vec3(0, -0.35f, 1))));
  auto* area = w.rect("Area", nullptr, {0, 0}, {0, 0}, {0, 0}, {1280, 720});
  engine::GameObject* go = w.world.createObject("Nameplates", nullptr, false);
  auto* manager = go->addComponent<FloatingNameplates_Manager>();
  manager->_monsterNameplatePrefab = w.nameplateTemplate();
  manager->_area = area;
  go->setActive(true);
  for (int i = 0; i < 80; ++i)
    manager->CreateNameplate_forChar(
        *w.hudCharacter("m", 100, {static_cast<float>(i % 10) - 4.5f, 0, static_cast<float>(i / 10)}));
  w.run(10);
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long before = hw::bench::allocationCount();
    manager->Spread_Nameplates();
    allocations += hw::bench::allocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
  FloatingNameplates_Manager::ResetInstance_forTests();
  engine::log::setEnabled(true);
}
BENCHMARK(BM_PlacementOf80NameplatesInView)->Unit(benchmark::kMicrosecond);

void BM_SeparationPassesFor80Boxes(benchmark::State& state) {
  std::vector<SpreadableInfo> boxes(80);
  std::vector<SpreadableInfo*> list;
  for (SpreadableInfo& b : boxes) list.push_back(&b);
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < boxes.size(); ++i)
      boxes[i]._rect = {static_cast<float>(i % 10) * 30.0f, static_cast<float>(i / 10) * 30.0f, 50, 50};
    const long before = hw::bench::allocationCount();
    nameplate_spreading::spread(list);
    allocations += hw::bench::allocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_SeparationPassesFor80Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw::test

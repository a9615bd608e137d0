// Floating nameplates: one frame's placement of 80 nameplates in view (projection, the view-cone
// test, up to 11 separation passes, the smoothing), with the monsters standing in a tight crowd so
// that the boxes overlap; and the separation passes alone. Goal: 0 heap allocations a frame.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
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
  nameplate_spreading::SpreadScratch scratch;
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < boxes.size(); ++i)
      boxes[i]._rect = {static_cast<float>(i % 10) * 30.0f, static_cast<float>(i / 10) * 30.0f, 50, 50};
    const long before = hw::bench::allocationCount();
    nameplate_spreading::spread(list, scratch);
    allocations += hw::bench::allocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_SeparationPassesFor80Boxes)->Unit(benchmark::kMicrosecond);

// The separation of N nameplate-sized boxes (50 x 50) strewn over a 1280 x 720 screen (/0) or over
// a field ten screens wide (/1, boxes mostly apart), by the sorted separation the game runs
// (pairwise:0) and by the plain pairwise walk over every later box (pairwise:1), which gives the
// same boxes.
void BM_SeparationOfManyBoxes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const float wide = state.range(1) ? 12800.0f : 1280.0f;
  const bool pairwise = state.range(2) != 0;
  std::vector<SpreadableInfo> boxes(static_cast<size_t>(count));
  std::vector<glm::vec2> at;
  engine::Random rng(5);
  for (int i = 0; i < count; ++i) at.push_back({rng.range(0.0f, wide), rng.range(0.0f, 720.0f)});
  std::vector<SpreadableInfo*> list;
  for (SpreadableInfo& b : boxes) list.push_back(&b);
  nameplate_spreading::SpreadScratch scratch;
  for (auto _ : state) {
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]._rect = {at[i].x, at[i].y, 50, 50};
    if (!pairwise) {
      nameplate_spreading::spread(list, scratch);
      continue;
    }
    for (int p = 0; p < nameplate_spreading::passesFor(count); ++p) {
      for (SpreadableInfo* e : list) e->_accumOffset = glm::vec2(0);
      for (size_t i = 0; i < list.size(); ++i)
        if (!list[i]->_isFixed) nameplate_spreading::ComputeOffset_atIter(list, *list[i], static_cast<int>(i));
      for (SpreadableInfo* e : list) {
        e->_rect.x += e->_accumOffset.x;
        e->_rect.y += e->_accumOffset.y;
      }
    }
  }
}
BENCHMARK(BM_SeparationOfManyBoxes)
    ->ArgNames({"boxes", "wide", "pairwise"})
    ->ArgsProduct({{1000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw::test

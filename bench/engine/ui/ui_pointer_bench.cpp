// The UI's pointer step (UiSystem::processInput) with the mouse over a HUD-sized tree: a canvas of
// 40 panels of 24 images each (1,000 objects), and a second canvas of 80 nameplate-sized pictures.
// - StillMouse: nothing moves; the hover is tested only when something under it changed.
// - StillMouseBesideMovingPlates: the nameplates move every frame (as they follow their
//   characters): the plates' canvas is walked again each frame, the HUD's is not.
// - StillMouseBesideMovingDisplayPlates: the same with plates that take no pointers (raycast
//   target off, as a nameplate that only shows): their moves change no hit, so nothing is walked.
// - MovingMouse: the mouse moves every frame, so every canvas is walked every frame (what the
//   hover cost every frame before it heard of changes).
// Counters: canvas walks a frame, heap allocations a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;
using namespace engine::ui;

struct Hud {
  World world;
  UiSystem* ui = nullptr;
  std::vector<RectTransform*> plates;

  static GameObject* canvas(World& w, const char* name, int order) {
    GameObject* go = w.createObject(name);
    go->addComponent<RectTransform>();
    go->addComponent<Canvas>()->sortingOrder = order;
    return go;
  }
  static RectTransform* rect(World& w, GameObject* parent, glm::vec2 at, glm::vec2 size) {
    auto* rt = w.createObject("r", parent)->addComponent<RectTransform>();
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(at);
    return rt;
  }
  explicit Hud(bool platesTakePointers = true) {
    world.screenWidth = 1280;
    world.screenHeight = 720;
    ui = &UiSystem::ensure(world);
    GameObject* plateCanvas = canvas(world, "Plates", 0);
    for (int i = 0; i < 80; ++i) {
      RectTransform* p = rect(world, plateCanvas, {float(i % 10) * 60 - 300, float(i / 10) * 40 - 160}, {50, 12});
      p->gameObject().addComponent<engine::ui::Image>()->raycastTarget = platesTakePointers;
      plates.push_back(p);
    }
    GameObject* hud = canvas(world, "HUD", 5);
    for (int p = 0; p < 40; ++p) {
      RectTransform* panel = rect(world, hud, {float(p % 8) * 150 - 560, float(p / 8) * 130 - 280}, {140, 120});
      for (int k = 0; k < 24; ++k)
        rect(world, &panel->gameObject(), {float(k % 6) * 22 - 55, float(k / 6) * 28 - 42}, {20, 24})
            ->gameObject()
            .addComponent<engine::ui::Image>();
    }
    world.input().mouseMove({1270, 710});  // over nothing of the HUD
    frame();
  }
  void frame() {
    world.input().beginFrame();
    world.input().applyQueued();
    ui->refreshCanvases();
    ui->processInput();
  }
};

template <class Move>
void run(benchmark::State& state, Hud& h, Move move) {
  for (int i = 0; i < 64; ++i) {  // warm
    move(i);
    h.frame();
  }
  const long allocations = hw::bench::allocationCount();
  const uint64_t walks = h.ui->canvasWalks();
  long frames = 0;
  for (auto _ : state) {
    move(int(frames));
    h.frame();
    ++frames;
  }
  const double n = double(frames ? frames : 1);
  state.counters["canvas_walks_per_frame"] = double(h.ui->canvasWalks() - walks) / n;
  state.counters["allocations_per_frame"] = double(hw::bench::allocationCount() - allocations) / n;
}

void BM_PointerStepStillMouse(benchmark::State& state) {
  Hud h;
  run(state, h, [](int) {});
}
BENCHMARK(BM_PointerStepStillMouse);

void movePlates(Hud& h, int f) {
  for (size_t i = 0; i < h.plates.size(); ++i) {
    const glm::vec2 at = h.plates[i]->anchoredPosition();
    h.plates[i]->setAnchoredPosition({at.x, at.y + ((f & 1) ? 0.5f : -0.5f)});
  }
}

void BM_PointerStepStillMouseBesideMovingPlates(benchmark::State& state) {
  Hud h;
  run(state, h, [&](int f) { movePlates(h, f); });
}
BENCHMARK(BM_PointerStepStillMouseBesideMovingPlates);

void BM_PointerStepStillMouseBesideMovingDisplayPlates(benchmark::State& state) {
  Hud h(false);
  run(state, h, [&](int f) { movePlates(h, f); });
}
BENCHMARK(BM_PointerStepStillMouseBesideMovingDisplayPlates);

void BM_PointerStepMovingMouse(benchmark::State& state) {
  Hud h;
  run(state, h, [&](int f) { h.world.input().mouseMove({640.0f + float(f % 64), 300}); });
}
BENCHMARK(BM_PointerStepMovingMouse);

}  // namespace

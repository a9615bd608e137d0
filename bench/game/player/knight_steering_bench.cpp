// The knight steered on the "Test Field" (the knight sample's world: the knight template, its
// camera rig, the HUD with the movement surface, four buttons and the health bar): a finger held
// on the screen, moved every 3 s between the screen points of two spots 9 m apart, so the knight
// keeps walking and its touch path is sent again every 0.1 s, each send leaving a marker and
// replaying the highlight. The camera rig is held still here (with a following camera a finger
// held on one screen point leads the knight on and on). Against the same frame with the knight
// standing: the difference is the steering's share of a frame. Steady state: 0 heap allocations
// per frame (the finger's move every 180 frames is the input queue's, not the steering's).
#include <benchmark/benchmark.h>

#include <glm/vec3.hpp>

#include "bench/allocation_counter.h"
#include "bench/game/combat/counted_frames.h"
#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerCamera_Follow.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "tests/apps/knight_sample_world.h"

namespace hw::test {
namespace {

constexpr glm::vec3 kPointA{-3, 0, -14}, kPointB{6, 0, -15};
constexpr int kSwitchFrames = 180;

/// The sample's world with a finger held on the screen point of one spot, then of the other.
struct SteeredKnight {
  KnightSampleWorld w{1280, 720, false};
  int64_t frame = 0;

  SteeredKnight() {
    PlayerCharacter* knight = w.sample->knight();
    engine::Camera* cam = knight ? knight->playerCamera() : nullptr;
    engine::Transform* rig = cam ? &cam->transform() : nullptr;
    while (rig && rig->parent()) rig = rig->parent();  // the camera's topmost parent
    if (auto* follow = rig ? rig->gameObject().getComponent<PlayerCamera_Follow>() : nullptr) follow->follow(nullptr);
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      if (frame % kSwitchFrames == 0) {
        PlayerCharacter* knight = w.sample->knight();
        if (engine::Camera* cam = knight ? knight->playerCamera() : nullptr) {
          const glm::vec3 s = cam->worldToScreenPoint((frame / kSwitchFrames) % 2 == 0 ? kPointA : kPointB);
          if (frame == 0)
            w.world.input().fingerDown(0, {s.x, s.y});
          else
            w.world.input().fingerMove(0, {s.x, s.y});
        }
      }
      w.run(1);
      ++frame;
    }
  }
};

void BM_FrameWithTheKnightSteeredByAHeldFinger(benchmark::State& state) {
  engine::log::setEnabled(false);
  SteeredKnight s;
  s.run(1200);  // two full back-and-forth walks: every pool and buffer is warm
  const int64_t sendsBefore = s.w.sample->knight()->playerLocomotion()->touchDestinationCount();
  hw::bench::runCountedFrames(state, s);
  PlayerKnightLocomotion* loco = s.w.sample->knight()->playerLocomotion();
  state.counters["sends"] = static_cast<double>(loco->touchDestinationCount() - sendsBefore);
  state.counters["pooled_markers"] = NavDestionation_Marker::pooledCount();
  engine::log::setEnabled(true);
}
BENCHMARK(BM_FrameWithTheKnightSteeredByAHeldFinger)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTheKnightStanding(benchmark::State& state) {
  engine::log::setEnabled(false);
  KnightSampleWorld w(1280, 720, false);
  w.run(1200);
  hw::bench::runCountedFrames(state, w);
  engine::log::setEnabled(true);
}
BENCHMARK(BM_FrameWithTheKnightStanding)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw::test

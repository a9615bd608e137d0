// Navigation query costs on the obstacle course. Goals: paths in tens of microseconds,
// connectivity well under a microsecond, 200 monsters re-pathing in one frame under 2 ms, a walker
// re-pathing every 0.1 s through its path requester with no heap allocation in a steady frame.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph_builder.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_seeker.h"
#include "engine/navigation/nav_system.h"
#include "engine/navigation/nav_tag_volume.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "tests/support/obstacle_course.h"

namespace {

using namespace engine;
using namespace engine::navigation;

struct Course : hw::test::ObstacleCourseScene {
  Course() {
    if (nav.graphCount() != 1) std::abort();
  }
  const NavGraphBuilder& builder() const { return *find("Navigation")->getComponent<NavGraphBuilder>(); }
};

Course& course() {
  static Course c;
  return c;
}

void BM_NearestPoint(benchmark::State& state) {
  Course& c = course();
  Random random(1);
  for (auto _ : state) {
    glm::vec3 p(random.range(-28.0f, 28.0f), 1, random.range(-28.0f, 28.0f));
    benchmark::DoNotOptimize(c.nav.nearest(p));
  }
}
BENCHMARK(BM_NearestPoint);

void BM_NearestPointWithHint(benchmark::State& state) {
  Course& c = course();
  NearestPoint last = c.nav.nearest({10, 0, -20});
  float x = 10;
  for (auto _ : state) {
    x = x > 12 ? 10 : x + 0.01f;  // a walker moving a little each frame
    last = c.nav.nearest({x, 0, -20}, kAnyGraph, kAnyTag, last.node);
    benchmark::DoNotOptimize(last);
  }
}
BENCHMARK(BM_NearestPointWithHint);

void BM_Path50mAroundTheWall(benchmark::State& state) {
  Course& c = course();
  PathRequest r;
  r.start = {-22, 0, -20};
  r.end = {-20, 0, 20};  // about 50 m of path through the gap
  r.tagMask = 2;
  double length = 0;
  int step = 0;
  for (auto _ : state) {
    // The start moves a tenth of a millimetre a time (4,096 places): the nearest-point memos do
    // not answer the same start again and again.
    r.start.x = -22 + 1e-4f * float(step++ % 4096);
    auto p = c.nav.computePath(r);
    length = p->length();
    benchmark::DoNotOptimize(p);
  }
  state.counters["path m"] = length;
}
BENCHMARK(BM_Path50mAroundTheWall);

void BM_Connectivity(benchmark::State& state) {
  Course& c = course();
  NavNode a = c.nav.nearest({-22, 0, -20}).node, b = c.nav.nearest({-20, 0, 20}).node;
  benchmark::DoNotOptimize(c.nav.isPathPossible(a, b, 2));  // builds the regions for this mask
  for (auto _ : state) benchmark::DoNotOptimize(c.nav.isPathPossible(a, b, 2));
}
BENCHMARK(BM_Connectivity);

void BM_200MonstersRepathOneFrame(benchmark::State& state) {
  Course& c = course();
  Random random(3);
  std::vector<PathRequest> requests(200);
  for (PathRequest& r : requests) {
    r.start = {random.range(-28.0f, 28.0f), 0, random.range(-28.0f, -2.0f)};
    r.end = {random.range(-28.0f, 28.0f), 0, random.range(2.0f, 28.0f)};
    r.tagMask = 7;
  }
  int step = 0;
  for (auto _ : state) {
    const float shift = 1e-4f * float(step++ % 4096);  // searched anew (see above)
    for (PathRequest& r : requests) {
      r.end.x += shift;
      benchmark::DoNotOptimize(c.nav.computePath(r));
      r.end.x -= shift;
    }
  }
}
BENCHMARK(BM_200MonstersRepathOneFrame)->Unit(benchmark::kMillisecond);

// The same 200 paths into kept path objects, searched and string-pulled by the graph's own copy
// (0) or by Detour's own calls (1): the same corridors and corners, the cost of each way; and
// the same requests asked again unchanged (2).
void BM_200PathsOwnOrDetour(benchmark::State& state) {
  Course& c = course();
  const bool detour = state.range(0) == 1, again = state.range(0) == 2;
  Random random(3);
  std::vector<NavPath> paths(200);
  for (NavPath& p : paths) {
    p.request.start = {random.range(-28.0f, 28.0f), 0, random.range(-28.0f, -2.0f)};
    p.request.end = {random.range(-28.0f, 28.0f), 0, random.range(2.0f, 28.0f)};
    p.request.tagMask = 7;
  }
  const NavGraph& graph = *c.nav.graph(0);
  int step = 0;
  for (auto _ : state) {
    const float shift = again ? 0.0f : 1e-4f * float(step++ % 4096);  // searched anew (see above)
    for (NavPath& p : paths) {
      p.request.end.x += shift;
      graph.computePath(p, detour);
      p.request.end.x -= shift;
      benchmark::DoNotOptimize(p.corners.data());
    }
  }
  state.counters["own_copy"] = graph.searchesOwnCopy() && !detour ? 1 : 0;
}
BENCHMARK(BM_200PathsOwnOrDetour)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RetagGapAndRefreshConnectivity(benchmark::State& state) {
  Course& c = course();
  NavRegion closed = NavRegion::box({0, 0, 0}, {2, 3, 1.5f}, 0, 0), open = closed;
  open.tag = 1;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(c.nav.applyRegion(flip ? closed : open));
  }
  c.nav.applyRegion(open);
}
BENCHMARK(BM_RetagGapAndRefreshConnectivity);

void BM_BuildGraph(benchmark::State& state) {
  Course& c = course();
  NavBuildInput input;
  const uint32_t layers = c.builder().layerMask();
  for (physics::Collider* col : c.world.findAll<physics::Collider>())
    if (!col->isTrigger && ((layers >> col->gameObject().layer()) & 1u)) col->appendWorldTriangles(input.triangles);
  for (NavTagVolume* v : c.world.findAll<NavTagVolume>()) input.volumes.push_back(v->region());
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(NavGraph::build(input, c.builder().settings, &error));
}
BENCHMARK(BM_BuildGraph)->Unit(benchmark::kMillisecond);

// One frame of a walker whose requester re-paths every 0.1 s (every sixth frame) toward a point that
// moves around the course, the mover stepped by hand, plus the world's frame (the late phase
// computes the queued path). Reports the heap allocations per frame once warm.
void BM_WalkerRepathEveryTenthOfASecond(benchmark::State& state) {
  Course& c = course();
  GameObject* g = c.world.createObject("walker");
  g->transform().setPosition({10, 0, -10});
  auto* mover = g->addComponent<NavMover>();
  mover->canMove = false;
  auto* seeker = g->addComponent<NavSeeker>();
  seeker->traversableTags = 2;
  mover->teleport({10, 0, -10});
  const glm::vec3 goals[] = {{-10, 0, 10}, {10, 0, 8}, {-12, 0, -8}, {12, 0, -12}};
  long frame = 0;
  auto step = [&] {
    if (frame % 6 == 0) {
      PathRequest r;
      r.start = mover->position();
      r.end = goals[(frame / 240) % 4];
      r.tagMask = r.nearestTagMask = 2;
      seeker->startPath(r);
    }
    glm::vec3 next;
    glm::quat rot;
    mover->movementUpdate(1.0f / 60, next, rot);
    mover->finalizeMovement(next, rot);
    c.world.step(1.0 / 60);
    ++frame;
  };
  for (int i = 0; i < 600; ++i) step();  // warm: every goal reached once, every buffer at its size
  const long before = hw::bench::allocationCount();
  long frames = 0;
  for (auto _ : state) {
    step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(hw::bench::allocationCount() - before) / double(std::max(1L, frames));
  c.world.destroy(g);
  c.world.step(1.0 / 60);
}
BENCHMARK(BM_WalkerRepathEveryTenthOfASecond);

}  // namespace

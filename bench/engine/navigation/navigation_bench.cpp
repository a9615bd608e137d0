// Navigation query costs on the obstacle course. Goals: paths in tens of microseconds,
// connectivity well under a microsecond, 200 monsters re-pathing in one frame under 2 ms.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph_builder.h"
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
  for (auto _ : state) {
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
  for (auto _ : state)
    for (const PathRequest& r : requests) benchmark::DoNotOptimize(c.nav.computePath(r));
}
BENCHMARK(BM_200MonstersRepathOneFrame)->Unit(benchmark::kMillisecond);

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

}  // namespace

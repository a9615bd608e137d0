// Per-frame geometry queries: tetrahedral point location (the camera and sky probes) and spline
// queries by fraction of length (spawner links along their splines).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/core/world.h"
#include "game/foundation/geometry/DelaunayMesh.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"
#include "tools/geometry_bake/delaunay_bake.h"

namespace {

// About 2,000 tetrahedra over a probe volume of 40 x 10 x 40.
struct ProbeMesh {
  // Declared before mesh, which is a plain pointer to a component on an object created in this
  // world, so the two must live and die together.
  engine::World world;
  hw::DelaunayMesh* mesh = nullptr;
  ProbeMesh() {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(0, 1);
    std::vector<glm::vec3> pts;
    for (int i = 0; i < 345; ++i) pts.emplace_back(u(rng) * 40, u(rng) * 10, u(rng) * 40);
    const auto baked = hw::bake::bakeDelaunayMesh(pts);
    mesh = world.createObject("probes")->addComponent<hw::DelaunayMesh>();
    // A failed bake or a mesh that refuses the data ends the process here, so the benchmarks below
    // can use the pointer without a check.
    if (!baked.ok || !hw::geometry_content::applyTo(*mesh, baked.mesh)) std::abort();
  }
  static ProbeMesh& get() {
    // Built on the first call and then shared by both walk benchmarks; each calls this before its
    // loop, which keeps the bake out of the timing.
    static ProbeMesh m;
    return m;
  }
};

void BM_TetraWalk_FromPreviousFrame(benchmark::State& state) {
  const hw::DelaunayMesh& mesh = *ProbeMesh::get().mesh;
  // Kept outside the loop so that a query can start from the tetrahedron the previous one ended
  // in.
  int32_t ix = mesh.centralTetra();
  glm::vec4 w;
  float t = 0;
  for (auto _ : state) {
    // A camera orbiting inside the probe volume, moving about 0.1 units a frame.
    t += 0.01f;
    // x and z stay within 8 to 32 and y within 2 to 8, clear of the volume's faces.
    const glm::vec3 p(20 + 12 * std::cos(t), 5 + 3 * std::sin(2.3f * t), 20 + 12 * std::sin(t));
    mesh.getCurrTetra_andBarycentric(ix, p, w);
    benchmark::DoNotOptimize(w);
  }
  state.counters["tetras"] = mesh.tetrasCount();
}
BENCHMARK(BM_TetraWalk_FromPreviousFrame);

void BM_TetraWalk_FromCentralTetra(benchmark::State& state) {
  const hw::DelaunayMesh& mesh = *ProbeMesh::get().mesh;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.05f, 0.95f);
  std::vector<glm::vec3> targets;
  for (int i = 0; i < 1024; ++i) targets.emplace_back(u(rng) * 40, u(rng) * 10, u(rng) * 40);
  size_t k = 0;
  int64_t gaveUp = 0;
  glm::vec4 w;
  for (auto _ : state) {
    // Reset for each query, so no walk profits from the one before it.
    int32_t ix = mesh.centralTetra();
    // The mask wraps the index because 1024 is a power of two: query 1024 reads target 0 again.
    mesh.getCurrTetra_andBarycentric(ix, targets[k++ & 1023], w);
    // Barycentric weights of a located point sum to 1, so all zeros can only mean that no
    // tetrahedron was found.
    gaveUp += w == glm::vec4(0);
    benchmark::DoNotOptimize(w);
  }
  state.counters["tetras"] = mesh.tetrasCount();
  state.counters["gave_up"] = benchmark::Counter(static_cast<double>(gaveUp), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TetraWalk_FromCentralTetra);

void BM_SplinePointByFraction_50Curves(benchmark::State& state) {
  engine::World world;
  auto* go = world.createObject("road");
  go->transform().setPosition({3, 0, -2});
  auto* spline = go->addComponent<hw::Tarnwick_CubicSpline>();
  hw::geometry_content::SplineRecord rec;
  float total = 0;
  glm::vec3 at(0);
  for (int i = 0; i < 50; ++i) {
    const glm::vec3 next = at + glm::vec3(4, 0.2f * (i % 3), 1.5f * ((i % 2) ? 1 : -1));
    // The straight distance between the curve's ends: sqrt(16 + 2.25), about 4.27, for the first.
    const float len = glm::length(next - at);
    rec.curves.push_back({{at, at + glm::vec3(1, 1, 0), next - glm::vec3(1, -1, 0), next},
                          hw::CurveTangentMode::MirrorTangent_ofPrevCurve,
                          len});
    total += len;
    at = next;
  }
  rec.spline_totalCachedLength = total;
  hw::geometry_content::applyTo(*spline, rec);
  float p = 0;
  for (auto _ : state) {
    p += 0.0137f;
    // Subtracting 1 instead of resetting to 0 keeps the remainder: 73 steps reach about 1.0001, so
    // the next pass samples slightly shifted fractions.
    if (p > 1) p -= 1;
    benchmark::DoNotOptimize(spline->getPointWorld_alongSpline(p));
  }
}
BENCHMARK(BM_SplinePointByFraction_50Curves);

}  // namespace

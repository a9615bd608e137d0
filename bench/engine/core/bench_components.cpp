// Component access with 1 / 6 / 12 / 24 components on an object: getComponent<T> (the object's
// index by registered class) for the last component and for a class that is not there, next to
// the walks it replaced: over the list comparing registry entries, and casting each component.
// getComponent must stay flat in N ("cpu_vs_1" near 1); both walks grow with N, and the cast pays
// a type-name compare for every failed cast. Times are the loop's CPU time (steadier than wall
// time on a shared machine).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

#include "bench/scaling.h"
#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace {

template <int K>
struct Part : engine::Component {};
template <int K>
struct Special : Part<K> {};
struct NotAdded : engine::Component {};

template <int... K>
void registerParts(std::integer_sequence<int, K...>) {
  auto& r = engine::TypeRegistry::instance();
  (r.add<Part<K>, engine::Component>("BenchPart" + std::to_string(K), "Bench"), ...);
  (r.add<Special<K>, Part<K>>("BenchSpecial" + std::to_string(K), "Bench"), ...);
  r.add<NotAdded, engine::Component>("BenchNotAdded", "Bench");
}

template <int... K>
void addParts(engine::GameObject* go, int count, std::integer_sequence<int, K...>) {
  int i = 0;
  ((i++ < count ? (void)go->addComponent<Special<K>>() : (void)0), ...);
}

constexpr auto kParts = std::make_integer_sequence<int, 24>{};

// An object carrying Special<0..N-1>, every class registered first.
struct Carrier {
  engine::World world;
  engine::GameObject* go = nullptr;
  explicit Carrier(int n) {
    engine::registerCoreTypes();
    registerParts(kParts);
    go = world.createObject("o");
    addParts(go, n, kParts);
  }
};

// Runs `lookup` in the benchmark loop and reports "cpu_ns_per_lookup" and "cpu_vs_1" (that over
// the same family's figure at its first size, one component). Google Benchmark reruns a case
// while it settles the iteration count; the smallest size's last run is the one kept.
template <class Lookup>
void timeLookups(benchmark::State& state, const std::string& family, int components, Lookup lookup) {
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) benchmark::DoNotOptimize(lookup());
  const double cpu = timer.stopCpuSeconds();
  const double iterations = double(state.iterations() ? state.iterations() : 1);
  const double ns = cpu * 1e9 / iterations;
  static std::map<std::string, std::pair<int, double>> smallest;
  auto it = smallest.try_emplace(family, components, ns).first;
  if (it->second.first == components) it->second.second = ns;
  state.counters["components"] = components;
  state.counters["cpu_ns_per_lookup"] = ns;
  state.counters["cpu_vs_1"] = it->second.second > 0 ? ns / it->second.second : 0;
}

// The lookup asks for the base class of the last component.
template <int N>
void BM_GetComponent_Last(benchmark::State& state) {
  Carrier c(N);
  timeLookups(state, "last", N, [&] { return c.go->getComponent<Part<N - 1>>(); });
}

// A registered class that no component here is an instance of.
template <int N>
void BM_GetComponent_Absent(benchmark::State& state) {
  Carrier c(N);
  timeLookups(state, "absent", N, [&] { return c.go->getComponent<NotAdded>(); });
}

// The walk getComponent made before the index: over the list, comparing registry entries.
template <class T>
T* registryWalk(const engine::GameObject& go) {
  for (engine::Component* c : go.components())
    if (T* t = engine::GameObject::match<T>(c); t && c->alive()) return t;
  return nullptr;
}

template <int N>
void BM_GetComponent_RegistryWalk(benchmark::State& state) {
  Carrier c(N);
  timeLookups(state, "registry walk", N, [&] { return registryWalk<Part<N - 1>>(*c.go); });
}

template <class T>
T* castSearch(const engine::GameObject& go) {
  for (engine::Component* c : go.components())
    if (auto* t = dynamic_cast<T*>(c); t && c->alive()) return t;
  return nullptr;
}

template <int N>
void BM_GetComponent_CastPerComponent(benchmark::State& state) {
  Carrier c(N);
  timeLookups(state, "cast walk", N, [&] { return castSearch<Part<N - 1>>(*c.go); });
}

BENCHMARK_TEMPLATE(BM_GetComponent_Last, 1);
BENCHMARK_TEMPLATE(BM_GetComponent_Last, 6);
BENCHMARK_TEMPLATE(BM_GetComponent_Last, 12);
BENCHMARK_TEMPLATE(BM_GetComponent_Last, 24);
BENCHMARK_TEMPLATE(BM_GetComponent_Absent, 1);
BENCHMARK_TEMPLATE(BM_GetComponent_Absent, 6);
BENCHMARK_TEMPLATE(BM_GetComponent_Absent, 12);
BENCHMARK_TEMPLATE(BM_GetComponent_Absent, 24);
BENCHMARK_TEMPLATE(BM_GetComponent_RegistryWalk, 1);
BENCHMARK_TEMPLATE(BM_GetComponent_RegistryWalk, 6);
BENCHMARK_TEMPLATE(BM_GetComponent_RegistryWalk, 12);
BENCHMARK_TEMPLATE(BM_GetComponent_RegistryWalk, 24);
BENCHMARK_TEMPLATE(BM_GetComponent_CastPerComponent, 1);
BENCHMARK_TEMPLATE(BM_GetComponent_CastPerComponent, 6);
BENCHMARK_TEMPLATE(BM_GetComponent_CastPerComponent, 12);
BENCHMARK_TEMPLATE(BM_GetComponent_CastPerComponent, 24);

}  // namespace

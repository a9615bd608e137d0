// Component access: getComponent<T> for the last of N components on an object, by the registry's
// type entries, next to the cast-per-component search it replaced. The registry lookup should
// stay flat in N (a few nanoseconds per component passed); the cast search grows with N and pays
// a type-name compare for every failed cast.
#include <benchmark/benchmark.h>

#include <utility>

#include "engine/core/register_types.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace {

template <int K>
struct Part : engine::Component {};
template <int K>
struct Special : Part<K> {};

template <int... K>
void registerParts(std::integer_sequence<int, K...>) {
  auto& r = engine::TypeRegistry::instance();
  (r.add<Part<K>, engine::Component>("BenchPart" + std::to_string(K), "Bench"), ...);
  (r.add<Special<K>, Part<K>>("BenchSpecial" + std::to_string(K), "Bench"), ...);
}

template <int... K>
void addParts(engine::GameObject* go, int count, std::integer_sequence<int, K...>) {
  int i = 0;
  ((i++ < count ? (void)go->addComponent<Special<K>>() : (void)0), ...);
}

constexpr auto kParts = std::make_integer_sequence<int, 24>{};

// The object carries Special<0..N-1>; the lookup asks for the base class of the last one.
template <int N>
void BM_GetComponent_Registry(benchmark::State& state) {
  engine::registerCoreTypes();
  registerParts(kParts);
  engine::World world;
  engine::GameObject* go = world.createObject("o");
  addParts(go, N, kParts);
  for (auto _ : state) benchmark::DoNotOptimize(go->getComponent<Part<N - 1>>());
  state.counters["components"] = N;
}

template <class T>
T* castSearch(const engine::GameObject& go) {
  for (engine::Component* c : go.components())
    if (auto* t = dynamic_cast<T*>(c); t && c->alive()) return t;
  return nullptr;
}

template <int N>
void BM_GetComponent_CastPerComponent(benchmark::State& state) {
  engine::World world;
  engine::GameObject* go = world.createObject("o");
  addParts(go, N, kParts);
  for (auto _ : state) benchmark::DoNotOptimize(castSearch<Part<N - 1>>(*go));
  state.counters["components"] = N;
}

BENCHMARK_TEMPLATE(BM_GetComponent_Registry, 1);
BENCHMARK_TEMPLATE(BM_GetComponent_Registry, 6);
BENCHMARK_TEMPLATE(BM_GetComponent_Registry, 12);
BENCHMARK_TEMPLATE(BM_GetComponent_Registry, 24);
BENCHMARK_TEMPLATE(BM_GetComponent_CastPerComponent, 1);
BENCHMARK_TEMPLATE(BM_GetComponent_CastPerComponent, 6);
BENCHMARK_TEMPLATE(BM_GetComponent_CastPerComponent, 12);
BENCHMARK_TEMPLATE(BM_GetComponent_CastPerComponent, 24);

}  // namespace

// The two lookups every system makes many times a frame: reading a checked handle (Handle<T>::get,
// which also backs InterfaceHandle and Delegate calls) and finding a world service by type
// (World::service<T>). Handles: 1,000 / 10,000 live components read in a shuffled order (a
// system's registry is not in slot order), and handles whose objects were destroyed. Services: a
// world with eight services attached, asking for one that is there and one that is not. Times are
// the loop's CPU time per lookup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "bench/scaling.h"
#include "engine/core/world.h"

namespace {

using namespace engine;

struct Piece : Component {
  int value = 1;
};

template <class Read>
void timePerLookup(benchmark::State& state, double lookupsPerIteration, Read read) {
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) benchmark::DoNotOptimize(read());
  const double cpu = timer.stopCpuSeconds();
  const double lookups = double(state.iterations() ? state.iterations() : 1) * lookupsPerIteration;
  state.counters["cpu_ns_per_lookup"] = cpu * 1e9 / lookups;
}

std::vector<Handle<Piece>> makePieces(World& world, int count) {
  std::vector<Handle<Piece>> handles;
  handles.reserve(size_t(count));
  for (int i = 0; i < count; ++i) handles.push_back(world.createObject("p")->addComponent<Piece>());
  std::mt19937 rng(7);  // seeded: the same order every run
  std::shuffle(handles.begin(), handles.end(), rng);
  return handles;
}

void BM_HandleGetLive(benchmark::State& state) {
  World world;
  const std::vector<Handle<Piece>> handles = makePieces(world, int(state.range(0)));
  timePerLookup(state, double(handles.size()), [&] {
    int sum = 0;
    for (const Handle<Piece>& h : handles)
      if (Piece* p = h.get()) sum += p->value;
    return sum;
  });
}
BENCHMARK(BM_HandleGetLive)->Arg(1000)->Arg(10000);

void BM_HandleGetDestroyed(benchmark::State& state) {
  World world;
  const std::vector<Handle<Piece>> handles = makePieces(world, int(state.range(0)));
  for (const Handle<Piece>& h : handles) world.destroy(&h->gameObject());
  world.step(1.0 / 60);  // freed: every handle now reads absent
  timePerLookup(state, double(handles.size()), [&] {
    int present = 0;
    for (const Handle<Piece>& h : handles) present += h ? 1 : 0;
    return present;
  });
}
BENCHMARK(BM_HandleGetDestroyed)->Arg(1000);

template <int K>
struct Service {
  int value = K;
};
struct Missing {};

template <int... K>
void attachAll(World& world, std::tuple<Service<K>...>& services) {
  (world.attachService(&std::get<Service<K>>(services)), ...);
}

void BM_ServiceLookup(benchmark::State& state) {
  World world;
  std::tuple<Service<0>, Service<1>, Service<2>, Service<3>, Service<4>, Service<5>, Service<6>, Service<7>> services;
  attachAll(world, services);
  timePerLookup(state, 1, [&] { return world.service<Service<5>>(); });
}
BENCHMARK(BM_ServiceLookup);

void BM_ServiceLookupMissing(benchmark::State& state) {
  World world;
  std::tuple<Service<0>, Service<1>, Service<2>, Service<3>, Service<4>, Service<5>, Service<6>, Service<7>> services;
  attachAll(world, services);
  timePerLookup(state, 1, [&] { return world.service<Missing>(); });
}
BENCHMARK(BM_ServiceLookupMissing);

}  // namespace

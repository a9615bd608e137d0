// Particle simulation: 20 systems of 200 live particles each, one frame step per iteration, and
// the camera-facing quads of all of them.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace {

struct Field {
  engine::World world;
  std::vector<engine::ParticleSystem*> systems;
  Field() {
    for (int i = 0; i < 20; ++i) {
      auto* ps = world.createObject("ps")->addComponent<engine::ParticleSystem>();
      // Seeds run from 1 to 20, so each system gets its own and every run uses the same set.
      ps->randomSeed = static_cast<uint64_t>(i + 1);
      ps->main.maxParticles = 200;
      ps->main.startLifetime = 2;
      ps->main.gravityModifier = 0.2f;
      // 100 particles a second living 2 s gives 200 alive, exactly the cap set above; change one
      // of the three and the others must follow.
      ps->emission.rateOverTime = 100;  // keeps the system full
      ps->colorOverLifetime.enabled = true;
      ps->colorOverLifetime.color = engine::Gradient::twoColors({1, 1, 1, 1}, {1, 0.5f, 0, 0});
      ps->sizeOverLifetime.enabled = true;
      ps->sizeOverLifetime.size = engine::Curve::linear(0, 1, 1, 0.2f);
      ps->play();
      // Three seconds is longer than the 2 s lifetime, so births and deaths already balance before
      // timing starts.
      ps->simulate(3, false, false);
      systems.push_back(ps);
    }
  }
};

void BM_Simulate20x200(benchmark::State& state) {
  Field f;
  for (auto _ : state)
    for (engine::ParticleSystem* ps : f.systems) ps->advance(1.0f / 60);
  int live = 0;
  for (engine::ParticleSystem* ps : f.systems) live += ps->particleCount();
  state.counters["particles"] = live;
}
BENCHMARK(BM_Simulate20x200);

void BM_Quads20x200(benchmark::State& state) {
  Field f;
  engine::Mesh mesh;
  for (auto _ : state) {
    // The quads are appended, so without clearing both lists the mesh would grow with every
    // iteration.
    mesh.vertices.clear();
    mesh.indices.clear();
    for (engine::ParticleSystem* ps : f.systems)
      engine::appendParticleQuads(*ps, engine::ParticleRenderMode::Billboard, {1, 0, 0}, {0, 1, 0}, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  // Four vertices make a quad; the mesh holds just the last iteration's, so 16,000 vertices would
  // report 4,000.
  state.counters["quads"] = static_cast<double>(mesh.vertices.size() / 4);
}
BENCHMARK(BM_Quads20x200);

}  // namespace

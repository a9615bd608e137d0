// Characters and abilities: a world frame with 200 characters, each with 3 glued abilities ticking
// every frame step (budget: under 100 us, 0 heap allocations in the steady state), and spawning one
// ability from its template (must not dominate a frame with 20 spawns).
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "bench/game/combat/counted_frames.h"
#include "engine/core/log.h"
#include "tests/game/combat/CombatWorld.h"

namespace hw::test {
namespace {

void BM_FrameOf200CharactersWith3GluedAbilities(benchmark::State& state) {
  engine::log::setEnabled(false);
  CombatWorld w;
  TestCharacter* owner = w.character("owner");
  std::vector<TestCharacter*> chars;
  for (int i = 0; i < 200; ++i) chars.push_back(w.character("c", 1e9f));
  for (TestCharacter* c : chars)
    for (int k = 0; k < 3; ++k) {
      TestStrike* a = w.ability(owner, k == 1 ? 2.0f : -1.0f);
      a->record = false;
      c->GlueAbility(*a, 0, 999999999);
    }
  w.run(960);  // settled: registrations applied, the 15 s histories at their steady size
  hw::bench::runCountedFrames(state, w);
  engine::log::setEnabled(true);
}
BENCHMARK(BM_FrameOf200CharactersWith3GluedAbilities)->Unit(benchmark::kMicrosecond);

void BM_SpawnOneAbilityFromItsTemplate(benchmark::State& state) {
  engine::log::setEnabled(false);
  CombatWorld w(testCatalogueJson(R"("_keys": ["_dmg", "_interval", "_limit", "_lifetime"],
    "_vals": [{"_defaultVal": -1}, {"_defaultVal": 0}, {"_defaultVal": 1}, {"_defaultVal": 0.001}])"));
  TestCharacter* target = w.character("target", 1e9f);
  TestCharacter* knight = w.character("knight");
  auto* instantiator = knight->gameObject().addComponent<AbilityInstantiator>();
  w.run(2);
  const AbilityInfo& info = strikeInfo(*w.catalogue);
  int spawned = 0;
  for (auto _ : state) {
    Abil_std_InstantiationArgs args(knight, &info, &knight->gameObject(), target);
    CharacterAbility* a = instantiator->InstantiateAbil(args);
    benchmark::DoNotOptimize(a);
    if (++spawned % 20 == 0) {
      state.PauseTiming();
      w.run(4);  // the spawned ones end by their lifetime and are gone two frames later
      state.ResumeTiming();
    }
  }
  engine::log::setEnabled(true);
}
BENCHMARK(BM_SpawnOneAbilityFromItsTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw::test

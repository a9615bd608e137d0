// Budgets of the combat numbers:
// - one health change through the whole road (armour, 4 coefficient records over the taken and the
//   dealt table, both histories, 2 absorb shields, the commit): goal under 200 ns;
// - one frame of upkeep (tables, extras sweep, history pruning) for 1,000 characters with 5 timed
//   extras each: goal under 100 us.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/game/combat/CombatDoubles.h"

namespace hw::test {
namespace {

void BM_HealthChange_WholeRoad(benchmark::State& state) {
  StatChangeTools::StaticInit();
  engine::World world;
  auto mk = [&](const char* n) { return world.createObject(n)->addComponent<FakeCharacter>(); };
  FakeCharacter* owner = mk("owner");
  FakeCharacter* target = mk("target");
  owner->initStats(identityCurves(1000));
  target->initStats(identityCurves(1e9f, 0.2f));
  auto* abil = world.createObject("ability")->addComponent<FakeAbility>();
  abil->setOwner(owner);
  for (int i = 0; i < 2; ++i) {
    auto* a = world.createObject("initiator")->addComponent<FakeAbility>();
    target->data->_taken_statChange_Enhancements.InsertAbilEnhancement(AbilityGist::Physical, a,
                                                                       e_coeffs(StatName::health, 1, 1.1f, -1));
    owner->data->_dealt_statChange_Enhancements.InsertAbilEnhancement(AbilityGist::All, a,
                                                                      e_coeffs(StatName::health, 1, 0.9f, -1));
    target->stats().Add_a_statAbsorb(a, StatName::health, 1e12f, -1);
    target->stats().Add_a_statAbsorb(world.createObject("shield")->addComponent<Requestor>(), StatName::health, -5, -1);
  }
  engine::Clock& clock = world.clock();
  int64_t n = 0;
  for (auto _ : state) {
    ++clock.frameCount;
    benchmark::DoNotOptimize(abil->tick(target, -10));
    target->stats().INTERNAL_CommitChanges_andClear();
    if ((++n & 63) == 0) {  // histories of a busy fight: every 64 changes, 16 s pass and they are pruned
      clock.time += 16;
      target->stats().UpdateMeEveryFrame();
      owner->stats().UpdateMeEveryFrame();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HealthChange_WholeRoad);

void BM_UpkeepFrame_1000Characters_5TimedExtras(benchmark::State& state) {
  engine::World world;
  std::vector<FakeCharacter*> chars;
  for (int i = 0; i < 1000; ++i) {
    auto* c = world.createObject("c")->addComponent<FakeCharacter>();
    c->initStats(identityCurves(100));
    auto* r = world.createObject("r")->addComponent<Requestor>();
    auto* a = world.createObject("a")->addComponent<FakeAbility>();
    const float later = 1e6f;
    c->stats().Add_a_tempChange(r, StatName::health, 10, later);
    c->stats().Add_a_tempChange(a, StatName::armor, 0.1f, later);
    c->stats().Set_tempChange_Coeff(r, StatName::movement_speed, 0.8f, later);
    c->stats().Set_tempChange_Coeff(a, StatName::haste, 1.2f, later);
    c->stats().Add_a_statAbsorb(r, StatName::health, 20, later);
    c->data->_taken_statChange_Enhancements.InsertAbilEnhancement(AbilityGist::Physical, a,
                                                                  e_coeffs(StatName::health, 1, 0.5f, later));
    chars.push_back(c);
  }
  engine::Clock& clock = world.clock();
  for (auto _ : state) {
    clock.time += 1.0 / 60;
    ++clock.frameCount;
    for (FakeCharacter* c : chars) c->data->UpdateEnhancements_everyFrame();  // ability-enhancement group
    for (FakeCharacter* c : chars) c->stats().UpdateMeEveryFrame();           // each character's frame step
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_UpkeepFrame_1000Characters_5TimedExtras)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw::test

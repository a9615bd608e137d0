// Monsters on the obstacle course (ground of tag 1, a wall across z = 0 with a 4 m gap at x = 0,
// a spawn area of tag 2 at (-15, 0, 15), 8 x 8 m): the knight of the knight tests, the scene's
// monster registry and kill-reward table, a nameplate keeper double, the local inventory, a
// stand-in spawner whose border edges lie just outside the spawn area, and a maker of matrix-brain
// monsters built the way their template builds them (mover, path requester, locks, charger,
// instantiator, the wander/chase/flee controller, the brain on a child).
#pragma once

#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/navigation/nav_seeker.h"
#include "game/monsters/I_MonsterSpawnerEdges.h"
#include "game/monsters/WanderChaseFlee_MonsterLoco.h"
#include "game/monsters/spawning/I_MonsterSpawnBehavior.h"
#include "tests/game/monsters/MatrixBrainDoubles.h"
#include "tests/game/player/KnightField.h"

namespace hw::test {

/// Border edges as world segments; the nearest point is the segment's closest point.
class StandInSpawner : public engine::Component, public I_MonsterSpawnerEdges {
 public:
  std::vector<std::pair<glm::vec3, glm::vec3>> edges;
  int borderEdgeCount() const override { return static_cast<int>(edges.size()); }
  glm::vec3 nearestPoint_onBorderEdge(int ix, glm::vec3 p) const override {
    const auto& [a, b] = edges[static_cast<size_t>(ix)];
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
  }
};

/// The spawn behaviour of the stand-in: places the monster at its spawn point on the graph and
/// completes at once.
class StandInSpawnBehavior : public engine::Component, public I_MonsterSpawnBehavior {
 public:
  glm::vec3 spawnPoint{0};
  engine::Handle<engine::navigation::NavMover> mover;
  int begun = 0;
  void notePlace_beforeDeploy(glm::vec3) override {}
  void Init(engine::Object*, engine::Object*) override {}
  void BeginSpawning(const Callback0& onComplete) override {
    ++begun;
    if (engine::navigation::NavMover* m = mover.get()) m->teleport(spawnPoint);
    _completed = true;
    onComplete();
  }
  bool spawnCompleted() const override { return _completed; }

 private:
  bool _completed = false;
};

/// The matrix-brain monster with the setters a template's references stand for.
class FieldMonster : public SimpleMonster_for_MatrixAbilBrain {
 public:
  FieldMonster() {
    set_statCurves(identityCurves(100));
    set_Level_1based(1);
    _inGameName = "Test Monster";
  }
  void setParts(Locomotion_NavChar* loco, engine::Component* brain, engine::Component* charger,
                Character_Incapacitations* incap, engine::navigation::NavMover* mover, engine::Component* spawn) {
    _spawnBehavior = spawn;
    _locomotion_navChar = loco;
    _monsterLocomotion = loco;
    _abilityBrain = brain;
    _abilityCharger = charger;
    _incapacitations = incap;
    _navAgentComponent = mover;
  }

 protected:
  void OnHit(float, glm::vec3) override {}
  void OnHealed(float, glm::vec3) override {}
};

inline void registerFieldTestTypes() {
  registerMatrixTestTypes();
  auto& r = engine::TypeRegistry::instance();
  if (!r.find<StandInSpawner>()) r.add<StandInSpawner, engine::Component>("StandInSpawner");
  if (!r.find<StandInSpawnBehavior>()) r.add<StandInSpawnBehavior, engine::Component>("StandInSpawnBehavior");
  if (!r.find<FieldMonster>()) r.add<FieldMonster, SimpleMonster_for_MatrixAbilBrain>("FieldMonster");
}

/// A matrix-brain monster built inactive at `pos` the way its template builds it: mover (stepped
/// by its controller), path requester, locks, the monster, the wander/chase/flee controller,
/// charger, instantiator, the stand-in spawn behaviour placing it at `pos`, and the brain on a
/// child. Deploy it with Deploy(); the tests' field and the monsters benchmark both build theirs
/// here.
struct FieldMonsterParts {
  FieldMonster* monster;
  TestMatrixBrain* brain;
  WanderChaseFlee_MonsterLoco* loco;
  engine::navigation::NavMover* mover;
  AbilityCharger* charger;
  StandInSpawnBehavior* spawn;
};
inline FieldMonsterParts makeFieldMonster(engine::World& world, glm::vec3 pos) {
  engine::GameObject* go = world.createObject("field monster", nullptr, false);
  go->transform().setPosition(pos);
  auto* mover = go->addComponent<engine::navigation::NavMover>();
  mover->canMove = false;
  auto* seeker = go->addComponent<engine::navigation::NavSeeker>();
  auto* incap = go->addComponent<Character_Incapacitations>();
  auto* m = go->addComponent<FieldMonster>();
  auto* loco = go->addComponent<WanderChaseFlee_MonsterLoco>();
  loco->_OWNER = m;
  loco->_navAgent = mover;
  loco->_navAgentSeeker = seeker;
  loco->_incap = incap;
  auto* charger = go->addComponent<AbilityCharger>();
  auto* instantiator = go->addComponent<AbilityInstantiator>();
  auto* spawn = go->addComponent<StandInSpawnBehavior>();
  spawn->spawnPoint = pos;
  spawn->mover = mover;
  engine::GameObject* bgo = world.createObject("brain", go, true);
  auto* b = bgo->addComponent<TestMatrixBrain>();
  b->setOwner(m);
  b->setInstantiator(instantiator);
  b->_abilCharger = charger;
  b->_loco = loco;
  b->pivot = go;
  m->setParts(loco, b, charger, incap, mover, spawn);
  return {m, b, loco, mover, charger, spawn};
}

struct MonsterField : KnightField {
  Inventory inventory;
  FightZone* zone = nullptr;
  LootSpawn_Manager* loot = nullptr;
  NameplatesDouble* plates = nullptr;
  StandInSpawner* spawner = nullptr;
  static constexpr glm::vec3 kSpawnCentre{-15, 0, 15};

  explicit MonsterField(const std::string& catalogueJson = testCatalogueJson()) : KnightField(catalogueJson) {
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
    CoreUI::ResetInstance_forTests();
    registerFieldTestTypes();
    engine::Random::shared().seed(20261219);
    Inventory::useInventory(&inventory);
    engine::GameObject* scene = world.createObject("fight zone");
    zone = scene->addComponent<FightZone>();
    loot = scene->addComponent<LootSpawn_Manager>();
    lvl_to_slainReward r(1);
    r._charLvl_toCrowdness[0]._crowdSize_toGold = {3, 5, 8};
    loot->setRewards("Test Monster", r);
    CoreUI* ui = world.createObject("CoreUI")->addComponent<CoreUI>();
    plates = world.createObject("plates")->addComponent<NameplatesDouble>();
    ui->_floatingNameplates = engine::InterfaceHandle<I_FloatingNameplates>(plates);
    // The spawn area's four sides, 0.6 m outside it; the south side first.
    spawner = world.createObject("stand-in spawner")->addComponent<StandInSpawner>();
    const float lo = -4.6f, hi = 4.6f;
    const glm::vec3 c = kSpawnCentre;
    spawner->edges = {{c + glm::vec3(lo, 0, lo), c + glm::vec3(hi, 0, lo)},
                      {c + glm::vec3(hi, 0, lo), c + glm::vec3(hi, 0, hi)},
                      {c + glm::vec3(hi, 0, hi), c + glm::vec3(lo, 0, hi)},
                      {c + glm::vec3(lo, 0, hi), c + glm::vec3(lo, 0, lo)}};
    run(1);  // the knight starts (it goes to its start marker)
  }
  ~MonsterField() {
    Inventory::useInventory(nullptr);
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
    CoreUI::ResetInstance_forTests();
  }

  using Made = FieldMonsterParts;
  /// A monster built inactive at `pos`; deploy it with deploy().
  Made monster(glm::vec3 pos) { return makeFieldMonster(world, pos); }
  /// Deployed by the stand-in spawner (or by none); its spawn behaviour places it at `pos`.
  Made deployed(glm::vec3 pos, bool engaged, bool withSpawner = true) {
    Made made = monster(pos);
    made.monster->Deploy(engaged, withSpawner ? spawner : nullptr, nullptr, true);
    return made;
  }
  void runUntil(double seconds, const std::function<bool()>& done) {
    const double end = world.clock().time + seconds;
    while (world.clock().time < end - 1e-9 && !done()) run();
  }
};

}  // namespace hw::test

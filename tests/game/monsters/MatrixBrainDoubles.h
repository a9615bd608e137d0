// Doubles for the matrix brain: a configurable brain (rules given by the test, a recorded use
// animation, a pivot), a movement-controller double whose position the test sets, and a maker of
// a monster carrying both with a charger and an instantiator, in the MonsterWorld.
#pragma once

#include <string>
#include <utility>
#include <functional>
#include <vector>

#include "engine/core/random.h"
#include "game/combat/abilities/AbilityCharger.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/monsters/AbilBrain_MatrixBased.h"
#include "tests/game/monsters/MonsterWorld.h"

namespace hw::test {

class TestMatrixBrain : public AbilBrain_MatrixBased {
 public:
  std::vector<std::pair<const AbilityInfo*, AbilChooseRules>> rulesToGive;
  std::vector<AbilityClass> launches;
  engine::Handle<engine::GameObject> pivot;

  void setOwner(MonsterCharacter* m) {
    _OWNER = m;
    _monsterChar = m;
  }
  void setInstantiator(AbilityInstantiator* i) { _abilityInstantiator = i; }
  void OnMatrixBrain_Init() override {
    for (auto& [info, rules] : rulesToGive) setRule(info, rules);
  }
  void GetAbilPivot_and_CharacterSound(const AbilityInfo&, engine::GameObject*& p, engine::audio::AudioClipPtr& sound,
                                       float& delay) override {
    p = pivot.get();
    sound = nullptr;
    delay = 0;
  }
  void Launch_UseAbility_Anim(AbilityClass c) override { launches.push_back(c); }
  void tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) override { out.clear(); }
  void internal_fill_ExtraParams_forAbility(AbilityParamTable&, AbilityClass) override {}
};

/// A movement controller that moves nothing: the test sets its position and reads what it was told.
class TestChaser : public engine::Component, public I_WanderChaseFlee {
 public:
  LocoNavigateMode _mode = LocoNavigateMode::StopPathfinding;
  glm::vec3 dest{0}, band{0}, pos{0};
  float wanderMax = 0;
  glm::vec2 wanderPause{0};
  bool reachable = true;
  int bandSets = 0, wanderSets = 0;
  std::vector<std::pair<const void*, PathEndAction>> handlers;
  PermissionsMultiLock moveLock, rotateLock;

  void set_wanderAround_mode(float d, glm::vec2 p) override {
    _mode = LocoNavigateMode::wanderAroundPoint;
    wanderMax = d;
    wanderPause = p;
    ++wanderSets;
  }
  /// Told of every band set (after it is kept), for tests that steer the next decision.
  std::function<void(glm::vec3)> onBandSet;
  void set_stayWithinRange_mode(glm::vec3 b) override {
    _mode = LocoNavigateMode::StayWithinRange;
    band = b;
    ++bandSets;
    if (onBandSet) onBandSet(b);
  }
  void set_stopPathfinding_mode() override { _mode = LocoNavigateMode::StopPathfinding; }
  LocoNavigateMode mode() const override { return _mode; }
  glm::vec3 destination() const override { return dest; }
  void set_destination(glm::vec3 d) override { dest = d; }
  glm::vec3 position() const override { return pos; }
  void add_onPathEnd_reached(const void* key, PathEndAction a) override {
    remove_onPathEnd_reached(key);
    handlers.emplace_back(key, std::move(a));
  }
  void remove_onPathEnd_reached(const void* key) override {
    for (size_t i = 0; i < handlers.size(); ++i)
      if (handlers[i].first == key) {
        handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  void firePathEnd() {
    auto calling = std::move(handlers);
    handlers.clear();
    for (auto& h : calling) h.second();
  }
  bool reachableByPlayer() const override { return reachable; }
  PermissionsMultiLock& ignoreMoveCommands_lock() override { return moveLock; }
  PermissionsMultiLock& ignoreRotateCommands_lock() override { return rotateLock; }
};

inline void registerMatrixTestTypes() {
  registerMonsterTestTypes();
  auto& r = engine::TypeRegistry::instance();
  if (!r.find<TestMatrixBrain>()) r.add<TestMatrixBrain, AbilBrain_MatrixBased>("TestMatrixBrain");
  if (!r.find<TestChaser>()) r.add<TestChaser, engine::Component>("TestChaser");
}

/// Matrices whose nine cells are all the same cell.
inline std::vector<BehavePrefs_Row> uniformBehave(float attack, float buff, float heal) {
  std::vector<BehavePrefs_Row> m(3);
  for (auto& r : m) r.row.assign(3, BMB_BehavePreference{attack, buff, heal});
  return m;
}
inline std::vector<SelfOthers_Prefs_Row> uniformSelfOthers(float focusOthers, float runAway) {
  std::vector<SelfOthers_Prefs_Row> m(3);
  for (auto& r : m) r.row.assign(3, BMB_SelfOthers_Preference{focusOthers, runAway});
  return m;
}

struct MatrixWorld : MonsterWorld {
  MatrixWorld() {
    registerMatrixTestTypes();
    engine::Random::shared().seed(20261219);
  }

  struct MatrixMade {
    TestMonster* monster;
    TestMatrixBrain* brain;
    TestChaser* chaser;
    AbilityCharger* charger;
  };
  /// A deployed monster at `pos` with a matrix brain (not yet started), a chaser double at the
  /// same position, a charger and an instantiator.
  MatrixMade matrixMonster(glm::vec3 pos, bool engaged, float health = 100) {
    engine::GameObject* go = world.createObject("matrix monster", nullptr, false);
    auto* m = go->addComponent<TestMonster>();
    m->set_statCurves(identityCurves(health));
    auto* loco = go->addComponent<TestMonsterLoco>();
    loco->_OWNER = m;
    loco->finishAtOnce = true;
    m->setLoco(loco);
    auto* charger = go->addComponent<AbilityCharger>();
    m->SetAbilityCharger(charger);
    auto* instantiator = go->addComponent<AbilityInstantiator>();
    auto* chaser = go->addComponent<TestChaser>();
    chaser->pos = pos;
    engine::GameObject* bgo = world.createObject("brain", go, true);
    auto* b = bgo->addComponent<TestMatrixBrain>();
    b->setOwner(m);
    b->setInstantiator(instantiator);
    b->_abilCharger = charger;
    b->_loco = chaser;
    b->pivot = go;
    m->setBrain(b);
    m->Deploy(engaged, nullptr, nullptr, true);
    m->transform().setPosition(pos);
    return {m, b, chaser, charger};
  }
  void runSeconds(double seconds) {
    const double end = world.clock().time + seconds;
    while (world.clock().time < end - 1e-9) run();
  }
};

}  // namespace hw::test

#include "game/monsters/spawning/MonsterSpawn_Manager.h"

#include <algorithm>

#include "engine/content/build_plan.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/CombatSpares.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/GluedAbils_utility.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/monsters/MonsterAbilityBrain.h"
#include "game/monsters/spawning/ComponentsUnder.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/player/PlayerCharacter.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SceneDifficulty.h"

namespace hw {

void MonsterSpawn_Manager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::fieldInRange(v, "_neighborDepth", _neighborDepth, 0, kMaxNeighborDepth);
}

void MonsterSpawn_Manager::Awake_callback() {
  size_t spawners = 0;
  forEachComponentUnder<MonsterSpawner>(gameObject(), true, [&spawners](MonsterSpawner*) { ++spawners; });
  _monsterSpawners.reserve(spawners);
  _unvisited.reserve(spawners);
  _unvisitedWalk.reserve(spawners);
  _neighborsFound.reserve(std::max<size_t>(spawners, 8));
  _neighborsExcept.reserve(std::max<size_t>(spawners, 8));
  prepareMonsterStorage();
}

void MonsterSpawn_Manager::prepareMonsterStorage() {
  // Each area decides once a run and its monsters stay until they die: the most each area can
  // decide at the scene's difficulty, all alive at once, bounds what the spawns of play have alive.
  // That many of each template, built now into one world and freed there, leave their component
  // indexes, names and lists to the spawns, which then take none of their own.
  // The lists the areas decide into and the brains' villager lists of the first spawns, on loan
  // from the thread's spares: their first use would make them.
  MonsterSpawner::keepDecisionRoom();
  MonsterAbilityBrain::keepVillagerListRoom();
  std::vector<std::pair<const engine::content::Template*, size_t>> counts;
  const int32_t difficulty = SceneDifficulty::thisSceneDifficulty_0based();
  forEachComponentUnder<MonsterSpawner>(gameObject(), true,
                                        [&](MonsterSpawner* s) { s->addMostMonsters(difficulty, counts); });
  if (counts.empty() || !HW_KEEP_SPARE_STORAGE) return;
  engine::World scratch;
  // Their abilities too: each monster using every ability it carries at once. A tree held
  // inactive tells what its brain carries (every level's abilities: the spawns choose levels).
  AbilityInstantiator::InstanceCounts abilities;
  for (const auto& [tmpl, most] : counts) {
    const engine::content::BuildPlan* plan = tmpl->plan();
    if (!plan || most == 0) continue;
    engine::content::BuildOptions held;
    held.holdActivation = true;
    engine::GameObject* one = plan->build(scratch, held);
    if (!one) continue;
    plan->prepareBuilds(scratch, most - 1);
    if (auto* brain = one->getComponentInChildren<AbilityBrain>(true)) AbilityInstantiator::addCarried(*brain, most, abilities);
  }
  AbilityInstantiator::prepareInstances(scratch, abilities);
  // The character the crowd fights may have all of them glued at once, and in its history.
  size_t instances = 0;
  for (const auto& a : abilities) instances += a.second;
  GluedAbils_utility::keepSpareLists(1, instances);
  if (CombatSpares* spares = world().service<CombatSpares>()) spares->prepareForACrowdsTarget(instances);
}

void MonsterSpawn_Manager::Start_FirstUpdate() {
  if (!Extensions::TrySet_SingletonInstance(this, _instance)) return;
  // The areas collect their links and register their restart step on their first frame. A manager
  // on their parent (as scenes place it) would come first in the frame and decide areas that have
  // no links yet, and restart before their flags are cleared: start them first. (Listed before
  // any starts, as the areas are under the manager now; the restart below lists them again.)
  _monsterSpawners.clear();
  forEachComponentUnder<MonsterSpawner>(gameObject(), false,
                                        [this](MonsterSpawner* s) { _monsterSpawners.emplace_back(s); });
  for (size_t i = 0; i < _monsterSpawners.size(); ++i)
    if (MonsterSpawner* s = _monsterSpawners[i].get()) s->tryInvoke_StartFirstUpdate();
  OnSceneRestart();
  Core::register_OnSceneRestart(Callback0(this, &MonsterSpawn_Manager::OnSceneRestart));
  _restartRegistered = true;
}

void MonsterSpawn_Manager::OnDestroy_callback() {
  if (_restartRegistered) Core::unregister_OnSceneRestart(Callback0(this, &MonsterSpawn_Manager::OnSceneRestart));
  _restartRegistered = false;
}

bool MonsterSpawn_Manager::tutorialHoldsSpawning() {
  return BasicTutorialManager::isWaitingToShowTutorial() || BasicTutorialManager::isShowingTutorial();
}

bool MonsterSpawn_Manager::isReInitRunning() const { return world().sequences().running(_reInit_crtn); }

void MonsterSpawn_Manager::OnSceneRestart() {
  if (isReInitRunning()) stopSequence(_reInit_crtn);
  _reInit_crtn = {};
  _reInit_crtn = startSequence(ReInit_crtn(engine::Handle<MonsterSpawn_Manager>(this)));
}

engine::Sequence MonsterSpawn_Manager::ReInit_crtn(engine::Handle<MonsterSpawn_Manager> self) {
  {
    MonsterSpawn_Manager* m = self.get();
    if (!m) co_return;
    m->_monsterSpawners.clear();
    forEachComponentUnder<MonsterSpawner>(m->gameObject(), false,
                                          [m](MonsterSpawner* s) { m->_monsterSpawners.emplace_back(s); });
    m->_unvisited.assign(m->_monsterSpawners.begin(), m->_monsterSpawners.end());
    m->keepNeighborWalkRoom();
    if (tutorialHoldsSpawning()) {
      m->_reInit_crtn = {};
      co_return;
    }
  }
  for (;;) {
    PlayerCharacter* knight = PlayerCharacter::instance();
    if (knight && knight->initCompleted()) break;
    co_await engine::NextFrame{};
    if (!self) co_return;
  }
  MonsterSpawn_Manager* m = self.get();
  if (!m) co_return;
  // (moved out while in use, as the neighbour walk's lists are)
  std::vector<engine::Handle<MonsterSpawner>> unvisited = std::move(m->_unvisitedWalk);
  unvisited.assign(m->_unvisited.begin(), m->_unvisited.end());
  for (const auto& h : unvisited) {
    MonsterSpawner* area = h.get();
    if (!area || !area->isBeginner()) continue;
    prepareMonsters_on_mSpawn(*area);
    const int depth = std::clamp(m->_neighborDepth, 0, kMaxNeighborDepth);
    for (int d = 0; d <= depth; ++d) m->prepareMonsters_on_neighbors(*area, d);
  }
  unvisited.clear();
  m->_unvisitedWalk = std::move(unvisited);
  m->_reInit_crtn = {};
}

void MonsterSpawn_Manager::prepareMonsters_on_mSpawn(MonsterSpawner& mSpawn) {
  if (mSpawn.monstersDecided()) return;
  mSpawn.PreparePreliminaryMonsters();
  mSpawn.Dispense_InstantSpawnedChars(false);
}

void MonsterSpawn_Manager::keepNeighborWalkRoom() {
  const size_t room = std::max<size_t>(_monsterSpawners.size(), 8);
  if (_neighborsFound.capacity() < room) _neighborsFound.reserve(room);
  if (_neighborsExcept.capacity() < room) _neighborsExcept.reserve(room);
}

void MonsterSpawn_Manager::prepareMonsters_on_neighbors(MonsterSpawner& entered, int dontNotify_untilDepth) {
  // The walk runs over the kept lists, moved out while in use: a walk started by a spawn made
  // below would get lists of its own.
  keepNeighborWalkRoom();
  std::vector<MonsterSpawner*> found = std::move(_neighborsFound);
  std::vector<MonsterSpawner*> except = std::move(_neighborsExcept);
  found.clear();
  except.clear();
  entered.getNeighbors_BeyondDepth(found, 0, dontNotify_untilDepth, &except);
  for (MonsterSpawner* s : found) prepareMonsters_on_mSpawn(*s);
  found.clear();
  except.clear();
  _neighborsFound = std::move(found);
  _neighborsExcept = std::move(except);
}

void MonsterSpawn_Manager::MonsterSpawnerEntered(MonsterSpawner* entered) {
  if (!entered || isLocked() || tutorialHoldsSpawning()) return;
  prepareMonsters_on_neighbors(*entered, _neighborDepth);
  std::erase_if(_unvisited, [entered](const engine::Handle<MonsterSpawner>& h) { return h.get() == entered; });
  entered->Dispense_DeferredSpawnedChars(true);
}

bool MonsterSpawn_Manager::isUnvisited(const MonsterSpawner* spawner) const {
  return std::any_of(_unvisited.begin(), _unvisited.end(),
                     [spawner](const engine::Handle<MonsterSpawner>& h) { return h.get() == spawner; });
}

void MonsterSpawn_Manager::LockAllUnvisited(LockOwner whoLocked) {
  if (_monsterSpawnEntered_lock.isLocked()) return;
  _monsterSpawnEntered_lock.Lock(whoLocked);
  for (const auto& h : _unvisited)
    if (MonsterSpawner* s = h.get())
      if (MonsterSpawner_Region* r = s->mspawnRegion()) r->Close(true);
}

void MonsterSpawn_Manager::UnlockAllUnvisited(LockOwner whoLocked) {
  if (!(_monsterSpawnEntered_lock.lockerObj() == whoLocked)) return;
  _monsterSpawnEntered_lock.Unlock(whoLocked);
  for (const auto& h : _unvisited)
    if (MonsterSpawner* s = h.get())
      if (MonsterSpawner_Region* r = s->mspawnRegion()) r->Open(true);
}

int MonsterSpawn_Manager::monsterSpawner_ix(const MonsterSpawner* spawner) const {
  for (size_t i = 0; i < _monsterSpawners.size(); ++i)
    if (_monsterSpawners[i].get() == spawner) return static_cast<int>(i);
  return -1;
}

}  // namespace hw

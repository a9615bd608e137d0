/*
 * Creates villagers from a template in two steps, one frame apart. A start or a scene restart runs
 * SpawnVillagers, which checks the links and the template; createVillager then takes a link,
 * instantiates a copy, disables its Villager and starts a sequence that enables and initialises it
 * a frame later. The spawn behaviour places a villager, joins it to the group and asks for a
 * health bar. The template check is cached, so later passes reuse its answer.
 */
#include "game/player/villagers/VillagerSpawner.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/navigation/nav_mover.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/Villager.h"
#include "game/player/villagers/VillagerHudSlots_Panel.h"

namespace hw {

// Spawn behaviour --------------------------------------------------------------------------------------

void VillagerSpawnBehavior::Init(SpawnerLink* link) {
  Villager* v = dynamic_cast<Villager*>(owner());
  _owner_asVillager = engine::Handle<Villager>(v);
  if (!v) return;
  if (link) {
    const glm::vec3 p = link->Rnd_worldPos_inZoneOnNavMesh();
    // The behaviour's own mover is preferred, then the villager's; the transform is written
    // directly only when neither exists. A null link leaves the villager where it was
    // instantiated.
    if (engine::navigation::NavMover* m = navMover() ? navMover() : v->navAgentComponent())
      m->teleport(p);
    else
      v->transform().setPosition(p);
  }
  // Registration follows placement, so the group does not meet the villager at the template's
  // position.
  if (DefZone* group = DefZone::instance()) group->TryRegisterVillager(v);
  if (VillagerHudSlots_Panel* panel = VillagerHudSlots_Panel::instance()) panel->associate_villager_withHUD(v);
}

void VillagerSpawnBehavior::OnSpawnLinkTransfer_complete() {
  // The mover is released before completion is reported, so code that reacts to the completion
  // finds it able to move.
  setMoverCanMove(true);
  spawnCompleted(true);
}

// Spawner ---------------------------------------------------------------------------------------------

void VillagerSpawner::describeFields(engine::FieldVisitor& v) {
  CharacterSpawner::describeFields(v);
  engine::field(v, "villagerPrefab", villagerPrefab);
  engine::fieldInRange(v, "numVillagersToSpawn", numVillagersToSpawn, 1, kMaxVillagersToSpawn);
}

void VillagerSpawner::OnStart() {
  CharacterSpawner::OnStart();
  Core::register_OnSceneRestart(Callback0(this, &VillagerSpawner::OnCurrentScene_Restart));
  _restartRegistered = true;
  SpawnVillagers();
}

void VillagerSpawner::OnDestroy_callback() {
  // The flag covers a spawner destroyed before OnStart ran, which has nothing to unregister.
  if (_restartRegistered) Core::unregister_OnSceneRestart(Callback0(this, &VillagerSpawner::OnCurrentScene_Restart));
  _restartRegistered = false;
  CharacterSpawner::OnDestroy_callback();
}

void VillagerSpawner::Awake_callback() {
  CharacterSpawner::Awake_callback();
  if (villagerPrefab.empty()) return;
  if (const engine::content::Template* t = villagerPrefab.get())
    (void)templateCarriesSpawner(*t);
}

bool VillagerSpawner::templateCarriesSpawner(const engine::content::Template& t) {
  // The answer is kept per template name, so assigning another template causes a new look. The
  // separate flag is needed because the remembered name starts empty and could equal an empty
  // name.
  if (_templateLooked && _templateLookedAt == villagerPrefab.name) return _templateCarriesSpawner;
  const engine::TypeInfo* spawner = engine::TypeRegistry::instance().find<CharacterSpawner>();
  _templateCarriesSpawner = spawner && t.carriesComponent(*spawner);
  _templateLookedAt = villagerPrefab.name;
  _templateLooked = true;
  return _templateCarriesSpawner;
}

void VillagerSpawner::SpawnVillagers() {
  bool anyLink = false;
  // A list can hold only empty handles, so its size is not enough. One live link is what lets
  // SelectSpawnerLink return a link for each villager below.
  for (const auto& l : _spawnerLinks) anyLink = anyLink || static_cast<bool>(l);
  if (!anyLink) {
    engine::log::error("no spawner links to spawn the villager from. Called from " + std::string(gameObject().name()));
    return;
  }
  const engine::content::Template* t = villagerPrefab.empty() ? nullptr : villagerPrefab.get();
  if (t && templateCarriesSpawner(*t)) {
    engine::log::error("VillagerSpawner '" + std::string(gameObject().name()) + "': the villager template \"" +
                       std::string(villagerPrefab.name) +
                       "\" carries a spawner (each copy would spawn copies again); no villager is created");
    return;
  }
  // The count is clamped again here for values set from code: 250 becomes 100, and -5 becomes 0,
  // which creates nothing.
  const int32_t count = std::clamp(numVillagersToSpawn, 0, kMaxVillagersToSpawn);
  for (int32_t i = 0; i < count; ++i) createVillager(i);
}

// Links are dealt like cards, so none repeats until the queue is used up. With 2 live links and 3
// villagers, the first two get different links and the third starts a new shuffle. Dead links are
// dropped when they reach the front, and null means no live link is left.
SpawnerLink* VillagerSpawner::SelectSpawnerLink() {
  while (!_notYetUsed_SpawnerLinks.empty() && !_notYetUsed_SpawnerLinks.front()) _notYetUsed_SpawnerLinks.pop_front();
  if (_notYetUsed_SpawnerLinks.empty()) {
    Extensions::Shuffle(_spawnerLinks);
    for (const auto& l : _spawnerLinks)
      if (l) _notYetUsed_SpawnerLinks.push_back(l);
  }
  if (_notYetUsed_SpawnerLinks.empty()) return nullptr;
  SpawnerLink* link = _notYetUsed_SpawnerLinks.front().get();
  _notYetUsed_SpawnerLinks.pop_front();
  return link;
}

void VillagerSpawner::createVillager(int32_t index) {
  SpawnerLink* link = SelectSpawnerLink();
  const engine::content::Template* t = villagerPrefab.empty() ? nullptr : villagerPrefab.get();
  if (!t) {
    engine::log::error("VillagerSpawner '" + std::string(gameObject().name()) + "': no villager template \"" +
                       std::string(villagerPrefab.name) + "\"; no villager is created");
    return;
  }
  engine::GameObject* go = t->instantiate(world());
  if (!go) return;
  go->setName("Villager" + std::to_string(index));
  Villager* v = go->getComponent<Villager>();
  if (!v) {
    engine::log::error("VillagerSpawner: the villager template carries no Villager");
    return;
  }
  // Stays disabled until InitVillager has waited its frame.
  v->setEnabled(false);
  startSequence(InitVillager(engine::Handle<VillagerSpawner>(this), engine::Handle<Villager>(v),
                             engine::Handle<SpawnerLink>(link)));
}

engine::Sequence VillagerSpawner::InitVillager(engine::Handle<VillagerSpawner> self, engine::Handle<Villager> villager,
                                               engine::Handle<SpawnerLink> link) {
  // Spawner, villager or link may be destroyed during this wait, which is why they travel as
  // handles and are tested again. A lost link does not stop the start; Init then receives null.
  co_await engine::NextFrame{};
  if (!self) co_return;
  Villager* v = villager.get();
  if (!v) co_return;
  v->setEnabled(true);
  v->Init(link.get());
}

}  // namespace hw

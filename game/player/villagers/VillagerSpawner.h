// VillagerSpawner: creates the scene's villagers from the villager template when it starts and on
// every in-place restart, one per link taken from a shuffled queue (a new shuffle when the queue
// runs out; the queue survives restarts), and starts each one frame later. VillagerSpawnBehavior:
// the villager's entry: placed at a random point of its link's zone, registered with the group,
// bound to a HUD slot; its spawn completes at once.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/content/object_tree.h"
#include "engine/core/sequence.h"
#include "game/monsters/spawning/CharacterSpawner.h"

namespace hw {

class Villager;

class VillagerSpawnBehavior : public CharacterSpawnBehavior {
 public:
  void Init(SpawnerLink* link);

 protected:
  void OnBeginSpawning() override { OnSpawnLinkTransfer_complete(); }
  void OnSpawnLinkTransfer_complete();

 private:
  engine::Handle<Villager> _owner_asVillager;
};

/// Most villagers one spawn pass creates (far beyond any scene's group; a larger count is logged at
/// load and this one is used).
inline constexpr int32_t kMaxVillagersToSpawn = 100;

class VillagerSpawner : public CharacterSpawner {
 public:
  /// The villager template; one that carries a spawner itself (it would spawn itself again, copy by
  /// copy) is refused with an error line and no villager is created.
  engine::AssetRef<engine::content::Template> villagerPrefab;
  int32_t numVillagersToSpawn = 3;  ///< 1..kMaxVillagersToSpawn

  void SpawnVillagers();
  SpawnerLink* SelectSpawnerLink();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  /// Also looks at the villager template once (whether it carries a spawner), at the load.
  void Awake_callback() override;
  void OnStart() override;
  void OnDestroy_callback() override;

 private:
  void OnCurrentScene_Restart() { SpawnVillagers(); }
  /// Whether the template carries a spawner, looked at once per template name.
  bool templateCarriesSpawner(const engine::content::Template& t);
  void createVillager(int32_t index);
  static engine::Sequence InitVillager(engine::Handle<VillagerSpawner> self, engine::Handle<Villager> villager,
                                       engine::Handle<SpawnerLink> link);

  std::deque<engine::Handle<SpawnerLink>> _notYetUsed_SpawnerLinks;
  bool _restartRegistered = false;
  std::string _templateLookedAt;  ///< the template name templateCarriesSpawner answered for
  bool _templateLooked = false;
  bool _templateCarriesSpawner = false;
};

}  // namespace hw

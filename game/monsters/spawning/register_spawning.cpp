/*
 * Enters the spawn-type enum and the spawner, spawn-behaviour, region and beacon classes into the
 * engine's shared type registry, each class with its base. One function does it in a single pass:
 * the monster types first, then a check that ends a repeated call, then the entries. Where a base
 * and its derived class are both added here, the base comes first, and new entries should keep
 * that order.
 */
#include "game/monsters/spawning/register_spawning.h"

#include "engine/core/type_registry.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline_GOsOnPoints.h"
#include "game/monsters/register_monsters.h"
#include "game/monsters/spawning/CharacterSpawner.h"
#include "game/monsters/spawning/MiscSpawner.h"
#include "game/monsters/spawning/MonsterSpawnBehavior.h"
#include "game/monsters/spawning/MonsterSpawn_Manager.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/monsters/spawning/SpawnerLink.h"

namespace hw {

void registerSpawningTypes() {
  registerMonstersTypes();  // the bases first
  auto& r = engine::TypeRegistry::instance();
  // SpawnerLink stands for the whole set: once it is found, everything below is taken as
  // registered and a second call adds nothing.
  if (r.find<SpawnerLink>()) return;
  // The numbers double instead of counting up (DigOut is 2, DigOutInZone 4), so a value can't be
  // derived from a name's place in the list.
  r.addEnum(typeid(SpawnType), "SpawnType",
            {{"None", 0}, {"CrawlOut", 1}, {"DigOut", 2}, {"DigOutInZone", 4}, {"InstantSpawnInZone", 8}, {"Descend", 16}});
  // The descent splines of spawner links are placed in scene files.
  if (!r.find<Tarnwick_CubicSpline>()) r.add<Tarnwick_CubicSpline, engine::Component>("Tarnwick_CubicSpline");
  // Both spline classes have their own check because the SpawnerLink test says nothing about
  // whether they were registered elsewhere.
  if (!r.find<Tarnwick_CubicSpline_GOsOnPoints>())
    r.add<Tarnwick_CubicSpline_GOsOnPoints, Tarnwick_CubicSpline>("Tarnwick_CubicSpline_GOsOnPoints");
  r.add<SpawnerLink, engine::Component>("SpawnerLink");
  r.add<CharacterSpawner, Monobehoover>("CharacterSpawner");
  r.add<CharacterSpawnBehavior, Monobehoover>("CharacterSpawnBehavior");
  r.add<MonsterSpawnBehavior, CharacterSpawnBehavior>("MonsterSpawnBehavior");
  r.add<Simple_MonsterSpawnBehavior, MonsterSpawnBehavior>("Simple_MonsterSpawnBehavior");
  r.add<ArcherOrcIntruder_SpawnBehavior, MonsterSpawnBehavior>("ArcherOrcIntruder_SpawnBehavior");
  r.add<DeliriousSkeleton_SpawnBehavior, MonsterSpawnBehavior>("DeliriousSkeleton_SpawnBehavior");
  r.add<EmbiterredStump_SpawnBehavior, MonsterSpawnBehavior>("EmbiterredStump_SpawnBehavior");
  r.add<FungalBeetle_SpawnBehavior, MonsterSpawnBehavior>("FungalBeetle_SpawnBehavior");
  r.add<SpearmanOrc_SpawnBehavior, MonsterSpawnBehavior>("SpearmanOrc_SpawnBehavior");
  r.add<MonsterSpawner, CharacterSpawner>("MonsterSpawner");
  r.add<MonsterSpawner_BorderEdge, engine::Component>("MonsterSpawner_BorderEdge");
  r.add<MonsterSpawner_OnTriggerEnter, engine::Component>("MonsterSpawner_OnTriggerEnter");
  r.add<MainPath_PlayerWalkable_region, Monobehoover>("MainPath_PlayerWalkable_region");
  r.add<MonsterSpawner_Region, MainPath_PlayerWalkable_region>("MonsterSpawner_Region");
  r.add<MonsterDispenser, Monobehoover>("MonsterDispenser");
  r.add<MonsterSpawn_Manager, Monobehoover>("MonsterSpawn_Manager");
  r.add<BoxRangeBeacon, engine::Component>("BoxRangeBeacon");
  r.add<MiscSpawner, Monobehoover>("MiscSpawner");
}

}  // namespace hw

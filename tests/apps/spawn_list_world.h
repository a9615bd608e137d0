// A play scene's spawn template instantiated on its own, for the tests of its spawn lists: the
// monster areas it holds, what they decide at a difficulty (summed over several draws), and the
// check that every area and the villagers' spawner are wired as a scene needs them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apps/common/register_game_types.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/monsters/spawning/MonsterSpawn_Manager.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/monsters/spawning/SpawnerLink.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/VillagerSpawner.h"

namespace hw::test {

struct Decided {
  int monsters = 0;
  int levels = 0;  ///< the levels of all the monsters added up
  int maxLevel = 0, minLevel = 1000;
  std::set<std::string> kinds;
  std::map<std::string, int> perKind;
};

class SpawnListWorld {
 public:
  SpawnListWorld(const char* templateName, uint32_t seed) {
    registerGameTypes();
    MonsterSpawn_Manager::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
    engine::Random::shared().seed(seed);
    const engine::content::Template* t = engine::content::Template::find(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    root = t ? t->instantiate(world) : nullptr;
    if (root) areas = root->getComponentsInChildren<MonsterSpawner>(true);
  }
  ~SpawnListWorld() {
    MonsterSpawn_Manager::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
  }

  /// What every area decides at `difficulty`, drawn `times` times and added up.
  Decided decide(int difficulty, int times = 1) {
    Decided d;
    for (int i = 0; i < times; ++i)
      for (MonsterSpawner* a : areas)
        for (const CharSpawnInfo& row : a->decide_ifSpawnCreatures(difficulty)) {
          ++d.monsters;
          d.levels += row._lvl;
          d.maxLevel = std::max(d.maxLevel, row._lvl);
          d.minLevel = std::min(d.minLevel, row._lvl);
          d.kinds.insert(std::string(row._character.name));
          ++d.perKind[std::string(row._character.name)];
        }
    return d;
  }

  /// Every area has one zone link, one held-back link, an exit edge, a trigger and a dispenser; the
  /// villagers' spawner brings three villagers on three links.
  void expectEveryAreaWired(size_t numAreas) {
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(areas.size(), numAreas);
    for (MonsterSpawner* a : areas) {
      int zone = 0, heldBack = 0;
      for (SpawnerLink* l : a->gameObject().getComponentsInChildren<SpawnerLink>(true))
        (l->isForInstantSpawn() ? zone : heldBack) += 1;
      EXPECT_EQ(zone, 1) << a->gameObject().name();
      EXPECT_EQ(heldBack, 1) << a->gameObject().name();
      EXPECT_EQ(a->gameObject().getComponentsInChildren<MonsterSpawner_BorderEdge>(true).size(), 1u);
      EXPECT_EQ(a->gameObject().getComponentsInChildren<MonsterSpawner_OnTriggerEnter>(true).size(), 1u);
      EXPECT_NE(a->dispencer(), nullptr) << a->gameObject().name();
    }
    std::vector<VillagerSpawner*> spawners = root->getComponentsInChildren<VillagerSpawner>(true);
    ASSERT_EQ(spawners.size(), 1u);
    EXPECT_EQ(spawners[0]->numVillagersToSpawn, 3);
    EXPECT_EQ(spawners[0]->gameObject().getComponentsInChildren<SpawnerLink>(true).size(), 3u);
  }

  engine::World world;
  engine::GameObject* root = nullptr;
  std::vector<MonsterSpawner*> areas;
};

}  // namespace hw::test

// The spawn lists of "Suspense Fields" (the template the scene places): difficulty 0 is for a
// first-time player, so its areas decide few monsters, of the three weakest kinds at level 1; each
// higher difficulty is harder and none weaker: on average no fewer monsters and no lower levels,
// and more monsters, more levels in all or a kind more. The villager spawner has its three links by
// the start point.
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
namespace {

struct Decided {
  int monsters = 0;
  int levels = 0;  ///< the levels of all the monsters added up
  int maxLevel = 0, minLevel = 1000;
  std::set<std::string> kinds;
};

class SuspenseFieldsSpawnsTest : public ::testing::Test {
 protected:
  SuspenseFieldsSpawnsTest() {
    registerGameTypes();
    MonsterSpawn_Manager::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
    engine::Random::shared().seed(3);
    const engine::content::Template* t = engine::content::Template::find("Suspense Fields Spawns");
    EXPECT_NE(t, nullptr);
    root = t ? t->instantiate(world) : nullptr;
    if (root) areas = root->getComponentsInChildren<MonsterSpawner>(true);
  }
  ~SuspenseFieldsSpawnsTest() override {
    MonsterSpawn_Manager::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
  }
  Decided decide(int difficulty) {
    Decided d;
    for (MonsterSpawner* a : areas)
      for (const CharSpawnInfo& row : a->decide_ifSpawnCreatures(difficulty)) {
        ++d.monsters;
        d.levels += row._lvl;
        d.maxLevel = std::max(d.maxLevel, row._lvl);
        d.minLevel = std::min(d.minLevel, row._lvl);
        d.kinds.insert(row._character.name);
      }
    return d;
  }
  engine::World world;
  engine::GameObject* root = nullptr;
  std::vector<MonsterSpawner*> areas;
};

TEST_F(SuspenseFieldsSpawnsTest, DifficultyZeroDecidesFewWeakMonstersAndEachStepUpIsHarderAndNoWeaker) {
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(areas.size(), 8u);
  int beginners = 0;
  for (MonsterSpawner* a : areas) beginners += a->isBeginner() ? 1 : 0;
  EXPECT_EQ(beginners, 1);

  const Decided first = decide(0);
  EXPECT_EQ(first.monsters, 8) << "one in each area";
  EXPECT_EQ(first.maxLevel, 1);
  for (const std::string& k : first.kinds) EXPECT_TRUE(k == "Beetle" || k == "Toad" || k == "Skeleton") << k;

  // The draws differ from run to run: each difficulty is decided 40 times and compared in sums.
  auto decideOften = [&](int difficulty) {
    Decided sum;
    for (int i = 0; i < 40; ++i) {
      const Decided one = decide(difficulty);
      sum.monsters += one.monsters;
      sum.levels += one.levels;
      sum.maxLevel = std::max(sum.maxLevel, one.maxLevel);
      sum.minLevel = std::min(sum.minLevel, one.minLevel);
      sum.kinds.insert(one.kinds.begin(), one.kinds.end());
    }
    return sum;
  };
  Decided previous = decideOften(0);
  for (int d = 1; d <= 4; ++d) {
    const Decided now = decideOften(d);
    EXPECT_GE(now.monsters, previous.monsters) << "difficulty " << d;
    EXPECT_GE(now.minLevel, previous.minLevel) << "difficulty " << d;
    EXPECT_GE(now.maxLevel, previous.maxLevel) << "difficulty " << d;
    EXPECT_GT(now.maxLevel, first.maxLevel) << "difficulty " << d;
    for (const std::string& k : previous.kinds) EXPECT_TRUE(now.kinds.count(k)) << "difficulty " << d << " lacks " << k;
    EXPECT_TRUE(now.monsters > previous.monsters || now.levels > previous.levels || now.kinds.size() > previous.kinds.size())
        << "difficulty " << d << " is no harder than " << d - 1;
    previous = now;
  }
  EXPECT_EQ(decide(4).kinds.size(), 7u) << "every kind can appear at the top difficulty";
}

TEST_F(SuspenseFieldsSpawnsTest, EveryAreaHasAZoneLinkAHeldBackLinkAnExitAndATrigger) {
  ASSERT_EQ(areas.size(), 8u);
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

}  // namespace
}  // namespace hw::test

// The spawn lists of "Mushroom Grove" and "Immured Vault" (each a template its scene places):
// difficulty 0 is for a first-time player, one monster an area of the scene's three weakest kinds
// at level 1; each higher difficulty is harder and none weaker (on average no fewer monsters and
// no lower levels, and more monsters, more levels or a kind more); the top one can bring every
// kind. Each scene draws its own mix: its most frequent kinds differ. Every area has its links,
// exit, trigger and dispenser, and the villagers' spawner its three links.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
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

struct SpawnCase {
  const char* templateName;
  size_t areas;
  std::set<std::string> firstKinds;  ///< the kinds difficulty 0 draws from
  std::string mostDrawn;             ///< the kind drawn most often over all difficulties
};

const SpawnCase kCases[] = {
    {"Mushroom Grove Spawns", 8, {"Beetle", "Tree Stump", "Toad"}, "Tree Stump"},
    {"Immured Vault Spawns", 9, {"Skeleton", "Beetle", "Toad"}, "Skeleton"},
};

struct Decided {
  int monsters = 0;
  int levels = 0;  ///< the levels of all the monsters added up
  int maxLevel = 0, minLevel = 1000;
  std::set<std::string> kinds;
  std::map<std::string, int> perKind;
};

class PlaySceneSpawns : public ::testing::TestWithParam<SpawnCase> {
 protected:
  PlaySceneSpawns() {
    registerGameTypes();
    MonsterSpawn_Manager::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
    engine::Random::shared().seed(5);
    const engine::content::Template* t = engine::content::Template::find(GetParam().templateName);
    EXPECT_NE(t, nullptr) << GetParam().templateName;
    root = t ? t->instantiate(world) : nullptr;
    if (root) areas = root->getComponentsInChildren<MonsterSpawner>(true);
  }
  ~PlaySceneSpawns() override {
    MonsterSpawn_Manager::ResetInstance_forTests();
    DefZone::ResetInstance_forTests();
  }
  Decided decide(int difficulty, int times = 1) {
    Decided d;
    for (int i = 0; i < times; ++i)
      for (MonsterSpawner* a : areas)
        for (const CharSpawnInfo& row : a->decide_ifSpawnCreatures(difficulty)) {
          ++d.monsters;
          d.levels += row._lvl;
          d.maxLevel = std::max(d.maxLevel, row._lvl);
          d.minLevel = std::min(d.minLevel, row._lvl);
          d.kinds.insert(row._character.name);
          ++d.perKind[row._character.name];
        }
    return d;
  }
  engine::World world;
  engine::GameObject* root = nullptr;
  std::vector<MonsterSpawner*> areas;
};

void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.templateName; }

std::string caseName(const ::testing::TestParamInfo<SpawnCase>& info) {
  std::string n;
  for (const char* c = info.param.templateName; *c; ++c)
    if (*c != ' ') n += *c;
  return n;
}

TEST_P(PlaySceneSpawns, DifficultyZeroDecidesOneWeakMonsterAnAreaAndEachStepUpIsHarderAndNoWeaker) {
  const SpawnCase& c = GetParam();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(areas.size(), c.areas);
  int beginners = 0;
  for (MonsterSpawner* a : areas) beginners += a->isBeginner() ? 1 : 0;
  EXPECT_EQ(beginners, 1);

  const Decided first = decide(0);
  EXPECT_EQ(first.monsters, static_cast<int>(c.areas)) << "one in each area";
  EXPECT_EQ(first.maxLevel, 1);
  for (const std::string& k : first.kinds) EXPECT_TRUE(c.firstKinds.count(k)) << k;

  // The draws differ from run to run: each difficulty is decided 40 times and compared in sums.
  Decided previous = decide(0, 40);
  for (int d = 1; d <= 4; ++d) {
    const Decided now = decide(d, 40);
    EXPECT_GE(now.monsters, previous.monsters) << "difficulty " << d;
    EXPECT_GE(now.minLevel, previous.minLevel) << "difficulty " << d;
    EXPECT_GE(now.maxLevel, previous.maxLevel) << "difficulty " << d;
    EXPECT_GT(now.maxLevel, first.maxLevel) << "difficulty " << d;
    for (const std::string& k : previous.kinds) EXPECT_TRUE(now.kinds.count(k)) << "difficulty " << d << " lacks " << k;
    EXPECT_TRUE(now.monsters > previous.monsters || now.levels > previous.levels || now.kinds.size() > previous.kinds.size())
        << "difficulty " << d << " is no harder than " << d - 1;
    previous = now;
  }
  EXPECT_EQ(decide(4, 10).kinds.size(), 7u) << "every kind can appear at the top difficulty";
}

TEST_P(PlaySceneSpawns, TheScenesOwnMixDrawsItsLeadingKindMostOften) {
  ASSERT_NE(root, nullptr);
  std::map<std::string, int> all;
  for (int d = 0; d <= 4; ++d)
    for (const auto& [kind, n] : decide(d, 30).perKind) all[kind] += n;
  const auto most = std::max_element(all.begin(), all.end(), [](auto& a, auto& b) { return a.second < b.second; });
  ASSERT_NE(most, all.end());
  EXPECT_EQ(most->first, GetParam().mostDrawn);
}

TEST_P(PlaySceneSpawns, EveryAreaHasAZoneLinkAHeldBackLinkAnExitAndATrigger) {
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(areas.size(), GetParam().areas);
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

INSTANTIATE_TEST_SUITE_P(Scenes, PlaySceneSpawns, ::testing::ValuesIn(kCases), caseName);

}  // namespace
}  // namespace hw::test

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

#include "tests/apps/spawn_list_world.h"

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

class PlaySceneSpawns : public ::testing::TestWithParam<SpawnCase>, public SpawnListWorld {
 protected:
  PlaySceneSpawns() : SpawnListWorld(GetParam().templateName, 5) {}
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

TEST_P(PlaySceneSpawns, EveryAreaHasAZoneLinkAHeldBackLinkAnExitAndATrigger) { expectEveryAreaWired(GetParam().areas); }

INSTANTIATE_TEST_SUITE_P(Scenes, PlaySceneSpawns, ::testing::ValuesIn(kCases), caseName);

}  // namespace
}  // namespace hw::test

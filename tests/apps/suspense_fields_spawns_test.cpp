// The spawn lists of "Suspense Fields" (the template the scene places): difficulty 0 is for a
// first-time player, so its areas decide few monsters, of the three weakest kinds at level 1; each
// higher difficulty is harder and none weaker: on average no fewer monsters and no lower levels,
// and more monsters, more levels in all or a kind more. The villager spawner has its three links by
// the start point.
#include <gtest/gtest.h>

#include <string>

#include "tests/apps/spawn_list_world.h"

namespace hw::test {
namespace {

class SuspenseFieldsSpawnsTest : public ::testing::Test, public SpawnListWorld {
 protected:
  SuspenseFieldsSpawnsTest() : SpawnListWorld("Suspense Fields Spawns", 3) {}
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
  EXPECT_EQ(decide(4).kinds.size(), 7u) << "every kind can appear at the top difficulty";
}

TEST_F(SuspenseFieldsSpawnsTest, EveryAreaHasAZoneLinkAHeldBackLinkAnExitAndATrigger) { expectEveryAreaWired(8); }

}  // namespace
}  // namespace hw::test

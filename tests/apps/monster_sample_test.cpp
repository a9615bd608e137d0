// The monster sample played headless: the test monster walks out of the spawn hollow and becomes
// reachable, the knight comes and engages it, the monster swipes the knight, and the knight's
// blows kill it; it leaves the registry and the scene.
#include <gtest/gtest.h>

#include "game/combat/StatName.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/WanderChaseFlee_MonsterLoco.h"
#include "tests/apps/monster_sample_world.h"

namespace hw::test {
namespace {

TEST(MonsterSample, TheKnightAndTheTestMonsterFightUntilTheMonsterFalls) {
  hw::seedGameRandomness(1, false);  // as the game without --seed
  MonsterSampleWorld w;
  engine::Handle<SimpleMonster_for_MatrixAbilBrain> monster(w.sample->monster());
  PlayerCharacter* knight = w.sample->knight();
  ASSERT_TRUE(monster);
  ASSERT_NE(knight, nullptr);
  ASSERT_NE(FightZone::instance(), nullptr);
  EXPECT_EQ(FightZone::instance()->numRegistredMonsters(), 1);
  bool reachable = false, engaged = false, knightHurt = false;
  for (int frame = 0; frame < 60 * 60 && monster; ++frame) {
    w.run();
    if (!monster) break;
    reachable = reachable || (monster->chaserMonsterLoco() && monster->chaserMonsterLoco()->reachableByPlayer());
    engaged = engaged || monster->isEngaged();
    knightHurt = knightHurt || knight->character_stats().stat_pcntOfMax(StatName::health) < 0.999f;
  }
  EXPECT_TRUE(reachable);
  EXPECT_TRUE(engaged);
  EXPECT_TRUE(knightHurt) << "the monster's swipe landed";
  EXPECT_FALSE(monster) << "the knight's blows killed it within a minute";
  EXPECT_EQ(FightZone::instance()->numRegistredMonsters(), 0);
}

}  // namespace
}  // namespace hw::test

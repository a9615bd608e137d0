// The kinds' fight sample played headless: a skeleton and an archer orc walk out of the spawn
// hollow, are engaged, and fight the knight through their matrix brains: each uses abilities of its
// own rules, and those reach the knight (glued onto it), which loses health; the archer shoots from
// farther away than the skeleton strikes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "apps/hearthward/kinds_sample.h"
#include "game/combat/StatName.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/WanderChaseFlee_MonsterLoco.h"
#include "game/monsters/kinds/MonsterKindBrains.h"
#include "game/player/NavDestionation_Marker.h"
#include "game/player/PlayerCharacter.h"
#include "game/progression/LootSpawn_Manager.h"
#include "tests/apps/sample_world.h"

namespace hw::test {
namespace {

struct KindsFightWorld : SampleWorld<demo::KindsFightSample> {
  KindsFightWorld() : SampleWorld({1280, 720, demo::kKindsFightScene, /*touch=*/true, &resetClassWide}) {}
  static void resetClassWide() {
    PlayerCharacter::ResetClassWide_forTests();
    NavDestionation_Marker::ResetClassWide_forTests();
    FightZone::ResetInstance_forTests();
    LootSpawn_Manager::ResetInstance_forTests();
  }
};

TEST(KindsFightSample, TheSkeletonAndTheArcherFightTheKnightWithTheirOwnAbilities) {
  hw::seedGameRandomness(1, false);  // as the game without --seed
  KindsFightWorld w;
  PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  engine::Handle<SimpleMonster_for_MatrixAbilBrain> monsters[2] = {
      engine::Handle<SimpleMonster_for_MatrixAbilBrain>(w.sample->monster(0)),
      engine::Handle<SimpleMonster_for_MatrixAbilBrain>(w.sample->monster(1))};
  ASSERT_TRUE(monsters[0] && monsters[1]);
  const std::set<std::string> own[2] = {{"Gash", "RecklessCut"}, {"AimedShot", "RecklessBarrage"}};
  bool engaged[2] = {false, false}, reached[2] = {false, false};
  float useDistance[2] = {0, 0};  // the greatest distance to the knight at a use
  std::set<std::string> used[2];
  engine::ObjectId last[2] = {};
  const float health0 = knight->character_stats().getCurrent_stat(StatName::health);
  for (int frame = 0; frame < 60 * 90; ++frame) {
    w.run();
    for (int i = 0; i < 2; ++i) {
      SimpleMonster_for_MatrixAbilBrain* m = monsters[i].get();
      if (!m || m->is_will_die()) continue;
      engaged[i] = engaged[i] || m->isEngaged();
      auto* brain = dynamic_cast<MonsterKindBrain*>(m->matrix_AbilBrain());
      ASSERT_NE(brain, nullptr);
      CharacterAbility* recent = brain->abil_recentInstance();
      if (!recent) continue;
      if (recent->id() != last[i]) {
        last[i] = recent->id();
        used[i].insert(recent->_type()->name);
        const glm::vec3 d = m->transform().position() - knight->transform().position();
        useDistance[i] = std::max(useDistance[i], glm::length(glm::vec2(d.x, d.z)));
      }
      reached[i] = reached[i] || knight->gluedAbilities().isGlued(*recent);
    }
    if (used[0].size() == 2 && used[1].size() == 2 && reached[0] && reached[1]) break;
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(demo::kKindsFightTemplates[i]);
    EXPECT_TRUE(engaged[i]);
    EXPECT_FALSE(used[i].empty());
    for (const std::string& cls : used[i]) EXPECT_TRUE(own[i].count(cls)) << cls << " is not in its rules";
    EXPECT_TRUE(reached[i]) << "one of its abilities reached the knight";
  }
  EXPECT_LT(knight->character_stats().getCurrent_stat(StatName::health), health0);
  // The archer keeps its distance: it shot from well beyond the skeleton's sword reach.
  EXPECT_GT(useDistance[1], 4.0f);
}

}  // namespace
}  // namespace hw::test

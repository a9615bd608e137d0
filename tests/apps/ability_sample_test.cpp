// The ability sample (--ability-sample NAME) played headless: the knight uses the named ability
// from the packaged catalogue at frame 20 and it lands on the foes or the villagers as its row says.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/player/PlayerCharacter.h"
#include "tests/apps/ability_sample_world.h"

namespace hw::test {
namespace {

float health(const Character& c) { return c.character_stats().getCurrent_stat(StatName::health); }
// The maximum serves as the starting value, so any health below it counts as a hit.
float startHealth(const Character& c) { return c.character_stats().get_statMaximum(StatName::health); }

TEST(AbilitySample, EveryRowOfTheKnightsAbilitiesIsInThePackagedCatalogue) {
  AbilitySampleWorld w("Rapid Punch");
  AbilityManager* catalogue = AbilityManager::instance();
  ASSERT_NE(catalogue, nullptr);
  const char* names[] = {"Calming Star", "Future Hopes", "Good Manners",  "Shield Block",        "Rapid Punch",
                         "Rhythm of Fury", "Denial Stomp", "Cold Reproach", "Peer Pressure",       "Group Strike",
                         "Apathy",        "Annihilate All Evil", "Power Leap"};
  for (const char* n : names) {
    const AbilityInfo* info = catalogue->getAbilInfo_from_InGameName(n);
    // Stops the test at a missing row, because the checks below read through info; those only
    // record a failure and let the loop go on.
    ASSERT_NE(info, nullptr) << n;
    EXPECT_NE(info->abilType(), nullptr) << n;
    EXPECT_GT(info->cooldown, 0.0f) << n;
    EXPECT_FALSE(info->_abilityPrefab.empty()) << n;
  }
}

TEST(AbilitySample, OffensiveAbilitiesHitTheFoesAndSpareTheVillagers) {
  for (const char* name : {"RapidPunch", "DenialStomp", "PeerPressure", "GroupStrike", "ColdReproach", "RhythmOfFury",
                           "Apathy", "GoodManners"}) {
    SCOPED_TRACE(name);
    // A new world for each ability, so damage done by one cannot count as a hit for the next.
    AbilitySampleWorld w(name);
    // Runs 60 frames, about a second, past the use, which gives the ability time to land.
    w.run(demo::kFireFrame + 60);
    int hit = 0;
    for (Character* foe : w.sample->foes())
      if (health(*foe) < startHealth(*foe)) ++hit;
    // One wounded foe is enough, while every villager must still have exactly full health.
    EXPECT_GE(hit, 1);
    for (Character* v : w.sample->villagers()) EXPECT_EQ(health(*v), startHealth(*v));
  }
}

TEST(AbilitySample, ShieldBlockProtectsTheKnightWhileItsChannelRuns) {
  AbilitySampleWorld w("ShieldBlock");
  // Thirty frames after the use is about half a second, well inside the 2.5 s channel.
  w.run(demo::kFireFrame + 30);
  PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  // The block shows as an enhancement on the physical health damage the knight takes; its presence
  // is checked, not its size.
  EXPECT_FALSE(knight->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Taken, AbilityGist::Physical,
                                                           StatName::health)
                   .empty());
  // That makes 270 frames since the use, about 4.5 s, so the same query must now come back empty:
  // an enhancement left behind would outlast the block.
  w.run(240);  // the channel (2.5 s) is over
  EXPECT_TRUE(knight->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Taken, AbilityGist::Physical,
                                                          StatName::health)
                  .empty());
}

}  // namespace
}  // namespace hw::test

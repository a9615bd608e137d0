/*
 * Pins the ability upgrade table as the game reads it: the order of the classes, the stages and
 * costs of each, the parameter changes they carry and the rule that picks which stages apply. A
 * stage list is fetched by class name, the applied index is worked out from what was bought and
 * the difficulty, and the changes up to that index are added into a map owned by the caller. Each
 * test builds its own table, so no state passes between them.
 */
#include "game/progression/PlayerAbilUpgrades.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace hw {
namespace {

using Params = std::map<std::string, float, std::less<>>;

TEST(PlayerAbilUpgrades, TableShapeAndCosts) {
  const PlayerAbilUpgrades table;
  const std::vector<std::string> expectedOrder = {"FutureHopes", "Apathy",       "CalmingStar",  "ColdReproach",
                                                  "GoodManners", "GroupStrike",  "PeerPressure", "RapidPunch",
                                                  "ShieldBlock", "RhythmOfFury", "DenialStomp"};
  EXPECT_EQ(table.abilityClasses(), expectedOrder);
  int total = 0;
  for (const std::string& abil : table.abilityClasses()) {
    const auto stages = table.get_Upgrades_ofAbil(abil);
    ASSERT_EQ(stages.size(), abil == "ShieldBlock" ? 4u : 5u) << abil;
    // GroupStrike holds the same five prices in another order: its 4 sits at stage 2, so costs
    // don't rise steadily with the stage there. ShieldBlock has four stages, so its last price,
    // 150, is never compared.
    const std::vector<int32_t> costs =
        abil == "GroupStrike" ? std::vector<int32_t>{16, 35, 4, 70, 150} : std::vector<int32_t>{4, 16, 35, 70, 150};
    for (std::size_t i = 0; i < stages.size(); ++i) {
      EXPECT_EQ(stages[i]->sceneLevel(), static_cast<int32_t>(i)) << abil;
      EXPECT_EQ(stages[i]->numCardsNeeded, costs[i]) << abil << " " << i;
      EXPECT_FALSE(stages[i]->description().empty());
      EXPECT_FALSE(stages[i]->deltas().empty());
      for (const auto& [name, value] : stages[i]->deltas()) EXPECT_EQ(name.front(), '_') << abil << " " << i;
    }
    total += static_cast<int>(stages.size());
  }
  // Ten classes with five stages and ShieldBlock with four give 10 * 5 + 4 = 54.
  EXPECT_EQ(total, 54);
}

TEST(PlayerAbilUpgrades, RowsWhereTextAndChangesDisagreeKeepTheChanges) {
  const PlayerAbilUpgrades table;
  Params p;
  table.get_Upgrades_ofAbil("FutureHopes")[3]->get_ParamCodeNames_toValues(p);
  EXPECT_EQ(p, (Params{{"_xtraDmgTakenPcnt", -15.f}, {"_ownerHeal_pcnt", 15.f}, {"_healAmount", 15.f}}));
  // The whole map is compared below, so the names left by FutureHopes have to be gone first.
  p.clear();
  table.get_Upgrades_ofAbil("DenialStomp")[4]->get_ParamCodeNames_toValues(p);
  EXPECT_EQ(p, (Params{{"_dmg", 8.f}, {"_pushAmountPcnt", 0.25f}, {"_slowPcnt", 0.15f}}));
  EXPECT_EQ(table.get_Upgrades_ofAbil("Apathy")[4]->description(),
            "Increases manimum number of its affected targets by 1");
  EXPECT_EQ(table.get_Upgrades_ofAbil("RapidPunch")[3]->description(),
            "Increases the number of affected targets by 1, and  the shared-damage by 15");
}

TEST(PlayerAbilUpgrades, AppliedStagesFollowBoughtIndexAndDifficulty) {
  const PlayerAbilUpgrades table;
  const struct {
    const char* abil;
    int32_t bought, difficulty, expected;
  } cases[] = {
      {"RapidPunch", -1, 4, -1}, {"RapidPunch", 4, 1, 1},     {"RapidPunch", 2, 4, 2},   {"ShieldBlock", 3, 4, 3},
      {"ShieldBlock", 9, 9, 3},  {"NoSuchAbility", 2, 2, -1}, {"RapidPunch", 0, -1, -1},
  };
  // The expected index is the smallest of the bought index, the difficulty and the last stage.
  // RapidPunch bought to 4 at difficulty 1 gives 1, and ShieldBlock with 9 and 9 stops at 3. An
  // unknown class, or a negative bought index or difficulty, gives -1.
  for (const auto& c : cases)
    EXPECT_EQ(table.appliedStageIx(c.abil, c.bought, c.difficulty), c.expected) << c.abil << c.bought << c.difficulty;

  Params p{{"_maxRange", 1.f}};
  table.addAppliedChanges("RapidPunch", 4, 1, p);  // stages 0 and 1
  // Changes add to what the map already holds: _maxRange starts at 1 and the two stages bring it
  // to 1.5, while a name not yet present gets an entry.
  EXPECT_EQ(p, (Params{{"_maxRange", 1.5f}, {"_cdwn_reduce_sec", 0.8f}}));
  Params none;
  table.addAppliedChanges("RapidPunch", -1, 4, none);
  EXPECT_TRUE(none.empty());
  Params shield;
  table.addAppliedChanges("ShieldBlock", 3, 4, shield);
  EXPECT_FLOAT_EQ(shield.at("_shieldDuration"), 0.55f);
  EXPECT_FLOAT_EQ(shield.at("_shieldRange"), 0.5f);
}

TEST(PlayerAbilUpgrades, ReturnedListIsACopy) {
  const PlayerAbilUpgrades table;
  auto list = table.get_Upgrades_ofAbil("Apathy");
  list.clear();
  EXPECT_EQ(table.get_Upgrades_ofAbil("Apathy").size(), 5u);
  EXPECT_TRUE(table.get_Upgrades_ofAbil("AnnihilateAllEvil").empty());
}

}  // namespace
}  // namespace hw

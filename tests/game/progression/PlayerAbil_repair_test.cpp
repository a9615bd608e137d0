/*
 * Runs the repair that an ability record goes through after loading, and the token count that
 * depends on the same catalogue. The repair checks the names in the slots against the catalogue,
 * refills gaps from the default list, completes the unlocked list and gives the catalogue's player
 * abilities a progress entry. It reports through a flag whether the record has to be written
 * again. The record is handed no catalogue as an argument, so each test keeps an AbilityCatalogue
 * alive while it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ability_catalogue.h"
#include "engine/content/content_report.h"
#include "engine/content/data_assets.h"
#include "engine/core/data_asset.h"
#include "engine/core/type_registry.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/register_combat.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/LootInfo.h"
#include "game/progression/PlayerAbil_Savable.h"

namespace hw {
namespace {

using test::AbilityCatalogue;

using Slots = std::vector<std::optional<std::string>>;
const std::vector<std::string>& defaults() { return PlayerAbil_Savable::defaultAbilities(); }

// The two iterators come from separate calls, so defaults() has to hand back the same vector each
// time. It also needs at least eight entries.
Slots firstEightDefaults() { return Slots(defaults().begin(), defaults().begin() + 8); }

// A missing entry must not look like a real value: -1 is what an ability without bought stages
// holds, so absence is reported as -99.
int32_t progressOf(const PlayerAbil_Savable& s, const std::string& name) {
  for (const auto& [n, p] : s._abilProgress_data)
    if (n == name) return p._maxUnockedUpgrade_ix;
  return -99;  // no entry
}

TEST(PlayerAbilRepair, RepairTable) {
  AbilityCatalogue catalogue;
  const std::vector<std::string> allDefaults(defaults().begin(), defaults().end());
  struct Case {
    const char* what;
    Slots equipped;
    std::vector<std::string> unlocked;
    Slots expectedSlots;
    bool expectedResave;
  };
  // Slot 0 holds Cold Reproach, slot 3 a retired name: slot 3 takes the first default in no slot.
  Slots slot3Unknown = firstEightDefaults();
  slot3Unknown[0] = "Cold Reproach";
  slot3Unknown[3] = "Retired Ability";
  Slots slot3Refilled = slot3Unknown;
  // The refill follows the order of the default list, not the slot's own default. Future Hopes was
  // the default of slot 3, but Rhythm of Fury comes earlier in the list and lost its place to Cold
  // Reproach, so it goes in.
  slot3Refilled[3] = "Rhythm of Fury";
  Slots sixAndSevenEmpty = firstEightDefaults();
  sixAndSevenEmpty[6] = std::nullopt;
  // A slot can be empty in two ways, without a value or with an empty string, and the repair has
  // to fill both.
  sixAndSevenEmpty[7] = std::string();
  Slots testingNames = firstEightDefaults();
  testingNames[0] = "Test Beam";
  testingNames[1] = "Claw Swipe";
  // Slots are refilled from the front: Rhythm of Fury goes to slot 0 and Denial Stomp to slot 1,
  // which restores the first eight defaults.
  const Slots testingRefilled = firstEightDefaults();
  Slots shortList(defaults().begin(), defaults().begin() + 5);

  const Case cases[] = {
      {"fresh", Slots(8), {}, firstEightDefaults(), true},
      {"a slot names an ability the catalogue dropped", slot3Unknown, allDefaults, slot3Refilled, true},
      {"slots 6 and 7 empty", sixAndSevenEmpty, allDefaults, firstEightDefaults(), true},
      {"testing and unusable names leave the slots", testingNames, allDefaults, testingRefilled, true},
      {"a record of five slots", shortList, allDefaults, firstEightDefaults(), true},
      {"already whole", firstEightDefaults(), allDefaults, firstEightDefaults(), false},
  };
  for (const Case& c : cases) {
    PlayerAbil_Savable s;
    s._equipped = c.equipped;
    s._unlockedAbil_inGameNames = c.unlocked;
    bool resave = false;
    s.OnAfterLoadFromDisk(resave);
    EXPECT_EQ(s._equipped, c.expectedSlots) << c.what;
    EXPECT_EQ(resave, c.expectedResave) << c.what;
    // No case sets any progress, so these entries come from the repair. The case that is already
    // whole gets them too and still expects no resave.
    for (const std::string& d : defaults()) EXPECT_EQ(progressOf(s, d), -1) << c.what << ": " << d;
    EXPECT_EQ(s._default_unlocked.size(), 10u);
  }
}

TEST(PlayerAbilRepair, FreshRecordUnlocksTheDefaultsAndLeavesTwoUnequipped) {
  AbilityCatalogue catalogue;
  PlayerAbil_Savable s;
  bool resave = false;
  s.OnAfterLoadFromDisk(resave);
  EXPECT_EQ(s._unlockedAbil_inGameNames, std::vector<std::string>(defaults().begin(), defaults().end()));
  // Eight of the ten defaults fill the slots, and the remaining two are listed in default order.
  EXPECT_EQ(s._notEquipped, (std::vector<std::string>{"Cold Reproach", "Apathy"}));
  EXPECT_EQ(progressOf(s, "Power Leap"), -1) << "every player ability of the catalogue gets an entry";
  // Ten defaults plus Power Leap, which the catalogue knows as a player ability but which isn't a
  // default.
  EXPECT_EQ(s._abilProgress_data.size(), 11u);
}

TEST(PlayerAbilRepair, ANewCatalogueAbilityGetsProgressButIsNeitherUnlockedNorEquipped) {
  AbilityCatalogue catalogue;
  PlayerAbil_Savable s;
  s._equipped = firstEightDefaults();
  s._unlockedAbil_inGameNames.assign(defaults().begin(), defaults().end());
  // Three kinds of earlier progress: for a player ability, whose value survives, and for a testing
  // ability and a retired one, whose entries are removed.
  s.setAbilProgress("Rapid Punch", AbilProgress_Data(3));
  s.setAbilProgress("Test Beam", AbilProgress_Data(2));
  s.setAbilProgress("Retired Ability", AbilProgress_Data(1));
  bool resave = false;
  s.OnAfterLoadFromDisk(resave);
  EXPECT_FALSE(resave) << "adding progress entries alone writes nothing";
  EXPECT_EQ(progressOf(s, "Power Leap"), -1);
  EXPECT_EQ(progressOf(s, "Rapid Punch"), 3) << "bought upgrades are kept";
  EXPECT_EQ(progressOf(s, "Test Beam"), -99);
  EXPECT_EQ(progressOf(s, "Retired Ability"), -99);
  EXPECT_FALSE(std::count(s._unlockedAbil_inGameNames.begin(), s._unlockedAbil_inGameNames.end(), "Power Leap"));
  EXPECT_FALSE(std::count(s._notEquipped.begin(), s._notEquipped.end(), "Power Leap"));
}

TEST(PlayerAbilRepair, AnUnknownUnlockedNameStaysUnlocked) {
  AbilityCatalogue catalogue;
  PlayerAbil_Savable s;
  s._unlockedAbil_inGameNames = {"Retired Ability"};
  bool resave = false;
  s.OnAfterLoadFromDisk(resave);
  // Unlike slots and progress, the unlocked list keeps names the catalogue doesn't know. The ten
  // defaults are added behind the retired one, which makes eleven.
  EXPECT_EQ(s._unlockedAbil_inGameNames.front(), "Retired Ability");
  EXPECT_EQ(s._unlockedAbil_inGameNames.size(), 11u);
}

TEST(PlayerAbilRepair, TokensOfAPlayerAbilityAreCountedByItsLootItem) {
  AbilityCatalogue catalogue;
  CraftItems_ofPlayer items("unused-citms.dat", false);
  // Pairs of item number and amount. The same item may lie in several slots, so the count has to
  // sum them: 3 + 2 = 5 for Rapid Punch and 1 for Future Hopes.
  items.record()._craftScrollerSlots = {{101, 3}, {100, 1}, {101, 2}, {0, 0}};  // Rapid Punch Token, Future Hopes Token
  items.InitMe_afterLoadFromDisk("1.4.40");
  EXPECT_EQ(items.playerAbil_numItemTokens("Rapid Punch"), 5);
  EXPECT_EQ(items.playerAbil_numItemTokens("Future Hopes"), 1);
  EXPECT_EQ(items.playerAbil_numItemTokens("Claw Swipe"), 0) << "no player ability";
}

}  // namespace
}  // namespace hw

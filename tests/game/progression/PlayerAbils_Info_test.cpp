/*
 * Drives the holder of the player's abilities in a small running world and watches three results:
 * its record in memory, the file on disk and the notices the abilities hear when they are equipped
 * or unequipped. Equipping and buying change the record at once, and the file is read after the
 * world has run on. Scene begins and the load screen make the holder repeat the notices for the
 * equipped slots. The notice list is shared by the whole test program, so it is cleared before
 * each stretch that is compared.
 */
#include "game/progression/PlayerAbils_Info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/SceneBegin_Manager.h"
#include "player_records_world.h"

namespace hw {
namespace {

using Names = std::vector<std::string>;
using Slots = std::vector<std::optional<std::string>>;

// The order matters, since slots and notices are both compared in sequence. Rhythm of Fury is slot
// 0 and Shield Block slot 7.
const Slots kFreshSlots = {"Rhythm of Fury", "Denial Stomp", "Calming Star", "Future Hopes",
                           "Good Manners",   "Group Strike", "Rapid Punch",  "Shield Block"};

// Turns slots into the notices expected from them, in slot order. Each slot must hold a value,
// because the optional is read without a check.
Names plus(const Slots& slots, const char* sign) {
  Names out;
  for (const auto& s : slots) out.push_back(sign + *s);
  return out;
}

class PlayerAbilsInfoTest : public test::PlayerRecordsWorld {
 protected:
  PlayerAbilsInfoTest() : PlayerRecordsWorld("hw_abils_holder") {}
  /// A holder initialised and through its start-up, with the notices heard so far cleared.
  std::unique_ptr<PlayerAbils_Info> startedHolder(const char* file = PlayerAbils_Info::kFileName) {
    auto h = std::make_unique<PlayerAbils_Info>(file, false);
    h->InitMe_duringAwake();
    w_->run(3);
    test::equipNotices().clear();
    return h;
  }
  // Reads the file rather than the holder's memory, so a change shows up here only once it has
  // been written. Tests let the world run before they call it.
  PlayerAbil_Savable onDisk(const char* file = PlayerAbils_Info::kFileName) const {
    return test::recordOnDisk<PlayerAbil_Savable>(dir_ / file);
  }
};

TEST_F(PlayerAbilsInfoTest, AFreshStartEquipsEightDefaultsAndWritesTheRepairedRecord) {
  auto h = startedHolder();
  EXPECT_EQ(h->get_equipped_inGameNames_copy(), kFreshSlots);
  EXPECT_TRUE(h->isUnlocked("Apathy"));
  EXPECT_FALSE(h->isEquipped("Apathy"));
  ASSERT_NE(h->abilName_to_abilProgressData("Power Leap"), nullptr);
  EXPECT_EQ(h->abilName_to_abilProgressData("Power Leap")->_maxUnockedUpgrade_ix, -1);
  const PlayerAbil_Savable disk = onDisk();
  EXPECT_EQ(disk._equipped, kFreshSlots);
  // Power Leap accounts for the difference between ten and eleven: it has a progress entry from
  // the start without being unlocked.
  EXPECT_EQ(disk._unlockedAbil_inGameNames.size(), 10u);
  EXPECT_EQ(disk._abilProgress_data.size(), 11u);
}

TEST_F(PlayerAbilsInfoTest, SwappingTwoEquippedAbilitiesEndsWithBothEquippedAndHearingEquippedLast) {
  auto h = startedHolder();
  h->EquipAbility_ontoIndex("Rhythm of Fury", 1);  // A (slot 0) onto B's slot
  h->EquipAbility_ontoIndex("Denial Stomp", 0);    // then B onto A's slot
  // The first call takes Denial Stomp out of slot 1 and equips Rhythm of Fury there. The second
  // adds no "-Rhythm of Fury", since that ability stays equipped in slot 1. The last notice each
  // of them hears is therefore that it is equipped.
  EXPECT_EQ(test::noticeNames(), (Names{"-Denial Stomp", "+Rhythm of Fury", "+Denial Stomp"}));
  for (const auto& n : test::equipNotices()) EXPECT_EQ(n.character, knight_->knight) << n.notice;
  const Slots slots = h->get_equipped_inGameNames_copy();
  EXPECT_EQ(slots[0], "Denial Stomp");
  EXPECT_EQ(slots[1], "Rhythm of Fury");
  EXPECT_EQ(h->record()._notEquipped, (Names{"Cold Reproach", "Apathy"}));
}

TEST_F(PlayerAbilsInfoTest, EquippingAnUnequippedAbilityMovesTheSlotsFormerAbilityToTheUnequipped) {
  auto h = startedHolder();
  h->EquipAbility_ontoIndex("Cold Reproach", 2);
  EXPECT_EQ(test::noticeNames(), (Names{"-Calming Star", "+Cold Reproach"}));
  // Cold Reproach leaves the front of the list and Calming Star joins at the back, so the list
  // keeps two names.
  EXPECT_EQ(h->record()._notEquipped, (Names{"Apathy", "Calming Star"}));
  // One frame is enough for the change to reach the file.
  w_->run(1);
  EXPECT_EQ(onDisk()._equipped[2], "Cold Reproach");
}

TEST_F(PlayerAbilsInfoTest, LockedAbilitiesAndSlotsOutsideTheEightAreRefusedWithALogLine) {
  auto h = startedHolder();
  struct Case {
    const char* name;
    int ix;
    const char* logged;
  };
  // Each row fails for one reason. Power Leap and the empty name aren't unlocked, though slot 0
  // exists. Apathy is unlocked, but 8 is one past the last slot and -1 lies before the first.
  const Case cases[] = {
      {"Power Leap", 0, "Can't equip ability Power Leap because it's not unlocked yet!"},
      {"", 0, "Can't equip ability  because it's not unlocked yet!"},
      {"Apathy", 8, "no equipped slot 8"},
      {"Apathy", -1, "no equipped slot -1"},
  };
  for (const Case& c : cases) {
    // A new capture for each row keeps a line logged by an earlier row from satisfying this one.
    engine::LogCapture log;
    h->EquipAbility_ontoIndex(c.name, c.ix);
    EXPECT_TRUE(log.contains(c.logged)) << c.name << " " << c.ix;
    EXPECT_EQ(h->get_equipped_inGameNames_copy(), kFreshSlots);
    EXPECT_TRUE(test::equipNotices().empty());
  }
}

TEST_F(PlayerAbilsInfoTest, BuyingAStageOfALockedAbilityUnlocksItAtStageZero) {
  auto h = startedHolder();
  // The entry starts at -1, so the first purchase gives stage 0 and also unlocks the ability. The
  // second just moves the index on to 1.
  h->Increase_abilUpgrade_MaxIx("Power Leap");
  EXPECT_TRUE(h->isUnlocked("Power Leap"));
  EXPECT_EQ(h->abilName_to_abilProgressData("Power Leap")->_maxUnockedUpgrade_ix, 0);
  h->Increase_abilUpgrade_MaxIx("Power Leap");
  EXPECT_EQ(h->abilName_to_abilProgressData("Power Leap")->_maxUnockedUpgrade_ix, 1);
  w_->run(1);
  PlayerAbil_Savable disk = onDisk();
  EXPECT_NE(std::find(disk._unlockedAbil_inGameNames.begin(), disk._unlockedAbil_inGameNames.end(), "Power Leap"),
            disk._unlockedAbil_inGameNames.end());
}

TEST_F(PlayerAbilsInfoTest, ForcedUpgradesRaiseOwnedAbilitiesOnlyUpToTheirLastStage) {
  auto h = startedHolder();
  h->record().setAbilProgress("Apathy", AbilProgress_Data(4));
  h->forceUpgrades_atLeastNum(3, true);
  EXPECT_EQ(h->abilName_to_abilProgressData("Rapid Punch")->_maxUnockedUpgrade_ix, 3);
  EXPECT_EQ(h->abilName_to_abilProgressData("Apathy")->_maxUnockedUpgrade_ix, 4) << "never lowered";
  // Nine is beyond any stage here, so the index stops at the last one: 3 for the four stages of
  // Shield Block and 4 for the five of Group Strike.
  h->forceUpgrades_atLeastNum(9, false);
  EXPECT_EQ(h->abilName_to_abilProgressData("Shield Block")->_maxUnockedUpgrade_ix, 3) << "four stages";
  EXPECT_EQ(h->abilName_to_abilProgressData("Group Strike")->_maxUnockedUpgrade_ix, 4);
  EXPECT_EQ(h->abilName_to_abilProgressData("Power Leap")->_maxUnockedUpgrade_ix, -1) << "not owned";
}

TEST_F(PlayerAbilsInfoTest, SceneBeginsAndLoadsTellTheEquippedAbilitiesOnceEach) {
  auto h = std::make_unique<PlayerAbils_Info>();
  h->InitMe_duringAwake();
  h->InitMe_duringAwake();  // again before the start-up ended: still one subscription
  w_->run(3);
  // The load screen is created after the holder's start-up, so the holder has to find it later.
  // The load notices expected after the first scene begin show that it did.
  auto* screen = w_->world.createObject("Load Screen")->addComponent<LoadScreen_InterScenes>();
  test::equipNotices().clear();

  SceneBegin_Manager::onSceneWithPlayer_Start()(false);
  EXPECT_EQ(test::noticeNames(), plus(kFreshSlots, "+"));
  test::equipNotices().clear();
  screen->tell_beforeLoadNextScene();
  EXPECT_EQ(test::noticeNames(), plus(kFreshSlots, "-"));
  test::equipNotices().clear();

  SceneBegin_Manager::onSceneWithPlayer_Start()(true);  // a restart in place
  // A restart unequips the eight slots first and then equips them again, so an ability that is
  // told twice ends up equipped.
  Names expected = plus(kFreshSlots, "-");
  for (const auto& n : plus(kFreshSlots, "+")) expected.push_back(n);
  EXPECT_EQ(test::noticeNames(), expected);
  test::equipNotices().clear();
  screen->tell_beforeLoadNextScene();
  // A second subscription, made by the second scene begin, would double the list to sixteen
  // notices.
  EXPECT_EQ(test::noticeNames(), plus(kFreshSlots, "-")) << "the load screen is subscribed once";
}

TEST_F(PlayerAbilsInfoTest, ADestroyedHolderHearsNoMoreSceneEvents) {
  auto h = startedHolder();
  auto* screen = w_->world.createObject("Load Screen")->addComponent<LoadScreen_InterScenes>();
  // The scene begin comes first so that the holder is connected to the load screen as well before
  // it is destroyed. Events sent after the reset must then reach nothing.
  SceneBegin_Manager::onSceneWithPlayer_Start()(false);
  h.reset();
  test::equipNotices().clear();
  SceneBegin_Manager::onSceneWithPlayer_Start()(false);
  screen->tell_beforeLoadNextScene();
  EXPECT_TRUE(test::equipNotices().empty());
}

}  // namespace
}  // namespace hw

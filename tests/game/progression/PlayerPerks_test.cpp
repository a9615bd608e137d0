// The perk catalogue, the perk objects, the perks record's repair and its holder.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/progression/PlayerPerk.h"
#include "game/progression/PlayerPerks_Info.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/SceneBegin_Manager.h"
#include "perk_catalogue.h"
#include "player_records_world.h"

namespace hw {
namespace {

using Slots = std::vector<std::optional<std::string>>;
using Names = std::vector<std::string>;

// Takes the class name, such as "TestPerk1". The catalogue's own lookups take the name shown in
// the game, "Test Perk 1", and the two can't be swapped.
PerkClass perkClass(const char* name) { return engine::TypeRegistry::instance().findByName(name); }

TEST(PlayerPerksManager, NamesEachPerkClassAndItsTokenAndLeavesOutWhatIsNoPerk) {
  // The capture has to exist before the catalogue, because the line about "Character" is logged
  // while the catalogue is being built.
  engine::LogCapture log;
  test::PerkCatalogue perks;
  EXPECT_TRUE(log.contains("\"Character\", which is no perk class"));
  const PlayerPerksManager& c = perks.get();
  EXPECT_EQ(c.getPlayerType_perks_copy(),
            (std::vector<PerkClass>{perkClass("TestPerk0"), perkClass("TestPerk1"), perkClass("TestPerk2")}));
  EXPECT_EQ(c.getPerkType_fromInGameName("Test Perk 1"), perkClass("TestPerk1"));
  ASSERT_NE(c.getPerkInfo_from_inGameName("Test Perk 2"), nullptr);
  EXPECT_EQ(c.getPerkInfo_from_inGameName("Test Perk 2")->description, "two");
  EXPECT_EQ(c.getPerkInfo_from_inGameName("Not A Perk"), nullptr);
  EXPECT_EQ(c.getPerkType_fromInGameName("Unknown"), nullptr);
  EXPECT_EQ(c.perk_inGameName_toLIE("Test Perk 0"), LIE::TestPerk0_PerkToken);
  EXPECT_EQ(c.perk_inGameName_toLIE("Test Perk 2"), LIE::TestPerk2_PerkToken);
  // Token lookups return an optional, so an unknown name gives no value instead of some default
  // item.
  EXPECT_EQ(c.perk_inGameName_toLIE("Unknown"), std::nullopt);
}

// Perks have no defaults, so a fresh record stays empty and needs no resave. An unknown name in a
// slot turns into an empty string, while a missing second slot is added without a value. Unknown
// names are also taken out of the unlocked list, which the ability record doesn't do. Any of these
// changes asks for a resave.
TEST(PlayerPerksRepair, RepairTable) {
  test::PerkCatalogue perks;
  struct Case {
    const char* what;
    Slots equipped;
    Names unlocked;
    Slots expectedSlots;
    Names expectedUnlocked;
    bool expectedResave;
  };
  const Case cases[] = {
      {"fresh", Slots(2), {}, Slots(2), {}, false},
      {"whole",
       {"Test Perk 0", ""},
       {"Test Perk 0", "Test Perk 1"},
       {"Test Perk 0", ""},
       {"Test Perk 0", "Test Perk 1"},
       false},
      {"an unknown perk in slot 0",
       {"Retired Perk", "Test Perk 1"},
       {"Test Perk 1"},
       {"", "Test Perk 1"},
       {"Test Perk 1"},
       true},
      {"an unknown unlocked perk", Slots(2), {"Retired Perk", "Test Perk 2"}, Slots(2), {"Test Perk 2"}, true},
      {"one slot only", {"Test Perk 0"}, {"Test Perk 0"}, {"Test Perk 0", std::nullopt}, {"Test Perk 0"}, true},
  };
  for (const Case& c : cases) {
    PlayerPerks_Savable s;
    s._equipped = c.equipped;
    s._unlockedPerk_inGameNames = c.unlocked;
    bool resave = false;
    s.OnAfterLoadFromDisk(resave);
    EXPECT_EQ(s._equipped, c.expectedSlots) << c.what;
    EXPECT_EQ(s._unlockedPerk_inGameNames, c.expectedUnlocked) << c.what;
    EXPECT_EQ(resave, c.expectedResave) << c.what;
  }
}

// Adds the knight's perk objects to the world with player records. Tests compare the objects by
// name and order, which shows both which perks are present and whether one exists twice.
class PerksWorld : public test::PlayerRecordsWorld {
 protected:
  PerksWorld() : PlayerRecordsWorld("hw_perks") {}
  Character& knight() { return *knight_->knight; }
  std::vector<std::string> perkObjectNames() {
    std::vector<std::string> out;
    for (PlayerPerk* p : PlayerPerk::perksOf(knight())) out.emplace_back(p->gameObject().name());
    return out;
  }
  /// A holder over a record that unlocks the first two test perks, through its start-up.
  std::unique_ptr<PlayerPerks_Info> holderWithTwoUnlocked(Slots equipped = Slots(2)) {
    PlayerPerks_Savable s;
    s._equipped = std::move(equipped);
    s._unlockedPerk_inGameNames = {"Test Perk 0", "Test Perk 1"};
    // The record must be in the file before the holder starts, since the holder takes its unlocked
    // perks from there. Test Perk 2 is left locked.
    EXPECT_TRUE(engine::serialization::storeSaveFile(dir_ / PlayerPerks_Info::kFileName, s.Serialize()));
    auto h = std::make_unique<PlayerPerks_Info>();
    h->InitMe_duringAwake();
    w_->run(3);
    return h;
  }
};

TEST_F(PerksWorld, PerkObjectsAreMadeNamedAndListedPerOwnerAndLeaveTheListWhenDestroyed) {
  PlayerPerk* p = PlayerPerk::createPerkGO(perkClass("TestPerk1"), knight());
  ASSERT_NE(p, nullptr);
  // The object's name is built from the class name and the owner's name, not from the perk's name
  // in the game.
  EXPECT_EQ(p->gameObject().name(), "TestPerk1 perk, of Sir Test");
  EXPECT_EQ(p->_owner.get(), &knight());
  EXPECT_TRUE(PlayerPerk::isPerkEquipped(perkClass("TestPerk1"), knight()));
  EXPECT_FALSE(PlayerPerk::isPerkEquipped(perkClass("TestPerk0"), knight()));
  PlayerPerk::destroyPerkGO(perkClass("TestPerk0"), knight());  // none: left alone
  EXPECT_EQ(PlayerPerk::perksOf(knight()).size(), 1u);
  engine::LogCapture log;
  // Character is a registered type but no perk, so the call returns null and logs the reason
  // instead of making an object.
  EXPECT_EQ(PlayerPerk::createPerkGO(engine::TypeRegistry::instance().findByName("Character"), knight()), nullptr);
  EXPECT_TRUE(log.contains("is no perk class"));

  PlayerPerk* q = PlayerPerk::createPerkGO(perkClass("TestPerk2"), knight());
  // Here the object is destroyed through the world, and the list is checked after a frame has
  // passed. destroyPerkGO below empties the list at once, with no frame in between.
  w_->world.destroy(&q->gameObject());  // destroyed some other way
  w_->run(1);
  EXPECT_EQ(perkObjectNames(), (Names{"TestPerk1 perk, of Sir Test"}));
  PlayerPerk::destroyPerkGO(perkClass("TestPerk1"), knight());
  EXPECT_TRUE(PlayerPerk::perksOf(knight()).empty());
}

TEST_F(PerksWorld, AFreshRecordHasNothingUnlockedAndEveryEquipOnlyLogs) {
  auto h = std::make_unique<PlayerPerks_Info>();
  h->InitMe_duringAwake();
  w_->run(3);
  for (const char* name : {"Test Perk 0", "Test Perk 2"}) {
    engine::LogCapture log;
    // Both names are in the catalogue, so the refusal comes from the unlocked list alone. Nothing
    // may change in the slots or on the knight.
    h->EquipPerk_ontoIndex(std::string(name), 0);
    EXPECT_TRUE(log.contains(std::string("Can't equip perk ") + name + " because it's not unlocked yet!"));
  }
  EXPECT_EQ(h->get_equipped_inGameNames_copy(), Slots(2));
  EXPECT_TRUE(PlayerPerk::perksOf(knight()).empty());
}

TEST_F(PerksWorld, ChangingASlotSwapsThePerkObjectAtOnceAndClearingItDestroysIt) {
  auto h = holderWithTwoUnlocked();
  h->EquipPerk_ontoIndex(std::string("Test Perk 0"), 1);
  EXPECT_EQ(perkObjectNames(), (Names{"TestPerk0 perk, of Sir Test"}));
  // No frame runs between these calls and the checks, so the old object has to leave the list and
  // the new one join it within the call.
  h->EquipPerk_ontoIndex(std::string("Test Perk 1"), 1);
  EXPECT_EQ(perkObjectNames(), (Names{"TestPerk1 perk, of Sir Test"}));
  // An empty name clears the slot and isn't refused as a locked perk. The slot then holds an empty
  // string, whereas slot 0, never touched, still has no value.
  h->EquipPerk_ontoIndex(std::string(), 1);
  EXPECT_TRUE(perkObjectNames().empty());
  EXPECT_EQ(h->get_equipped_inGameNames_copy(), (Slots{std::nullopt, ""}));
  engine::LogCapture log;
  // There are two slots, so 2 is one past the last index.
  h->EquipPerk_ontoIndex(std::string("Test Perk 0"), 2);
  EXPECT_TRUE(log.contains("no equipped slot 2"));
  w_->run(1);
  EXPECT_EQ(test::recordOnDisk<PlayerPerks_Savable>(dir_ / PlayerPerks_Info::kFileName)._equipped,
            (Slots{std::nullopt, ""}));
}

TEST_F(PerksWorld, AnUnknownPerkInSlotZeroLoadsEmptyAndIsRewritten) {
  PlayerPerks_Savable s;
  s._equipped = {"Retired Perk", std::nullopt};
  ASSERT_TRUE(engine::serialization::storeSaveFile(dir_ / PlayerPerks_Info::kFileName, s.Serialize()));
  auto h = std::make_unique<PlayerPerks_Info>();
  h->InitMe_duringAwake();
  // The repair already shows in memory right after the awake step. The file follows later, which
  // is why it is read after two more frames.
  EXPECT_EQ(h->get_equipped_inGameNames_copy(), (Slots{"", std::nullopt}));
  w_->run(2);
  EXPECT_EQ(test::recordOnDisk<PlayerPerks_Savable>(dir_ / PlayerPerks_Info::kFileName)._equipped,
            (Slots{"", std::nullopt}));
}

TEST_F(PerksWorld, TheKnightCarriesOneObjectPerEquippedPerkAcrossBeginsRestartsAndLoads) {
  // The perks are equipped in reverse order to show that the objects are made in slot order, Test
  // Perk 1 before Test Perk 0.
  auto h = holderWithTwoUnlocked({"Test Perk 1", "Test Perk 0"});
  auto* screen = w_->world.createObject("Load Screen")->addComponent<LoadScreen_InterScenes>();
  SceneBegin_Manager::onSceneWithPlayer_Start()(false);
  EXPECT_EQ(perkObjectNames(), (Names{"TestPerk1 perk, of Sir Test", "TestPerk0 perk, of Sir Test"}));
  // Each restart has to remove the old pair before making a new one. Without that, one begin and
  // two restarts would leave six objects instead of two.
  SceneBegin_Manager::onSceneWithPlayer_Start()(true);
  SceneBegin_Manager::onSceneWithPlayer_Start()(true);
  w_->run(1);
  EXPECT_EQ(perkObjectNames().size(), 2u) << "a restart in place leaves exactly one object per perk";
  // Before the next scene loads, the knight gives up his perk objects. They are made again from
  // the slots when a scene begins.
  screen->tell_beforeLoadNextScene();
  w_->run(1);
  EXPECT_TRUE(perkObjectNames().empty());
}

}  // namespace
}  // namespace hw

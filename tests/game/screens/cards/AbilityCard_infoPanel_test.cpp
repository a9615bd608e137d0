/*
 * Checks the texts, row states and purchases of the ability window, mostly with Rapid Punch. Four
 * inputs decide what an upgrade row shows: the scene's difficulty, the tokens owned, the highest
 * stage bought and whether the ability is unlocked. The fixture has a setter for each, and open()
 * then fills the window from them, so the setters have to come first. The purchase test follows
 * one press from the token count through the record to the file on disk. Difficulty and scene
 * hooks are class-wide state, which the fixture resets around each test.
 */
#include "game/screens/cards/AbilityCard_infoPanel.h"

#include <gtest/gtest.h>

#include "card_pages_world.h"
#include "data_folder_fixture.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/progression/CraftRecipes.h"
#include "game/progression/LootInfo.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"

namespace hw::test {
namespace {

const std::string kRapidPunch = "Rapid Punch";
// Items are added and removed by numeric id but counted by ability name, so the tests need both.
// This is initialised before any fixture runs, so the lookup cannot depend on SetUp.
const int32_t kRapidPunchToken =
    static_cast<int32_t>(Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken));

class AbilityWindowTest : public CardPagesWorld {
 protected:
  void SetUp() override {
    CardPagesWorld::SetUp();
    // Reset comes first to drop what an earlier test left in the class; the defaults are then
    // loaded with the difficulties held in memory.
    SceneDifficulty::ResetClassWide_forTests();
    SceneDifficulty::holdInMemory(true);
    SceneDifficulty::Load_DefaultDifficulties();
    // Must name the same scene that setSceneDifficulty raises, or the window would read the
    // difficulty of another one.
    SceneNeighbours::hooks().currentSceneName = [] { return std::string("Suspense Fields"); };
    buildPage();
    window_ = parts_.abilWindow;
  }
  void TearDown() override {
    // A default-constructed object replaces the hooks, so the scene name set here does not reach
    // later tests.
    SceneNeighbours::hooks() = SceneNeighbours{};
    SceneDifficulty::ResetClassWide_forTests();
    CardPagesWorld::TearDown();
  }
  // Takes a 0-based difficulty. It can only count upwards, so it starts again from the defaults
  // each time: d = 4 is four increments, d = 0 none. A failed ASSERT in a helper like this leaves
  // the helper, not the calling test.
  void setSceneDifficulty(int d) {
    SceneDifficulty::ResetClassWide_forTests();
    SceneDifficulty::holdInMemory(true);
    SceneDifficulty::Load_DefaultDifficulties();
    for (int i = 0; i < d; ++i) SceneDifficulty::increment_classicDifficulty("Suspense Fields", false);
    ASSERT_EQ(SceneDifficulty::thisSceneDifficulty_0based(), d);
  }
  // Sets an exact count by removing what is held and then adding n. Zero amounts are skipped in
  // both steps, so going from 4 to 0 only subtracts.
  void setTokens(int32_t n) {
    CraftItems_ofPlayer& items = inv()._craftItems_ofPlayer();
    const int32_t have = items.playerAbil_numItemTokens(kRapidPunch);
    if (have > 0) items.SubtractItem_fromSlotsAndTable(kRapidPunchToken, have);
    if (n > 0) items.AddItem_orAppend_inNewSlot(kRapidPunchToken, n);
    ASSERT_EQ(items.playerAbil_numItemTokens(kRapidPunch), n);
  }
  // maxIx is the 0-based index of the highest stage bought, with -1 for none. It is written
  // straight to the record, so no tokens are spent.
  void setBought(int32_t maxIx) {
    inv()._playerAbilities_info().record().setAbilProgress(kRapidPunch, AbilProgress_Data(maxIx));
  }
  void setUnlocked(bool unlocked) {
    auto& u = inv()._playerAbilities_info().record()._unlockedAbil_inGameNames;
    // Erasing first keeps the name from being listed twice when the ability is already unlocked.
    // The list is edited directly, so the window has to be opened again to show the change.
    std::erase(u, kRapidPunch);
    if (unlocked) u.push_back(kRapidPunch);
  }
  const AbilityInfo* rapidPunch() { return AbilityManager::instance()->getAbilInfo_from_InGameName(kRapidPunch); }
  void open() {
    window_->DisplayInfo(rapidPunch(), knight_->knight, AbilityCard_infoPanel::kFade);
    // Some row state follows a frame later than the fill; the purchase test needs a frame before a
    // button appears.
    w_->run(2);
  }
  Abil_UpgradeData_Displayer& row(int i) { return *window_->_upgradePanels.at(static_cast<size_t>(i)).get(); }
  AbilityCard_infoPanel* window_ = nullptr;
};

TEST_F(AbilityWindowTest, TheLinesOfAnEntry) {
  EXPECT_EQ(AbilityCard_infoPanel::rangeLine(2, 12), "2 to 12 meters");
  // A minimum of 0 drops the "to" form and leaves the maximum alone.
  EXPECT_EQ(AbilityCard_infoPanel::rangeLine(0, 12), "12 meters");
  EXPECT_EQ(AbilityCard_infoPanel::rangeLine(0, 4.5f), "4 meters");  // the format's half to even
  EXPECT_EQ(AbilityCard_infoPanel::cooldownLine(7), "Cooldown: 7.0");
  // 0.25 is exact in binary, so one decimal is a true tie and goes to the even digit, 0.2.
  EXPECT_EQ(AbilityCard_infoPanel::cooldownLine(0.25f), "Cooldown: 0.2");
  EXPECT_EQ(AbilityCard_infoPanel::interruptLine(0.1f), "interrupts the enemy");
  EXPECT_EQ(AbilityCard_infoPanel::interruptLine(0), "no interrupt");
  EXPECT_EQ(AbilityCard_infoPanel::gistName(1), "Physical");
  // The argument acts as a set of bits: 1 gives one name, and 3, which contains 1, gives two.
  EXPECT_EQ(AbilityCard_infoPanel::gistName(3), "Physical, Magical");
}

TEST_F(AbilityWindowTest, ALockedAbilityShowsNotDiscoveredGreyAndTheRecipeFillsOnlyItsGems) {
  setUnlocked(false);
  open();
  EXPECT_TRUE(window_->isShowing());
  EXPECT_EQ(window_->_name_txt->text(), "Not discovered");
  EXPECT_FLOAT_EQ(window_->_iconGrayscaleFader->currGrayscale, 0.9f);
  // Rapid Punch's token: 1 yellow, 7 red, 2 white; the fourth gem stays invisible.
  const auto reagents = Crafting::CCC::getCombination_byResult_SLOW_PERFORMANCE(LIE::RapidPunch_AbilToken);
  // Asserted because the loop pairs reagent i with gem i and count i, and index 3 is then taken as
  // the unused one.
  ASSERT_EQ(reagents.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GT(window_->_recipieColorGems_image[i]->color.a, 0.0f);
    EXPECT_EQ(window_->_recipieNumColors_text[i]->text(), std::to_string(reagents[i]._quantity));
  }
  EXPECT_EQ(window_->_recipieColorGems_image[3]->color, (engine::Color{1, 1, 1, 0}));
  EXPECT_FLOAT_EQ(window_->_recipieNumColors_text[3]->color.a, 0.0f);
  setUnlocked(true);
  open();
  EXPECT_EQ(window_->_name_txt->text(), kRapidPunch);
  EXPECT_FLOAT_EQ(window_->_iconGrayscaleFader->currGrayscale, 0.0f);
}

TEST_F(AbilityWindowTest, AnAbilityWithFourStagesShowsFourRows) {
  window_->DisplayInfo(AbilityManager::instance()->getAbilInfo_from_InGameName("Shield Block"), knight_->knight, 0.15f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(row(i).gameObject().activeSelf()) << i;
  // The window keeps five row panels whatever the ability; those beyond its last stage are
  // switched off.
  EXPECT_FALSE(row(4).gameObject().activeSelf());
  ASSERT_EQ(window_->_upgradePanels.size(), 5u);
}

// One row under one set of inputs. row, maxBought and sceneDifficulty are 0-based, while the
// header counts scene levels from 1, so row 2 reads "Scene Level 3". The header's text is checked
// even where headerShown is false.
struct RowCase {
  const char* name;
  int row, maxBought, owned;
  bool unlocked;
  int sceneDifficulty;
  float alpha;
  std::string header;
  bool headerShown, buttonShown, countShown;
};

// The rules behind the table: a row has full alpha only when its stage is bought and the scene is
// difficult enough. The row at maxBought + 1 is the next stage; it offers the button once its
// tokens are owned, even above this scene's level, and the button then takes the header's place.
// The token count shows on the next stage of an unlocked ability.
TEST_F(AbilityWindowTest, RowStateTable) {
  // Rapid Punch's stages: scene levels 0..4, 4 / 16 / 35 / 70 / 150 tokens.
  const RowCase cases[] = {
      {"next stage, too few tokens", 0, -1, 0, true, 4, 0.33f, "Scene Level 1", true, false, true},
      {"next stage, enough tokens", 0, -1, 4, true, 4, 0.33f, "Scene Level 1", false, true, true},
      {"next stage of a locked ability", 0, -1, 4, false, 4, 0.33f, "Scene Level 1", false, true, false},
      {"bought, applies here", 0, 0, 0, true, 4, 1.0f, "Scene Level 1", true, false, false},
      {"a later stage", 2, 0, 100, true, 4, 0.33f, "Scene Level 3", true, false, false},
      {"bought, above this scene", 3, 3, 0, true, 1, 0.33f, "For Scene Level 4+", true, false, false},
      {"not bought, above this scene", 3, 1, 0, true, 1, 0.33f, "Scene Level 4", true, false, false},
      {"next, above this scene", 1, 0, 16, true, 0, 0.33f, "Scene Level 2", false, true, true},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    setSceneDifficulty(c.sceneDifficulty);
    setTokens(c.owned);
    setBought(c.maxBought);
    setUnlocked(c.unlocked);
    open();
    Abil_UpgradeData_Displayer& r = row(c.row);
    EXPECT_FLOAT_EQ(r._fadeGrp->alpha, c.alpha);
    EXPECT_EQ(r._sceneLvl_headerTxt->text(), c.header);
    EXPECT_EQ(r._sceneLvl_headerTxt->gameObject().activeSelf(), c.headerShown);
    EXPECT_EQ(r.buttonShown(), c.buttonShown);
    EXPECT_EQ(r.cardCountShown(), c.countShown);
    if (c.countShown) {
      // Reads as owned over needed, for example "0/4" in the first case and "16/16" in the last.
      EXPECT_EQ(r._numCards_txt->text(), std::to_string(c.owned) + "/" + std::to_string(r.tokensNeeded()));
    }
    // The colour follows the row's own stage, not the current scene's difficulty.
    const glm::vec4 colour = SceneDifficulty::_sceneDifficultyColors[static_cast<size_t>(c.row)];
    EXPECT_EQ(r._sceneLvl_headerTxt->color, (engine::Color{colour.r, colour.g, colour.b, colour.a}));
    // Closed without a fade, so the next case opens the window from its closed state.
    window_->Hide(0);
    w_->run(2);
  }
}

TEST_F(AbilityWindowTest, BuyingAStageSpendsTheTokensRaisesTheRecordSavesItAndRefreshesTheOtherRows) {
  setSceneDifficulty(4);
  // Twenty covers the first stage's 4 and leaves 16, exactly the price of the second, so the next
  // row turns from waiting to buyable by this purchase.
  setTokens(20);
  setBought(-1);
  open();
  ASSERT_TRUE(row(0).buttonShown());
  EXPECT_FALSE(row(1).buttonShown());
  row(0)._upgradeButton->onClick();
  EXPECT_EQ(inv()._craftItems_ofPlayer().playerAbil_numItemTokens(kRapidPunch), 16);
  EXPECT_EQ(inv()._playerAbilities_info().abilName_to_abilProgressData(kRapidPunch)->_maxUnockedUpgrade_ix, 0);
  EXPECT_FALSE(row(0).buttonShown());
  EXPECT_FLOAT_EQ(row(0)._fadeGrp->alpha, 1.0f);
  EXPECT_EQ(row(0).purchaseSounds(), 1);
  // Every open row was refilled at once: the next one now offers its 16 tokens.
  EXPECT_EQ(row(1)._numCards_txt->text(), "16/16");
  // The count text was refilled within the press, but the button needs one more frame to show.
  w_->run(1);
  EXPECT_TRUE(row(1).buttonShown());
  // A second press on the bought row buys nothing.
  row(0).OnUpgradeButton_Pressed();
  // The 16 tokens left would pay for this stage's 4 again, so it is the bought state that stops
  // the second purchase, not a lack of tokens.
  EXPECT_EQ(inv()._craftItems_ofPlayer().playerAbil_numItemTokens(kRapidPunch), 16);
  // The records are written in the late phase: the file holds the bought stage.
  w_->run(2);
  // Read back from the file, because the record in memory would look right even if nothing had
  // been saved.
  const PlayerAbil_Savable onDisk = recordOnDisk<PlayerAbil_Savable>(inv()._playerAbilities_info().filePath());
  bool found = false;
  for (const auto& [name, progress] : onDisk._abilProgress_data)
    if (name == kRapidPunch) {
      found = true;
      EXPECT_EQ(progress._maxUnockedUpgrade_ix, 0);
    }
  // Without this flag a file lacking the ability's entry would pass, as the loop would compare
  // nothing.
  EXPECT_TRUE(found);
}

TEST_F(AbilityWindowTest, BuyingAStageOfALockedAbilityUnlocksItsCard) {
  const std::string name = "Power Leap";
  AbilCardToken_UI* t = abil(name);
  // Confirms the card starts grey, so the 0 at the end can only come from the purchase.
  ASSERT_FLOAT_EQ(t->_iconGrayscaleFader->currGrayscale, 0.9f);
  // Power Leap has no stages in the table: the record's unlock through a purchase is what the card hears.
  inv()._playerAbilities_info().Increase_abilUpgrade_MaxIx(name);
  EXPECT_FLOAT_EQ(t->_iconGrayscaleFader->currGrayscale, 0.0f);
}

TEST_F(AbilityWindowTest, ThePressesOfATokenToggleTheWindow) {
  AbilCardToken_UI* t = abil(kRapidPunch);
  t->OnInfoButton_pressed();
  EXPECT_TRUE(window_->isShowing());
  EXPECT_EQ(window_->ability_info(), rapidPunch());
  t->OnInfoButton_pressed();
  // isShowing turns false as soon as the fade-out starts; the object itself stays active until the
  // fade is over, hence the frames that follow.
  EXPECT_FALSE(window_->isShowing());
  w_->run(20);
  EXPECT_FALSE(window_->gameObject().activeSelf()) << "a finished fade-out switches the window off";
  t->OnInfoButton_pressed();
  w_->run(20);
  // Opening again after a finished fade-out must switch the window back on and bring it to full
  // alpha.
  EXPECT_FLOAT_EQ(window_->alpha(), 1.0f);
  window_->_closeWindow_button->onClick();
  EXPECT_FALSE(window_->isShowing());
}

}  // namespace
}  // namespace hw::test

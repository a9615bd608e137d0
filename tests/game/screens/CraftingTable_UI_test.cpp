#include "game/screens/crafting/CraftingTable_UI.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/combat/abilities/AbilityManager.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/PlayerAbils_Info.h"
#include "game/screens/crafting/CraftButton.h"
#include "player_records_world.h"

namespace hw {
namespace {

constexpr uint32_t kRuby = 111, kAmber = 113, kDiamond = 114;
using Kind = DropTarget::Kind;

class CraftingTableTest : public test::PlayerRecordsWorld {
 protected:
  CraftingTableTest() : PlayerRecordsWorld("hw_crafting_table") {}
  void SetUp() override {
    PlayerRecordsWorld::SetUp();
    startScene();
    table_ = std::make_unique<CraftingTable_UI>(&items());
  }
  CraftItems_ofPlayer& items() { return inv()._craftItems_ofPlayer(); }

  /// The token in a slot.
  TokenId at(int32_t row, int32_t col) const { return table_->slotToken({row, col}); }
  TokenId onTableOf(uint32_t item) const {
    for (TokenId id : table_->itemsOnTable())
      if (table_->token(id)->_item_id == item) return id;
    return kNoToken;
  }
  /// After the late step's rescan: the record's slots are the rows; per item the slots plus the
  /// on-table count make the total, and the on-table count is what lies outside the slots.
  void expectBooksBalance(const char* when) {
    table_->LateUpdate();
    std::map<int32_t, int32_t> inSlots, outside;
    size_t i = 0;
    for (size_t r = 0; r < table_->numRows(); ++r)
      for (int32_t c = 0; c < 2; ++c, ++i) {
        const auto& rec = items().record()._craftScrollerSlots.at(i);
        const CraftLootToken* t = table_->token(at(static_cast<int32_t>(r), c));
        EXPECT_EQ(rec.itemId, t ? static_cast<int32_t>(t->_item_id) : 0) << when << " slot " << i;
        EXPECT_EQ(rec.quantity, t ? t->_quantity : 0) << when << " slot " << i;
        if (t) inSlots[rec.itemId] += rec.quantity;
      }
    EXPECT_EQ(items().numSlots_inScroller(), static_cast<int32_t>(i)) << when;
    std::set<TokenId> loose(table_->itemsOnTable().begin(), table_->itemsOnTable().end());
    if (table_->currDragged() != kNoToken) loose.insert(table_->currDragged());
    for (TokenId id : loose) outside[static_cast<int32_t>(table_->token(id)->_item_id)] += table_->token(id)->_quantity;
    for (int32_t id : {kRuby, kAmber, kDiamond}) {
      EXPECT_EQ(items().getTableCount(id), outside[id]) << when << " item " << id;
      EXPECT_EQ(items().getQuickCount(id), inSlots[id] + outside[id]) << when << " item " << id;
    }
  }
  std::unique_ptr<CraftingTable_UI> table_;
};

TEST_F(CraftingTableTest, TapsCycleTheSelectionAndTheTextsFollow) {
  items().AddItem_orAppend_inNewSlot(kRuby, 5);
  items().AddItem_orAppend_inNewSlot(kAmber, 1);
  table_->Rebuild_accordingToInventory();
  const TokenId ruby = at(0, 0);
  table_->tap(ruby, 0.3f);  // travelled too far to be a click: nothing
  EXPECT_EQ(table_->highlighted(), kNoToken);
  EXPECT_EQ(table_->TakeOut(ruby, 1), kNoToken);  // not selected: a drag takes nothing
  const struct {
    const char* main;
    const char* sel;
  } expected[] = {{"5", ""}, {"4", "1"}, {"3", "2"}, {"2", "3"}, {"1", "4"}, {"5", ""}, {"4", "1"}};
  for (const auto& e : expected) {
    table_->tap(ruby);
    EXPECT_EQ(table_->token(ruby)->mainText(), e.main);
    EXPECT_EQ(table_->token(ruby)->selectionText(), e.sel);
  }
  const TokenId amber = at(0, 1);
  table_->tap(amber);
  table_->tap(amber);
  table_->tap(amber);
  EXPECT_EQ(table_->token(amber)->_toDrag_quantity, 1);
  EXPECT_EQ(table_->token(ruby)->_toDrag_quantity, 0);  // its highlight ended
  EXPECT_EQ(table_->highlighted(), amber);
}

TEST_F(CraftingTableTest, SplitStackAndDropsKeepTheRecordInStepWithTheRows) {
  items().AddItem_orAppend_inNewSlot(kRuby, 5);
  items().AddItem_orAppend_inNewSlot(kAmber, 2);
  items().AddItem_orAppend_inNewSlot(kDiamond, 3);
  table_->Rebuild_accordingToInventory();
  ASSERT_EQ(table_->numRows(), 2u);
  EXPECT_TRUE(table_->tipShown());
  expectBooksBalance("built");

  // Two of the five rubies dragged out and laid on the table.
  const TokenId ruby = at(0, 0);
  table_->tap(ruby);
  table_->tap(ruby);
  table_->tap(ruby);  // 2 selected
  const TokenId two = table_->TakeOut(ruby, 7);
  ASSERT_NE(two, kNoToken);
  ASSERT_NE(two, ruby);
  EXPECT_EQ(table_->token(ruby)->_quantity, 3);
  EXPECT_EQ(table_->token(two)->_quantity, 2);
  EXPECT_EQ(items().getTableCount(kRuby), 2);
  table_->dragMoved(true);
  EXPECT_FALSE(table_->tipShown());
  expectBooksBalance("split, over the table");
  table_->drop(DropTarget::of(Kind::TableArea));
  EXPECT_EQ(table_->itemsOnTable(), std::vector<TokenId>{two});
  expectBooksBalance("dropped on the table");

  // The two back onto the slotted three: a stack of five, the arrived two shown as the selection.
  // Still selected whole since the drop (a tap now would cycle it to 1).
  ASSERT_EQ(table_->TakeOut(two, 8), two);
  table_->dragMoved(false);
  EXPECT_TRUE(table_->tipShown());
  table_->drop(DropTarget::onto(ruby));
  EXPECT_EQ(table_->token(two), nullptr);
  EXPECT_EQ(table_->token(ruby)->_quantity, 5);
  EXPECT_EQ(table_->token(ruby)->mainText(), "3");
  EXPECT_EQ(table_->token(ruby)->selectionText(), "2");
  EXPECT_EQ(table_->highlighted(), ruby);
  expectBooksBalance("stacked into the slot");

  // The amber dropped where nothing takes it: brought onto the table, not lost.
  const TokenId amber = at(0, 1);
  table_->tap(amber);
  ASSERT_EQ(table_->TakeOut(amber, 9), amber);
  table_->drop(DropTarget::of(Kind::Nowhere));
  EXPECT_EQ(table_->itemsOnTable(), std::vector<TokenId>{amber});
  EXPECT_EQ(table_->currDragged(), kNoToken);
  expectBooksBalance("lost token");

  // The diamonds onto the scroller's space above the rows: a new first row; their old row closes.
  const TokenId diamond = at(1, 0);
  table_->tap(diamond);
  ASSERT_EQ(table_->TakeOut(diamond, 10), diamond);
  table_->drop(DropTarget::of(Kind::ScrollerAbove));
  EXPECT_EQ(at(0, 0), diamond);
  EXPECT_EQ(at(1, 0), ruby);
  EXPECT_EQ(table_->numRows(), 2u);
  expectBooksBalance("new first row");

  // The amber onto the slotted diamonds (another item): no stack, a new row instead.
  table_->tap(amber);
  ASSERT_EQ(table_->TakeOut(amber, 11), amber);
  table_->drop(DropTarget::onto(diamond));
  EXPECT_EQ(table_->token(diamond)->_quantity, 3);
  EXPECT_EQ(table_->numRows(), 3u);
  EXPECT_TRUE(table_->itemsOnTable().empty());
  expectBooksBalance("onto another item");

  // One ruby into the empty slot beside the diamonds.
  table_->tap(ruby);  // clears the stack's selection: a click on it selects all five again
  table_->tap(ruby);  // 1
  const TokenId one = table_->TakeOut(ruby, 12);
  table_->drop(DropTarget::intoSlot({0, 1}));
  EXPECT_EQ(at(0, 1), one);
  EXPECT_EQ(table_->token(ruby)->_quantity, 4);
  expectBooksBalance("into an empty slot");
  EXPECT_EQ(items().getQuickCount(kRuby), 5);
  EXPECT_EQ(items().getQuickCount(kAmber), 2);
  EXPECT_EQ(items().getQuickCount(kDiamond), 3);
}

TEST_F(CraftingTableTest, ACraftFromTheTableAndARepeatFromTheStockKeepTheBooksAndUnlock) {
  test::AbilityCatalogue* cat = abilities_.get();
  (void)cat;
  auto& abils = inv()._playerAbilities_info();
  CraftTable_TokenCombiner combiner({&items(), &abils, AbilityManager::instance(), nullptr}, table_.get());
  combiner.destinationCoords_tripple = {{0, 0}, {0, 1}, {0, 2}};
  // Two recipes' worth of gems: 1 amber, 7 rubies, 2 diamonds each.
  items().AddItem_orAppend_inNewSlot(kAmber, 2);
  items().AddItem_orAppend_inNewSlot(kRuby, 14);
  items().AddItem_orAppend_inNewSlot(kDiamond, 4);
  table_->Rebuild_accordingToInventory();
  auto layOut = [&](TokenId slotted, int taps) {
    table_->tap(slotted);
    for (int i = 0; i < taps; ++i) table_->tap(slotted);
    ASSERT_NE(table_->TakeOut(slotted, 20), kNoToken);
    table_->dragMoved(true);
    table_->drop(DropTarget::of(Kind::TableArea));
  };
  layOut(at(0, 0), 1);  // 1 amber
  layOut(at(0, 1), 7);  // 7 rubies
  layOut(at(1, 0), 2);  // 2 diamonds
  expectBooksBalance("reagents laid out");
  CraftButton button;
  button.isCombining = [&] { return combiner._isCombining(); };
  button.try_combine_craft = [&](std::function<void()> f) { return table_->try_combine_craft(combiner, 0, std::move(f)); };
  button.repeat_recentCraft = [&](std::function<void()> f) { return table_->repeat_recentCraft(combiner, 0, std::move(f)); };
  button.OnPointerDown();
  button.OnPointerUp();
  button.OnReleaseClipDone();
  EXPECT_EQ(button.label(), "Combining...");
  const uint32_t tokenId = Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken);
  ASSERT_EQ(table_->itemsOnTable().size(), 1u);
  EXPECT_EQ(table_->token(table_->itemsOnTable()[0])->_item_id, tokenId);
  EXPECT_EQ(items().getQuickCount(static_cast<int32_t>(tokenId)), 1);
  EXPECT_EQ(items().getTableCount(static_cast<int32_t>(tokenId)), 1);
  expectBooksBalance("crafted");
  combiner.Update(5);
  EXPECT_EQ(button.label(), "Repeat?");

  // The repeat takes the second set from the rows; the rows show what is left, and a rescan
  // afterwards writes no old stack back.
  button.OnPointerDown();
  button.OnPointerUp();
  button.OnReleaseClipDone();
  EXPECT_EQ(button.label(), "Repeating...");
  EXPECT_EQ(items().getQuickCount(static_cast<int32_t>(tokenId)), 2);
  EXPECT_EQ(items().getQuickCount(kRuby), 0);
  EXPECT_EQ(table_->itemsOnTable().size(), 2u);
  table_->closeEmptyRows();
  expectBooksBalance("repeated");
  EXPECT_EQ(items().getQuickCount(kRuby), 0);
  combiner.Update(10);
  // A third is short: the missing window lists what is missing, the button returns to Craft.
  button.OnPointerDown();
  button.OnPointerUp();
  button.OnReleaseClipDone();
  ASSERT_TRUE(table_->missingReagentsShown().has_value());
  EXPECT_EQ(table_->missingReagentsShown()->at(static_cast<int32_t>(kRuby)), 7);
  EXPECT_EQ(button.state(), CraftButton::CraftState::Craft);
  EXPECT_EQ(button.label(), "Repeat?");
}

TEST_F(CraftingTableTest, ReducingTableTokensTakesFromTheFirstAndRemovesEmptiedOnes) {
  table_->register_craftedTokens({{kRuby, 3}, {kAmber, 2}, {kRuby, 4}}, false);
  table_->ReduceCount_ofItem(kRuby, 5);
  ASSERT_EQ(table_->itemsOnTable().size(), 2u);
  EXPECT_EQ(table_->token(onTableOf(kRuby))->_quantity, 2);
  table_->ReduceCount_ofItem(kAmber, 1);
  EXPECT_EQ(table_->token(onTableOf(kAmber))->_quantity, 1);
  table_->ReduceCount_ofItem(kRuby, 9);
  EXPECT_EQ(onTableOf(kRuby), kNoToken);
  EXPECT_EQ(table_->itemsOnTable().size(), 1u);
}

TEST_F(CraftingTableTest, SavedSlotsWithNothingMakeNoTokenAndEmptyRowsClose) {
  auto& slots = items().record()._craftScrollerSlots;
  slots = {{static_cast<int32_t>(kRuby), 2}, {0, 0}, {0, 0}, {0, 0}, {static_cast<int32_t>(kAmber), 0}};
  table_->Rebuild_accordingToInventory();
  EXPECT_EQ(table_->numRows(), 3u);  // 5 slots: 3 rows, the sixth slot empty
  EXPECT_EQ(table_->token(at(2, 0)), nullptr);
  table_->closeEmptyRows();
  EXPECT_EQ(table_->numRows(), 1u);
  table_->LateUpdate();
  EXPECT_EQ(items().numSlots_inScroller(), 2);
}

}  // namespace
}  // namespace hw

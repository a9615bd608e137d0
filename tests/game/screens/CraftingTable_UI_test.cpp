#include "game/screens/crafting/CraftingTable_UI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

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
    table_ = std::make_unique<CraftingTable_UI>(inv().craftItemsRef());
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
  CraftTable_TokenCombiner combiner({inv().craftItemsRef(), inv().abilitiesRef(), AbilityManager::instance(), nullptr}, table_.get());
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

// The tutorial's swaps replace (and free) the craft-items and abilities holders while a finger may
// be dragging pieces or a craft's show is running. The table's checked reference stops answering
// at the swap: the old record's pieces stay in the old record (on its table, coming back to its
// slots when it is read again), nothing is written into the new one, and the rows show the holder
// now in place.
class CraftingTableSwapTest : public CraftingTableTest {
 protected:
  CraftItems_ofPlayer* swapIntoTutorial() {
    CraftItems_ofPlayer* before = &items();
    enterTutorial();
    for (int i = 0; i < 4 && &items() == before; ++i) w_->run(1);
    EXPECT_NE(&items(), before) << "the tutorial's holders are in place";
    return &items();
  }
  /// Selects `n` of the slotted token and takes them out under finger 20.
  TokenId takeOut(TokenId slotted, int32_t n) {
    table_->tap(slotted);
    while (table_->token(slotted) && table_->token(slotted)->_toDrag_quantity != n) table_->tap(slotted);
    return table_->TakeOut(slotted, 20);
  }
  /// The rows show the record's slots (a record read from its file may lack the last row's right
  /// slot: stacks left on the table come back one slot each), and the table holds no token.
  void expectRowsShow(const CraftItems_ofPlayer& rec, const char* when) {
    const auto& slots = rec.record()._craftScrollerSlots;
    const size_t n = 2 * table_->numRows();
    EXPECT_TRUE(slots.size() == n || slots.size() + 1 == n) << when << ": " << slots.size() << " slots";
    for (size_t i = 0; i < n; ++i) {
      const CraftItem_inventoryRecord r = i < slots.size() ? slots[i] : CraftItem_inventoryRecord{};
      const CraftLootToken* t = table_->token(at(static_cast<int32_t>(i / 2), static_cast<int32_t>(i % 2)));
      EXPECT_EQ(t ? static_cast<int32_t>(t->_item_id) : 0, r.quantity > 0 ? r.itemId : 0) << when << " slot " << i;
      EXPECT_EQ(t ? t->_quantity : 0, r.itemId > 0 ? r.quantity : 0) << when << " slot " << i;
    }
    EXPECT_TRUE(table_->itemsOnTable().empty()) << when;
    EXPECT_EQ(table_->currDragged(), kNoToken) << when;
  }
  int32_t slotted(const CraftItems_ofPlayer& rec, uint32_t item) const {
    int32_t n = 0;
    for (const auto& s : rec.record()._craftScrollerSlots)
      if (s.itemId == static_cast<int32_t>(item)) n += s.quantity;
    return n;
  }
  const uint32_t kToken = Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken);
};

TEST_F(CraftingTableSwapTest, PiecesDraggedAcrossASwapStayWithTheRecordTheyCameFrom) {
  items().AddItem_orAppend_inNewSlot(kRuby, 7);
  table_->Rebuild_accordingToInventory();
  // Three rubies on the table, two more under the finger.
  ASSERT_NE(takeOut(at(0, 0), 3), kNoToken);
  table_->dragMoved(true);
  table_->drop(DropTarget::of(Kind::TableArea));
  ASSERT_NE(takeOut(at(0, 0), 2), kNoToken);
  table_->dragMoved(false);
  EXPECT_EQ(items().getTableCount(kRuby), 5);
  table_->LateUpdate();

  CraftItems_ofPlayer* stand_in = swapIntoTutorial();
  stand_in->AddItem_orAppend_inNewSlot(kAmber, 2);
  // The finger moves on and lets go over an empty slot, then the table's late step runs.
  table_->dragMoved(true);
  table_->drop(DropTarget::intoSlot({0, 1}));
  table_->LateUpdate();
  EXPECT_EQ(table_->record(), stand_in);
  EXPECT_EQ(table_->currDragged(), kNoToken) << "the drag ended with the record it came from";
  EXPECT_TRUE(table_->itemsOnTable().empty());
  EXPECT_TRUE(table_->tipShown());
  ASSERT_EQ(table_->numRows(), 1u);
  ASSERT_NE(table_->token(at(0, 0)), nullptr);
  EXPECT_EQ(table_->token(at(0, 0))->_item_id, kAmber) << "the rows show the stand-in record";
  EXPECT_EQ(table_->token(at(0, 1)), nullptr);
  EXPECT_EQ(stand_in->getQuickCount(kRuby), 0) << "no ruby reached the stand-in record";
  EXPECT_EQ(stand_in->getTableCount(kRuby), 0);
  EXPECT_EQ(slotted(*stand_in, kRuby), 0);
  EXPECT_EQ(slotted(*stand_in, kAmber), 2);
  expectRowsShow(*stand_in, "on the stand-in record");

  // The real record comes back read from its file: every ruby is in its slots again.
  inv().Exit_BasicTutorialMode();
  table_->LateUpdate();
  EXPECT_EQ(table_->record(), &items());
  EXPECT_EQ(items().getQuickCount(kRuby), 7);
  EXPECT_EQ(slotted(items(), kRuby), 7);
  EXPECT_EQ(items().getQuickCount(kAmber), 0) << "the stand-in's ambers stay with it";
  EXPECT_EQ(items().getTableCount(kRuby), 0);
  expectRowsShow(items(), "back on the real record");
}

TEST_F(CraftingTableSwapTest, ACraftWhoseShowRunsAcrossASwapLeavesTheMadeTokenWithTheRealRecords) {
  auto& abils = inv()._playerAbilities_info();
  auto& unlocked = abils.record()._unlockedAbil_inGameNames;
  unlocked.erase(std::remove(unlocked.begin(), unlocked.end(), std::string("Rapid Punch")), unlocked.end());
  CraftTable_TokenCombiner combiner({inv().craftItemsRef(), inv().abilitiesRef(), AbilityManager::instance(), nullptr},
                                    table_.get());
  combiner.destinationCoords_tripple = {{0, 0}, {0, 1}, {0, 2}};
  items().AddItem_orAppend_inNewSlot(kAmber, 1);
  items().AddItem_orAppend_inNewSlot(kRuby, 7);
  items().AddItem_orAppend_inNewSlot(kDiamond, 2);
  table_->Rebuild_accordingToInventory();
  for (uint32_t gem : {kAmber, kRuby, kDiamond}) {
    TokenId t = kNoToken;
    for (int32_t r = 0; r < static_cast<int32_t>(table_->numRows()); ++r)
      for (int32_t c = 0; c < 2; ++c)
        if (const CraftLootToken* k = table_->token(at(r, c)); k && k->_item_id == gem) t = at(r, c);
    table_->tap(t);
    ASSERT_NE(table_->TakeOut(t, 20), kNoToken);
    table_->dragMoved(true);
    table_->drop(DropTarget::of(Kind::TableArea));
  }
  bool completed = false;
  ASSERT_TRUE(table_->try_combine_craft(combiner, 0, [&] { completed = true; }));
  combiner.Update(0.3f);
  ASSERT_TRUE(combiner._isCombining()) << "the show is still running";
  table_->LateUpdate();

  CraftItems_ofPlayer* stand_in = swapIntoTutorial();
  const std::vector<std::string> standInUnlocked = inv()._playerAbilities_info().record()._unlockedAbil_inGameNames;
  stand_in->AddItem_orAppend_inNewSlot(kRuby, 3);
  table_->LateUpdate();
  combiner.Update(5);
  EXPECT_TRUE(completed);
  EXPECT_TRUE(table_->itemsOnTable().empty()) << "the made token lies on the real record's table";
  EXPECT_EQ(stand_in->getQuickCount(static_cast<int32_t>(kToken)), 0);
  EXPECT_EQ(stand_in->getTableCount(static_cast<int32_t>(kToken)), 0);
  EXPECT_EQ(inv()._playerAbilities_info().record()._unlockedAbil_inGameNames, standInUnlocked)
      << "the stand-in abilities unlocked nothing";
  EXPECT_EQ(slotted(*stand_in, kRuby), 3);
  // A repeat now has no craft of this record to repeat, and takes nothing.
  EXPECT_FALSE(table_->repeat_recentCraft(combiner, 6, nullptr));
  EXPECT_EQ(stand_in->getQuickCount(kRuby), 3);
  expectRowsShow(*stand_in, "on the stand-in record");

  // Back on the real records: the token made before the swap is there, the reagents are not.
  inv().Exit_BasicTutorialMode();
  table_->LateUpdate();
  EXPECT_EQ(items().getQuickCount(static_cast<int32_t>(kToken)), 1);
  EXPECT_EQ(slotted(items(), kToken), 1) << "the token left on the table comes back to a slot";
  for (uint32_t gem : {kAmber, kRuby, kDiamond}) EXPECT_EQ(items().getQuickCount(gem), 0) << gem;
  EXPECT_TRUE(inv()._playerAbilities_info().isUnlocked("Rapid Punch"));
  expectRowsShow(items(), "back on the real record");
}

}  // namespace
}  // namespace hw

/*
 * Checks the crafting inventory by filling its record by hand or through its save file, calling
 * the load step, and comparing slots, totals and return values afterwards. A slot is an item id
 * with a quantity, and slots come in pairs that form a row, so whole rows are added and removed.
 * Totals and table stacks sit beside the slots in the same record, and InitMe_afterLoadFromDisk
 * must run after the slots are set because it rebuilds the totals from them. The last two tests go
 * through the disk, where LateUpdateMe_via_Inventory does the writing and the retries.
 */
#include "game/progression/CraftItems_ofPlayer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "data_folder_fixture.h"
#include "engine/core/log.h"
#include "engine/serialization/data_folder.h"

namespace hw {
namespace {

namespace fs = std::filesystem;
using Slots = std::vector<CraftItem_inventoryRecord>;
using Counts = std::vector<std::pair<int32_t, int32_t>>;
// Passed as the previous version so that the old-save migration stays out of the way; an older
// version would swap reagent ids and change the expected slots.
constexpr const char* kCurrent = "1.4.40";

class CraftItemsTest : public test::DataFolderTest {
 protected:
  CraftItemsTest() : DataFolderTest("hw_craft_items") {}
};

// Rows are judged in pairs. In the first case slots 2 and 3 are both empty and go, while the empty
// slot 1 stays because slot 0 of the same row holds item 5. In the table case the stacks 9 and 12
// are appended as a new row and do not fill the empty slot 1.
TEST_F(CraftItemsTest, RepairTable) {
  const struct {
    const char* what;
    Slots stored;
    Counts table;
    Slots expected;
    Counts totals;
    // Expected return value of the load step. Dropping an unknown item or a negative stack gives
    // true; trimming empty rows, forgetting the id of a zero stack or taking table stacks back
    // gives false.
    bool write;
  } cases[] = {
      {"empty rows go", {{5, 3}, {0, 0}, {0, 0}, {0, 0}}, {}, {{5, 3}, {0, 0}}, {{5, 3}}, false},
      {"a slot holding nothing forgets its item", {{7, 0}, {5, 2}}, {}, {{0, 0}, {5, 2}}, {{5, 2}}, false},
      {"table stacks return at the end",
       {{5, 1}, {0, 0}},
       {{9, 4}, {12, 2}},
       {{5, 1}, {0, 0}, {9, 4}, {12, 2}},
       {{5, 1}, {9, 4}, {12, 2}},
       false},
      {"a leftover single entry is not counted",
       {{5, 1}, {6, 1}, {7, 9}},
       {},
       {{5, 1}, {6, 1}, {7, 9}},
       {{5, 1}, {6, 1}},
       false},
      {"an unknown item is dropped", {{8, 3}, {5, 1}}, {}, {{0, 0}, {5, 1}}, {{5, 1}}, true},
      {"a negative stack becomes empty", {{5, -4}, {6, 1}}, {}, {{0, 0}, {6, 1}}, {{6, 1}}, true},
  };
  for (const auto& c : cases) {
    CraftItems_ofPlayer items("citms.dat", true);
    items.record()._craftScrollerSlots = c.stored;
    items.record()._itemID_onTable_toQuickCount = c.table;
    EXPECT_EQ(items.InitMe_afterLoadFromDisk(kCurrent), c.write) << c.what;
    EXPECT_EQ(items.record()._craftScrollerSlots, c.expected) << c.what;
    EXPECT_EQ(items.record()._craftItems_quickCounts, c.totals) << c.what;
    // Table stacks are moved into the slots, not copied. If an entry stayed behind, the next load
    // would return the same items a second time.
    EXPECT_TRUE(items.record()._itemID_onTable_toQuickCount.empty()) << c.what;
  }
}

TEST_F(CraftItemsTest, MigrationBelowAndAbove1055) {
  // Toad Hide (Red reagent), a Rapid Punch Token, an Onyx Gemstone, Pale Chalk (White).
  const Slots stored = {{1, 3}, {101, 2}, {116, 1}, {11, 5}};
  for (const char* prev : {"1.0.4", "1.0.5.4", ""}) {
    CraftItems_ofPlayer items("citms.dat", true);
    items.record()._craftScrollerSlots = stored;
    EXPECT_TRUE(items.InitMe_afterLoadFromDisk(prev)) << prev;
    // Reagents turn into the gem of their group with the quantity kept, 1 into 111 and 11 into
    // 114. The token 101 and the gemstone 116 keep their ids.
    EXPECT_EQ(items.record()._craftScrollerSlots, (Slots{{111, 3}, {101, 2}, {116, 1}, {114, 5}})) << prev;
    // The totals must be built after the swap, otherwise the 3 items would still be counted under
    // the old id 1.
    EXPECT_EQ(items.getQuickCount(1), 0);
    EXPECT_EQ(items.getQuickCount(111), 3);
    EXPECT_EQ(items.getQuickCount(114), 5);
  }
  for (const char* prev : {"1.0.5.5", "1.4.40"}) {
    CraftItems_ofPlayer items("citms.dat", true);
    items.record()._craftScrollerSlots = stored;
    EXPECT_FALSE(items.InitMe_afterLoadFromDisk(prev)) << prev;
    EXPECT_EQ(items.record()._craftScrollerSlots, stored) << prev;
  }
}

TEST_F(CraftItemsTest, AddingFindsTheStackThenAnEmptySlotThenANewRow) {
  CraftItems_ofPlayer items("citms.dat", true);
  items.record()._craftScrollerSlots = {{5, 1}, {0, 0}, {6, 2}, {7, 1}};
  items.InitMe_afterLoadFromDisk(kCurrent);
  // The return value is the slot index used. Item 6 joins its stack in slot 2 even though the
  // empty slot 1 comes first, 9 then takes slot 1, and 10 finds no room and opens a row at index 4
  // whose second slot is {0, 0}.
  EXPECT_EQ(items.AddItem_orAppend_inNewSlot(6, 3), 2);
  EXPECT_EQ(items.AddItem_orAppend_inNewSlot(9, 4), 1);
  EXPECT_EQ(items.AddItem_orAppend_inNewSlot(10, 1), 4);
  EXPECT_EQ(items.record()._craftScrollerSlots, (Slots{{5, 1}, {9, 4}, {6, 5}, {7, 1}, {10, 1}, {0, 0}}));
  EXPECT_EQ(items.getQuickCount(6), 5);
  EXPECT_EQ(items.getQuickCount(9), 4);
  EXPECT_TRUE(items.needsSaveToDisk());
}

TEST_F(CraftItemsTest, SubtractingAcrossSlotsAndTheTable) {
  CraftItems_ofPlayer items("citms.dat", true);
  items.record()._craftScrollerSlots = {{5, 4}, {0, 0}, {6, 1}, {5, 8}};
  items.InitMe_afterLoadFromDisk(kCurrent);
  // The quantity is taken slot by slot from the front: 4 from slot 0, then 6 of the 8 in slot 3.
  // The return value is what the slots could not cover, here 0.
  EXPECT_EQ(items.SubtractItem_fromSlotsAndTable(5, 10), 0);
  EXPECT_EQ(items.record()._craftScrollerSlots, (Slots{{6, 1}, {5, 2}})) << "the emptied first row is removed";
  EXPECT_EQ(items.getQuickCount(5), 2);

  items.Update_onTable_quickCount(5, 3);
  // The slots give their last 2 and the other 2 are returned and taken from the table, 3 - 2 = 1.
  EXPECT_EQ(items.SubtractItem_fromSlotsAndTable(5, 4), 2) << "the rest comes off the table";
  EXPECT_EQ(items.getTableCount(5), 1);
  // The emptied slot keeps its id with quantity 0, and its row stays because item 6 still shares
  // it.
  EXPECT_EQ(items.record()._craftScrollerSlots, (Slots{{6, 1}, {5, 0}}));
  EXPECT_EQ(items.SubtractItem_fromSlotsAndTable(5, 9), 9);
  EXPECT_EQ(items.getTableCount(5), 0) << "table quantities never go below 0";
}

TEST_F(CraftItemsTest, SpecificSlotsAndRangeChecks) {
  CraftItems_ofPlayer items("citms.dat", true);
  items.record()._craftScrollerSlots = {{5, 2}, {0, 0}, {6, 3}, {0, 0}};
  items.InitMe_afterLoadFromDisk(kCurrent);
  // The indices refer to the layout before the call. Slot 0 empties the first row, yet index 2
  // must still reach item 6, so rows can be removed only after all entries are applied. Indices 9
  // and -1 are out of range and are ignored.
  items.subtract_from_specificSlots({{0, 2}, {2, 1}, {9, 5}, {-1, 1}});
  EXPECT_EQ(items.record()._craftScrollerSlots, (Slots{{6, 2}, {0, 0}}));
  int32_t id = -7, q = -7;
  // Two slots are left, so index 2 is just past the end; a refused read leaves both output values
  // untouched.
  EXPECT_FALSE(items.get_ItemInScrollerSlot(2, id, q));
  EXPECT_EQ(id, -7);
  EXPECT_TRUE(items.get_ItemInScrollerSlot(0, id, q));
  EXPECT_EQ(id, 6);
  EXPECT_EQ(q, 2);
}

TEST_F(CraftItemsTest, WrittenFileLoadsBackAndTableStacksReturn) {
  {
    CraftItems_ofPlayer items;
    items.InitMe_duringInventoryAwake();
    // Ability tokens: without a preference store the previous version is unknown and the old-save
    // migration runs, which leaves tokens alone.
    items.AddItem_orAppend_inNewSlot(101, 3);
    items.Update_onTable_quickCount(102, 2);
    items.LateUpdateMe_via_Inventory();
    EXPECT_FALSE(items.needsSaveToDisk());
  }
  CraftItems_ofPlayer again;
  again.InitMe_duringInventoryAwake();
  // The table stack becomes a third, unpaired entry. It is counted all the same, unlike an
  // unpaired entry that was already in the stored slots.
  EXPECT_EQ(again.record()._craftScrollerSlots, (Slots{{101, 3}, {0, 0}, {102, 2}}));
  EXPECT_EQ(again.getQuickCount(102), 2);
}

// A change made while the file could not be opened was refused by every write and then lost at the
// next reload without a word; the refusal was logged every second.
TEST_F(CraftItemsTest, AChangeWhileTheFileCannotBeOpenedIsKeptReportedOnceAndTheFileIsNeverWrittenOver) {
  if (!test::kDescriptorsCanBeUsedUp) GTEST_SKIP() << test::kNoDescriptorsUnderSanitizers;
  {
    CraftItems_ofPlayer items;
    items.InitMe_duringInventoryAwake();
    items.AddItem_orAppend_inNewSlot(101, 3);
    items.LateUpdateMe_via_Inventory();
  }
  const fs::path file = dir_ / CraftItems_ofPlayer::kFileName;
  const auto saved = engine::serialization::readWholeFile(file).bytes;
  engine::LogCapture log;
  CraftItems_ofPlayer items;
  // Held by pointer so that the descriptors can be given back in the middle of the test, before
  // the file itself is read for the comparison.
  auto usedUp = std::make_unique<test::FileDescriptorsUsedUp>();
  items.InitMe_duringInventoryAwake();
  items.AddItem_orAppend_inNewSlot(102, 2);
  // Long enough for several retries, so a report made on each retry would show up in the counts
  // below.
  for (int i = 0; i < 3 * CraftItems_ofPlayer::kRetryFrames; ++i) items.LateUpdateMe_via_Inventory();
  usedUp.reset();
  EXPECT_EQ(items.getQuickCount(102), 2) << "the change is played with";
  EXPECT_EQ(log.count("not saved until it reads"), 1) << "reported once";
  EXPECT_EQ(log.count("citms.dat"), 2) << "the load's line and the report, nothing every second";
  EXPECT_EQ(engine::serialization::readWholeFile(file).bytes, saved) << "the file was written over";
  // Descriptors are back: the next retry reads the file, whose record wins (logged).
  for (int i = 0; i < CraftItems_ofPlayer::kRetryFrames; ++i) items.LateUpdateMe_via_Inventory();
  EXPECT_EQ(items.getQuickCount(101), 3);
  EXPECT_EQ(items.getQuickCount(102), 0);
  EXPECT_TRUE(log.contains("replaces the changes made while it could not be read"));
}

}  // namespace
}  // namespace hw

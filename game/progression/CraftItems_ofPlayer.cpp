/*
 * Holds the player's craft items as scroller stacks, table stacks and a total per item, and keeps
 * them in step with the save file. Loading replaces or keeps the record and then runs the repair,
 * which rebuilds the totals from the stacks. Changes made through the methods adjust the totals
 * alongside the stacks and mark the record, and the late phase writes it when due. While the file
 * is waiting to be read, the late phase retries the load instead of writing. Removing a row shifts
 * the later slots down by two, so slot indices do not survive a removal.
 */
#include "game/progression/CraftItems_ofPlayer.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/progression/HwrdUpdates.h"
#include "game/progression/LootInfo.h"

namespace hw {

namespace es = engine::serialization;
using Crafting::LootInfo;
using Crafting::LootItemGroup;
using Crafting::LootItemType;

namespace {

// The pointer leads into the vector and is valid only until entries are added or removed.
int32_t* findCount(std::vector<std::pair<int32_t, int32_t>>& counts, int32_t id) {
  for (auto& [k, v] : counts)
    if (k == id) return &v;
  return nullptr;
}

// Negative ids are turned away before the cast, since -1 would become 4294967295 and be looked up
// as a real id.
const Crafting::LootItemInfo* catalogueRow(int32_t id) {
  if (id < 0) return nullptr;
  return LootInfo::_id_to_lootItemInfo().find(static_cast<uint32_t>(id));
}

// Gives the loot id of the gemstone that stands for a colour group, or -1 for a group without a
// case here.
int32_t gemOf(LootItemGroup group) {
  LIE gem = LIE::NOTHING;
  switch (group) {
    case LootItemGroup::Yellow:
      gem = LIE::AmberGemstone;
      break;
    case LootItemGroup::Red:
      gem = LIE::RubyGemstone;
      break;
    case LootItemGroup::Purple:
      gem = LIE::TopazGemstone;
      break;
    case LootItemGroup::Green:
      gem = LIE::EmeraldGemstone;
      break;
    case LootItemGroup::Black:
      gem = LIE::OnyxGemstone;
      break;
    case LootItemGroup::White:
      gem = LIE::DiamondGemstone;
      break;
  }
  if (gem == LIE::NOTHING) return -1;
  return static_cast<int32_t>(LootInfo::_lootItemEnum_toID().at(gem));
}

}  // namespace

// _file is built from the member, not from the parameter, which has been moved from by then. This
// relies on _filename_withExtension being declared before _file in the class.
CraftItems_ofPlayer::CraftItems_ofPlayer(std::string filename_withExtension, bool deleteFile_ifExists)
    : _filename_withExtension(std::move(filename_withExtension)), _file(es::dataFolder() / _filename_withExtension) {
  if (deleteFile_ifExists) _file.remove();
}

// A file that loads replaces the record. A missing or empty file gives a fresh one, as does any
// failure on the first load. Any other failure on a reload leaves the record in memory as it is,
// so changes made in this run survive.
void CraftItems_ofPlayer::LoadFromDisk() {
  std::optional<CraftItem_records> read;
  const auto outcome = _file.load([&read](es::ObjectReader& r) { read = CraftItem_records::Deserialize(r); });
  if (outcome == es::LoadOutcome::Loaded) {
    if (_unsavedReported && _needsSaveToDisk)
      engine::log::warning("CraftItems_ofPlayer: " + _filename_withExtension +
                           " could be read at last; its record replaces the changes made while it could not be read (" +
                           describeTotals() + ")");
    _unsavedReported = false;
    _craftItem_records = std::move(*read);
    // Cleared before the repair runs, so that the repair's answer below can make the record due
    // again.
    _needsSaveToDisk = false;
  } else if (!_loadedOnce || outcome == es::LoadOutcome::Missing || outcome == es::LoadOutcome::Empty) {
    if (_loadedOnce)
      engine::log::warning("CraftItems_ofPlayer: " + _filename_withExtension + " is gone; a fresh record");
    _craftItem_records = CraftItem_records{};
  }
  _loadedOnce = true;
  _loadRetryCountdown = kRetryFrames;
  // The repair runs after every outcome, so the totals are rebuilt for a fresh or kept record too.
  if (InitMe_afterLoadFromDisk(HwrdUpdates::try_getPrev_gameVersion())) _needsSaveToDisk = true;
}

bool CraftItems_ofPlayer::StoreIntoDisk() {
  std::optional<CraftItem_records> check;
  // The callback parses the record with the same code as a load; the parsed copy itself is not
  // used afterwards.
  const bool ok = _file.store(_craftItem_records.Serialize(),
                              [&check](es::ObjectReader& r) { check = CraftItem_records::Deserialize(r); });
  // A failed write leaves the record due, which is what makes the late phase try again.
  _needsSaveToDisk = !ok;
  return ok;
}

void CraftItems_ofPlayer::LateUpdateMe_via_Inventory() {
  if (_file.awaitingLoad()) {
    if (_needsSaveToDisk && !_unsavedReported) {
      _unsavedReported = true;
      engine::log::error("CraftItems_ofPlayer: " + _filename_withExtension +
                         " cannot be read now, so it is not written over: the craft items changed in this run are "
                         "kept in memory and not saved until it reads (now: " +
                         describeTotals() + ")");
    }
    // LoadFromDisk sets this to kRetryFrames, so with 60 the load is tried on the 60th late phase
    // after the last one.
    if (--_loadRetryCountdown > 0) return;
    LoadFromDisk();
    // Still unreadable: leave before the write below can replace the file. Once it has loaded,
    // control goes on, so a repair that needs saving is written in the same phase.
    if (_file.awaitingLoad()) return;
  }
  if (!_needsSaveToDisk) return;
  // The countdown moves only while a write is due. At 0 the write happens at once; after a failure
  // it starts at 60 and the 60th call tries again.
  if (_retryCountdown > 0 && --_retryCountdown > 0) return;  // a failed write waits before the next try
  if (!StoreIntoDisk()) _retryCountdown = kRetryFrames;
}

// The order of the steps matters. Unknown items go first so that they are never counted, rows are
// then cleaned and totalled, table stacks are added, and the gem conversion comes last because it
// moves amounts between totals that must already exist.
bool CraftItems_ofPlayer::InitMe_afterLoadFromDisk(const std::string& prevGameVersion) {
  auto& slots = _craftItem_records._craftScrollerSlots;
  auto& totals = _craftItem_records._craftItems_quickCounts;
  totals.clear();
  bool mustWrite = false;

  // Unknown items cannot be shown or used: their stacks are dropped.
  for (auto& slot : slots)
    if (slot.itemId != 0 && !catalogueRow(slot.itemId)) {
      engine::log::warning("CraftItems_ofPlayer: dropped " + std::to_string(slot.quantity) + " of the unknown item " +
                           std::to_string(slot.itemId));
      // The slot is emptied rather than erased, because erasing a single slot would shift every
      // later stack into the other column.
      slot = CraftItem_inventoryRecord{};
      mustWrite = true;
    }

  // Rows: empty ones are removed, slots holding nothing forget their item, the rest is counted.
  std::size_t i = 0;
  // After an erase i stays put, because the next row has moved into its place. Quantities 0, 0, 3,
  // 0 become 3, 0 and are then counted at i = 0.
  while (i + 1 < slots.size()) {
    if (slots[i].quantity == 0 && slots[i + 1].quantity == 0) {
      slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i), slots.begin() + static_cast<std::ptrdiff_t>(i + 2));
      continue;
    }
    for (std::size_t s = i; s < i + 2; ++s) {
      if (slots[s].quantity < 0) {
        engine::log::warning("CraftItems_ofPlayer: a stack of " + std::to_string(slots[s].quantity) + " becomes 0");
        slots[s].quantity = 0;
        mustWrite = true;
      }
      if (slots[s].quantity == 0)
        slots[s].itemId = 0;
      else
        addToTotal(slots[s].itemId, slots[s].quantity);
    }
    i += 2;
  }

  // Stacks left on the table come back at the end of the scroller.
  for (const auto& [id, quantity] : _craftItem_records._itemID_onTable_toQuickCount) {
    if (!catalogueRow(id) || quantity <= 0) {
      engine::log::warning("CraftItems_ofPlayer: dropped a table stack of " + std::to_string(quantity) + " of item " +
                           std::to_string(id));
      mustWrite = true;
      continue;
    }
    slots.push_back({id, quantity});
    addToTotal(id, quantity);
  }
  // These stacks now live in the slots; left here as well, they would be added again by the next
  // repair.
  _craftItem_records._itemID_onTable_toQuickCount.clear();

  if (HwrdUpdates::compareVersions(prevGameVersion, kGemsSinceVersion) < 0) {
    // Only complete rows are converted: with 5 slots, complete is 4. The table stacks appended
    // above can leave such an odd count.
    const std::size_t complete = slots.size() - slots.size() % 2;
    for (std::size_t s = 0; s < complete; ++s) SwapTo_obsoleteCraftItms_to_Gems(slots[s]);
    // A record from an older version is written again whether or not a slot was changed.
    return true;
  }
  return mustWrite;
}

// Turns a stack into the same number of gemstones of its colour group. Ability tokens, gemstones
// and items whose group has no gem stay as they are. Stacks are not merged, so several slots may
// end up with the same gem.
void CraftItems_ofPlayer::SwapTo_obsoleteCraftItms_to_Gems(CraftItem_inventoryRecord& slot) {
  if (slot.quantity <= 0) return;
  const Crafting::LootItemInfo* row = catalogueRow(slot.itemId);
  if (!row) return;
  if (row->type() == LootItemType::AbilityToken || row->type() == LootItemType::Gemstone) return;
  const int32_t gem = gemOf(row->group());
  if (gem < 0 || gem == slot.itemId) return;
  // The old total is lowered before the slot's id is overwritten. Three of a red item take 3 off
  // that item's total and add 3 to the ruby's.
  addToTotal(slot.itemId, -slot.quantity);
  slot.itemId = gem;
  addToTotal(gem, slot.quantity);
}

std::string CraftItems_ofPlayer::describeTotals() const {
  std::string out;
  for (const auto& [id, count] : _craftItem_records._craftItems_quickCounts) {
    if (!out.empty()) out += ", ";
    const Crafting::LootItemInfo* row = catalogueRow(id);
    out += std::to_string(count) + " " + (row ? row->inGameName() : "item " + std::to_string(id));
  }
  return out.empty() ? "no items" : out;
}

// An empty slot is a valid answer: it returns true with whatever id and quantity the slot holds.
bool CraftItems_ofPlayer::get_ItemInScrollerSlot(int32_t slotIx, int32_t& craftItemID_, int32_t& itemQuantity_) const {
  if (slotIx < 0 || slotIx >= numSlots_inScroller()) {
    engine::log::error("CraftItems_ofPlayer: no scroller slot " + std::to_string(slotIx));
    return false;
  }
  const auto& slot = _craftItem_records._craftScrollerSlots[static_cast<std::size_t>(slotIx)];
  craftItemID_ = slot.itemId;
  itemQuantity_ = slot.quantity;
  return true;
}

int32_t CraftItems_ofPlayer::AddItem_orAppend_inNewSlot(int32_t craftItem_id, int32_t quantity_toAdd) {
  markForSave();
  // The whole amount goes into exactly one slot below, so a single change of the total covers
  // every path.
  Update_totalQuickCount(craftItem_id, quantity_toAdd);
  auto& slots = _craftItem_records._craftScrollerSlots;
  int32_t firstEmpty = -1;
  // The scan goes on past an empty slot, because a stack of the same item further along takes
  // precedence.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].itemId == craftItem_id) {
      slots[i].quantity += quantity_toAdd;
      return static_cast<int32_t>(i);
    }
    // Emptiness is judged by the id. A slot used up by a subtraction keeps its id while its row
    // stays, so it is refilled by the same item and not handed to another.
    if (firstEmpty < 0 && slots[i].itemId == 0) firstEmpty = static_cast<int32_t>(i);
  }
  if (firstEmpty >= 0) {
    slots[static_cast<std::size_t>(firstEmpty)] = {craftItem_id, quantity_toAdd};
    return firstEmpty;
  }
  if (slots.size() % 2 != 0) slots.push_back({});  // a half row is completed before a new one starts
  slots.push_back({craftItem_id, quantity_toAdd});
  slots.push_back({});
  // The new stack is the left slot of the last row. From 3 slots the list grows to 4 and then 6,
  // and the answer is 4.
  return static_cast<int32_t>(slots.size()) - 2;
}

int32_t CraftItems_ofPlayer::SubtractItem_fromSlotsAndTable(int32_t craftItem_id, int32_t quantity_toSubtract) {
  markForSave();
  // The total drops by the full amount here, including the part taken from the table later, since
  // Update_onTable_quickCount leaves totals alone. The amount should therefore not exceed what is
  // owned.
  Update_totalQuickCount(craftItem_id, -quantity_toSubtract);
  auto& slots = _craftItem_records._craftScrollerSlots;
  int32_t remains = quantity_toSubtract;
  std::size_t i = 0;
  while (i < slots.size() && remains > 0) {
    if (slots[i].itemId != craftItem_id) {
      ++i;
      continue;
    }
    const int32_t had = slots[i].quantity;
    // Taking 5 from stacks of 2 and 4: the first goes to 0 with 3 remaining, the second to 1 with
    // 0 remaining.
    slots[i].quantity = std::max(0, had - remains);
    remains = std::max(0, remains - had);
    if (slots[i].quantity == 0 && rmvEmptyRow_ifNeeded(static_cast<int32_t>(i))) {
      // Back to the left slot of the row: from slot 3, i becomes 2, so neither slot of the row
      // that moved up is skipped.
      i -= i % 2;  // the next row moved into this one's place
      continue;
    }
    ++i;
  }
  if (remains > 0) Update_onTable_quickCount(craftItem_id, -remains);
  return remains;
}

// The indices refer to the slots as they are on entry, so no row is removed until every amount has
// been taken.
void CraftItems_ofPlayer::subtract_from_specificSlots(const std::vector<std::pair<int32_t, int32_t>>& slotIx_toNum) {
  markForSave();
  auto& slots = _craftItem_records._craftScrollerSlots;
  for (const auto& [ix, amount] : slotIx_toNum) {
    if (ix < 0 || ix >= numSlots_inScroller()) {
      engine::log::error("CraftItems_ofPlayer: no scroller slot " + std::to_string(ix) + " to subtract from");
      continue;
    }
    auto& slot = slots[static_cast<std::size_t>(ix)];
    // There is no clamp here, so an amount must fit its stack; a negative quantity would also keep
    // the row from counting as empty.
    slot.quantity -= amount;
    Update_totalQuickCount(slot.itemId, -amount);
  }
  // Going from the last row to the first keeps the indices of the rows still to be checked valid.
  for (int32_t row = numSlots_inScroller() / kSlotsPerRow - 1; row >= 0; --row)
    if (is_row_empty(row)) rmvRow(row * kSlotsPerRow);
}

bool CraftItems_ofPlayer::is_row_empty(int32_t rowIx) const {
  const auto& slots = _craftItem_records._craftScrollerSlots;
  const auto first = static_cast<std::size_t>(rowIx) * kSlotsPerRow;
  // A half row at the end never counts as empty: with 5 slots, row 2 would need 6. This also keeps
  // both reads below in range.
  if (rowIx < 0 || first + kSlotsPerRow > slots.size()) return false;
  return slots[first].quantity == 0 && slots[first + 1].quantity == 0;
}

// The caller must pass the left slot of a complete row; both callers check is_row_empty first.
void CraftItems_ofPlayer::rmvRow(int32_t slot0_ix) {
  auto& slots = _craftItem_records._craftScrollerSlots;
  const auto begin = slots.begin() + slot0_ix;
  slots.erase(begin, begin + kSlotsPerRow);
}

// Either slot of the row will do: slots 4 and 5 both mean row 2. It does not mark the record for
// writing, which is left to the caller.
bool CraftItems_ofPlayer::rmvEmptyRow_ifNeeded(int32_t slotIx) {
  const int32_t row = slotIx / kSlotsPerRow;
  if (!is_row_empty(row)) return false;
  rmvRow(row * kSlotsPerRow);
  return true;
}

void CraftItems_ofPlayer::Update_totalQuickCount(int32_t craftItem_id, int32_t difference_toAdd) {
  addToTotal(craftItem_id, difference_toAdd);
  markForSave();
}

// Changes the total without marking the record, so that the repair can decide on writing through
// its return value.
void CraftItems_ofPlayer::addToTotal(int32_t craftItem_id, int32_t difference_toAdd) {
  auto& totals = _craftItem_records._craftItems_quickCounts;
  if (int32_t* count = findCount(totals, craftItem_id)) {
    *count += difference_toAdd;
    // Items at zero are removed, so the list holds only items with a nonzero total.
    if (*count == 0) std::erase_if(totals, [&](const auto& e) { return e.first == craftItem_id; });
  } else if (difference_toAdd != 0) {
    totals.emplace_back(craftItem_id, difference_toAdd);
  }
}

void CraftItems_ofPlayer::Update_onTable_quickCount(int32_t itemID_onTable, int32_t difference_toAdd) {
  auto& table = _craftItem_records._itemID_onTable_toQuickCount;
  // With 3 on the table, a change of -5 gives 0 and the entry is removed.
  const int32_t now = std::max(0, getTableCount(itemID_onTable) + difference_toAdd);  // never below 0
  if (now == 0)
    std::erase_if(table, [&](const auto& e) { return e.first == itemID_onTable; });
  else
    _craftItem_records.setTableQuantity(itemID_onTable, now);
  markForSave();
}

int32_t CraftItems_ofPlayer::getQuickCount(int32_t craftItem_id) const {
  for (const auto& [k, v] : _craftItem_records._craftItems_quickCounts)
    if (k == craftItem_id) return v;
  return 0;
}

int32_t CraftItems_ofPlayer::getTableCount(int32_t itemID_onTable) const {
  for (const auto& [k, v] : _craftItem_records._itemID_onTable_toQuickCount)
    if (k == itemID_onTable) return v;
  return 0;
}

// Goes from the ability's name to its enum value, then to the loot id, then to the total. Without
// an ability manager, or with a name it does not know, the answer is 0 and nothing is logged.
int32_t CraftItems_ofPlayer::playerAbil_numItemTokens(const std::string& abil_inGameName) const {
  const AbilityManager* catalogue = AbilityManager::instance();
  const std::optional<int64_t> lie = catalogue ? catalogue->playerAbil_inGameName_toLIE(abil_inGameName) : std::nullopt;
  if (!lie) return 0;
  const uint32_t* id = LootInfo::_lootItemEnum_toID().find(static_cast<LIE>(*lie));
  if (!id) {
    engine::log::error("CraftItems_ofPlayer: the token of \"" + abil_inGameName + "\" is no loot item");
    return 0;
  }
  return getQuickCount(static_cast<int32_t>(*id));
}

}  // namespace hw

// CraftingTable_UI: the crafting page's rules, held apart from the objects that draw them. It owns
// the craft loot tokens (a storage id and a quantity each, in a scroller slot, loose on the table or
// under a finger), the scroller's rows of two slots, the set of tokens lying on the table (what a
// craft uses), the highlighted token and the dragged one. Every move of pieces between the rows and
// the table is reported to the craft-item record: pieces leaving a slot count as on the table,
// pieces accepted by a slot or stacked onto a slotted token count as back in the inventory, and the
// record's slot layout is rescanned from the rows after each change.
//
// Tokens are named by `TokenId`; a removed token's id answers null from `token` (ids are never used
// twice), so nothing keeps a pointer to a token across frames. Nothing laid on the table is lost: a
// token dropped where no slot, stack, scroller or table area takes it is brought onto the table.
//
// The record is held by a checked reference. When the inventory replaces its holders (the
// tutorial's swaps), the tokens and rows describe a record that is gone: the next call that acts
// on the table (every operation below but the plain readers) drops them all, without writing
// anything anywhere, and builds the rows again from the holder now in place (`followRecord`). The
// old record already holds its pieces: those on the table are saved as on the table and come back
// to its slots when it is read again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/delegate.h"
#include "game/progression/Inventory.h"
#include "game/screens/crafting/CraftTable_TokenCombiner.h"

namespace hw {

using TokenId = uint32_t;
constexpr TokenId kNoToken = 0;
constexpr int32_t kNoTouch = -99;

struct SlotRef {
  int32_t row = -1, col = -1;
  bool valid() const { return row >= 0 && col >= 0; }
  friend bool operator==(const SlotRef&, const SlotRef&) = default;
};

/// One craft loot token.
struct CraftLootToken {
  uint32_t _item_id = 0;
  int32_t _quantity = 0;
  int32_t _toDrag_quantity = 0;
  SlotRef _mySlot;
  bool isDragging = false;
  int32_t _currentTouch = kNoTouch;
  bool _gotStacked = false;
  /// The texts: the main quantity and the selected amount ("" when nothing or all is selected).
  std::string mainText() const;
  std::string selectionText() const;
};

/// Where a dragged token is let go.
struct DropTarget {
  enum class Kind { Nowhere, OntoToken, EmptySlot, ScrollerAbove, ScrollerBelow, TableArea };
  Kind kind = Kind::Nowhere;
  TokenId token = kNoToken;  ///< OntoToken
  SlotRef slot;              ///< EmptySlot
  static DropTarget of(Kind k) { return {k, kNoToken, SlotRef{}}; }
  static DropTarget onto(TokenId t) { return {Kind::OntoToken, t, SlotRef{}}; }
  static DropTarget intoSlot(SlotRef s) { return {Kind::EmptySlot, kNoToken, s}; }
};

class CraftingTable_UI : public I_CraftTable {
 public:
  static constexpr const char* kTipText = "Tap & drag the needed\nquantities here,\nto craft something";
  static constexpr float kClickInches = 0.25f;

  /// The table over that craft-items holder (an empty reference: a table without a record).
  explicit CraftingTable_UI(InventoryHolderRef<CraftItems_ofPlayer> record) : _record(std::move(record)) {}
  // Made when the crafting page is built, in a scene's first frames: in the object memory.
  static void* operator new(std::size_t size) { return engine::Object::operator new(size); }
  static void operator delete(void* block, std::size_t size) noexcept { engine::Object::operator delete(block, size); }

  /// The record the rows show, or null (none, or it was replaced and not followed yet).
  CraftItems_ofPlayer* record() const { return _record.get(); }
  /// When the inventory replaced the record since the rows were built: every token goes (nothing
  /// written), the table takes the holder now in place, builds its rows from it and raises
  /// `onRecordReplaced`; true then. Every acting operation begins with it.
  bool followRecord();
  /// Raised by `followRecord` after the rows were built over the new record (the page drops what
  /// it showed of the old tokens).
  std::function<void()> onRecordReplaced;

  // The scroller ------------------------------------------------------------------------------------
  /// Builds the rows from the record's saved slots (two per row); the table is reset first. Saved
  /// slots with no item or a quantity below 1 stay empty; empty rows then close (`closeEmptyRows`).
  void Rebuild_accordingToInventory();
  /// The row step: rows holding no token close and leave the list.
  void closeEmptyRows();
  /// The record's slot layout read from the rows (the record's rescan).
  void ScanSlots_intoList();
  /// The late step: after a change on screen, the record's layout is rescanned from the rows.
  void LateUpdate();
  /// The rows rebuilt from the record's slots, keeping the tokens on the table: after the record's
  /// slots were changed from elsewhere (a repeat's subtraction, a purchase, rewards), so the next
  /// rescan cannot write the old layout back over them.
  void syncRows_fromRecord();
  size_t numRows() const { return _rows.size(); }
  TokenId slotToken(SlotRef s) const;

  // Tokens ------------------------------------------------------------------------------------------
  const CraftLootToken* token(TokenId id) const;
  TokenId highlighted() const { return _currHighlighted; }
  TokenId currDragged() const { return _currDraggedToken; }
  const std::vector<TokenId>& itemsOnTable() const { return _itemsOnTable; }
  std::vector<Crafting::CraftTokenAmount> tableAmounts() const;

  /// A finger lifted on a token without dragging it: a click selects it (the whole stack); a tap on
  /// the selected token cycles the selection 1, 2, ..., quantity, 1, ... A touch that travelled
  /// more than a quarter inch is no click.
  void tap(TokenId id, float inchesTravelled = 0);
  /// A drag starting on the highlighted token takes the selection out under the finger: the whole
  /// stack, or a new token split off. Answers the dragged token (kNoToken when nothing moved).
  TokenId TakeOut(TokenId id, int32_t touchId);
  /// Ends the highlight of the highlighted token (its selection reset), as a craft or a touch on
  /// the results display does; nothing when no token is highlighted.
  void stopHighlight() {
    followRecord();
    if (_currHighlighted != kNoToken) StopHighlight(true);
  }
  /// The dragging finger is inside the table area (or not) this frame.
  void dragMoved(bool insideTable);
  /// The dragging finger lifted over `target`.
  void drop(const DropTarget& target);

  // Crafting --------------------------------------------------------------------------------------
  /// A craft of the tokens on the table; the combiner changes the records at once.
  bool try_combine_craft(CraftTable_TokenCombiner& c, float now, std::function<void()> done);
  bool repeat_recentCraft(CraftTable_TokenCombiner& c, float now, std::function<void()> done);
  const std::optional<ReagentMap>& missingReagentsShown() const { return _missingShown; }
  void register_craftedTokens(const std::vector<Crafting::CraftTokenAmount>& tokens, bool forgetPreviousItems) override;
  void ReduceCount_ofItem(int32_t itemID, int32_t numToRemove) override;
  void Reset_Table();

  // Panels ----------------------------------------------------------------------------------------
  bool tipShown() const { return _tipShown; }
  std::string_view tipText() const { return _tipText; }
  /// Raised with the ids of the tokens a craft or a repeat made, once they lie on the table (the
  /// tutorial's craft lesson waits on it). The page drops every subscriber when the scene restarts.
  engine::Multicast<void(const std::vector<TokenId>& made)> onNewItemsMade_DuringCraft;
  /// Called when a token becomes highlighted (the craft button listens); true for an instant one.
  std::function<void(bool isInstant)> onAnyTokenHighlighted;

 private:
  TokenId make(uint32_t item, int32_t quantity);
  CraftLootToken* tok(TokenId id);
  void kill(TokenId id);
  void markRecord();
  bool BecomeHighlight_ifNotYet(TokenId id, bool isInstant, bool prepareToDragQuantity);
  void StopHighlight(bool resetToDrag);
  void check_drag_EnterExit(bool inside);
  void removeFromTable(TokenId id);
  void showTip();
  void setSlot(SlotRef s, TokenId id);
  SlotRef insertRow(bool atTop);
  void buildRows();

  InventoryHolderRef<CraftItems_ofPlayer> _record;
  std::map<TokenId, CraftLootToken> _tokens;
  std::vector<std::array<TokenId, 2>> _rows;
  std::vector<TokenId> _itemsOnTable;
  TokenId _nextId = 1;
  TokenId _currHighlighted = kNoToken;
  TokenId _currDraggedToken = kNoToken;
  int32_t _currDraggedToken_touchId = kNoTouch;
  bool _dragInside = false;
  const Crafting::CraftCombin* _latestSuccessfulCombin = nullptr;
  ReagentMap _latestCraft_inredients;
  std::optional<ReagentMap> _missingShown;
  bool _tipShown = true;
  std::string_view _tipText = kTipText;  // (a text of the program's own)
  bool _rebuilding = false;
  bool _needsRescan = false;
};

}  // namespace hw

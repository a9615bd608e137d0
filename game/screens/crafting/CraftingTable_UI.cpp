/*
 * Keeps the page's loot tokens by id and moves them between the two-slot rows, the table list and
 * the dragging finger. A drag runs through tap, TakeOut, dragMoved and drop: an amount is
 * selected, split off or lifted, then settled in a stack, a slot, a new row or on the table. Row
 * changes reach the player's record twice: quick counts at once, the slot list later through
 * markRecord and LateUpdate. These calls run followRecord before looking up a token, since a
 * replaced record discards them all. Crafting reads the table list, and made tokens return through
 * register_craftedTokens.
 */
#include "game/screens/crafting/CraftingTable_UI.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/progression/CraftItems_ofPlayer.h"

namespace hw {

using Crafting::CraftTokenAmount;

// With 2 of 5 pieces selected this reads "3" and selectionText "2". With all 5 or none selected it
// reads "5" and selectionText is empty, so a full selection never shows as 0.
std::string CraftLootToken::mainText() const {
  return std::to_string(_toDrag_quantity == _quantity ? _quantity : _quantity - _toDrag_quantity);
}

std::string CraftLootToken::selectionText() const {
  return (_toDrag_quantity == 0 || _toDrag_quantity == _quantity) ? std::string() : std::to_string(_toDrag_quantity);
}

// Tokens -------------------------------------------------------------------------------------------

TokenId CraftingTable_UI::make(uint32_t item, int32_t quantity) {
  // The new token lies in no slot and is not on the table; the caller must place it with setSlot,
  // in _itemsOnTable or in the drag.
  const TokenId id = _nextId++;
  CraftLootToken& t = _tokens[id];
  t._item_id = item;
  t._quantity = quantity;
  return id;
}

CraftLootToken* CraftingTable_UI::tok(TokenId id) {
  auto it = _tokens.find(id);
  return it == _tokens.end() ? nullptr : &it->second;
}

const CraftLootToken* CraftingTable_UI::token(TokenId id) const {
  auto it = _tokens.find(id);
  return it == _tokens.end() ? nullptr : &it->second;
}

// Removes the token from its slot, the highlight, the drag and the table list before erasing it,
// so no id is left pointing at nothing. It neither marks the record nor changes the quick count.
// Because it edits _itemsOnTable, callers loop over a copy of that list or collect ids first.
void CraftingTable_UI::kill(TokenId id) {
  CraftLootToken* t = tok(id);
  if (!t) return;
  if (t->_mySlot.valid() && slotToken(t->_mySlot) == id) _rows[static_cast<size_t>(t->_mySlot.row)][static_cast<size_t>(t->_mySlot.col)] = kNoToken;
  if (_currHighlighted == id) _currHighlighted = kNoToken;
  if (_currDraggedToken == id) {
    _currDraggedToken = kNoToken;
    _currDraggedToken_touchId = kNoTouch;
  }
  _itemsOnTable.erase(std::remove(_itemsOnTable.begin(), _itemsOnTable.end(), id), _itemsOnTable.end());
  _tokens.erase(id);
}

void CraftingTable_UI::markRecord() {
  // While buildRows fills the rows from the record, a request to write them back is dropped.
  if (_rebuilding) return;
  _needsRescan = true;
  if (CraftItems_ofPlayer* r = record()) r->Mark_craftScroller_forRescan();
}

std::vector<CraftTokenAmount> CraftingTable_UI::tableAmounts() const {
  std::vector<CraftTokenAmount> out;
  out.reserve(_itemsOnTable.size());
  for (TokenId id : _itemsOnTable)
    if (const CraftLootToken* t = token(id)) out.push_back({t->_item_id, t->_quantity});
  return out;
}

// Only one token is highlighted at a time, and the previous one loses its selection. With
// prepareToDragQuantity false the token's own selection stays as the caller set it, which the
// stacking in drop relies on. Returns false for an unknown or already highlighted token.
bool CraftingTable_UI::BecomeHighlight_ifNotYet(TokenId id, bool isInstant, bool prepareToDragQuantity) {
  CraftLootToken* t = tok(id);
  if (!t || _currHighlighted == id) return false;
  if (_currHighlighted != kNoToken) StopHighlight(true);
  _currHighlighted = id;
  if (prepareToDragQuantity) t->_toDrag_quantity = t->_quantity;
  if (onAnyTokenHighlighted) onAnyTokenHighlighted(isInstant);
  return true;
}

void CraftingTable_UI::StopHighlight(bool resetToDrag) {
  if (CraftLootToken* t = tok(_currHighlighted); t && resetToDrag) t->_toDrag_quantity = 0;
  _currHighlighted = kNoToken;
}

void CraftingTable_UI::tap(TokenId id, float inchesTravelled) {
  followRecord();
  CraftLootToken* t = tok(id);
  if (!t || t->isDragging) return;
  if (_currDraggedToken != kNoToken && _currDraggedToken != id) return;
  if (_currHighlighted != id) {
    // The travel limit applies only to the tap that highlights; a token already highlighted cycles
    // its amount whatever the distance.
    if (inchesTravelled > kClickInches) return;
    BecomeHighlight_ifNotYet(id, false, true);
    return;
  }
  // The first tap selects the whole stack, so for 3 pieces the taps give 3, 1, 2, 3: past the full
  // amount the selection wraps to 1, not 0.
  t->_toDrag_quantity = t->_toDrag_quantity + 1 > t->_quantity ? 1 : t->_toDrag_quantity + 1;
}

// Returns the id that now hangs under the finger: a new token for a partial selection, the same
// one for a full selection. The token must already be highlighted, and only one drag can run at a
// time.
TokenId CraftingTable_UI::TakeOut(TokenId id, int32_t touchId) {
  followRecord();
  CraftLootToken* t = tok(id);
  if (!t || _currHighlighted != id || t->isDragging || _currDraggedToken != kNoToken || touchId == kNoTouch) return kNoToken;
  // A selection of nothing takes nothing out (no token of 0 pieces is ever made).
  if (t->_toDrag_quantity < 1) return kNoToken;
  TokenId dragged = id;
  // Taking 2 of 5 leaves a token of 3 where it was and makes a highlighted token of 2. The record
  // is touched only when the source lies in a slot, since table pieces were counted when they left
  // the rows.
  if (t->_toDrag_quantity < t->_quantity) {
    const int32_t n = t->_toDrag_quantity;
    if (t->_mySlot.valid()) {
      markRecord();
      if (CraftItems_ofPlayer* r = record()) r->Update_onTable_quickCount(static_cast<int32_t>(t->_item_id), n);
    }
    StopHighlight(false);
    t->_quantity -= n;
    t->_toDrag_quantity = 0;
    const uint32_t item = t->_item_id;
    dragged = make(item, n);
    BecomeHighlight_ifNotYet(dragged, true, true);
  } else {
    if (t->_mySlot.valid()) {
      markRecord();
      if (CraftItems_ofPlayer* r = record()) r->Update_onTable_quickCount(static_cast<int32_t>(t->_item_id), t->_quantity);
      // The slot is freed but its row stays, even if now empty, so row numbers hold during the
      // drag; drop closes it.
      _rows[static_cast<size_t>(t->_mySlot.row)][static_cast<size_t>(t->_mySlot.col)] = kNoToken;
      t->_mySlot = {};
    }
  }
  CraftLootToken* d = tok(dragged);
  d->isDragging = true;
  d->_currentTouch = touchId;
  _currDraggedToken = dragged;
  _currDraggedToken_touchId = touchId;
  return dragged;
}

// Lists the dragged token on the table when it enters and takes it off when it leaves. It works on
// _currDraggedToken, so it must run before that id is cleared.
void CraftingTable_UI::check_drag_EnterExit(bool inside) {
  const TokenId id = _currDraggedToken;
  const CraftLootToken* t = token(id);
  const bool listed = std::find(_itemsOnTable.begin(), _itemsOnTable.end(), id) != _itemsOnTable.end();
  if (t && !t->_gotStacked && !listed && inside) {
    _itemsOnTable.push_back(id);
    _tipShown = false;
    return;
  }
  if ((t && listed && !inside) || !t || t->_gotStacked) removeFromTable(id);
}

void CraftingTable_UI::removeFromTable(TokenId id) {
  _itemsOnTable.erase(std::remove(_itemsOnTable.begin(), _itemsOnTable.end(), id), _itemsOnTable.end());
  if (_itemsOnTable.empty()) showTip();
}

void CraftingTable_UI::showTip() {
  _tipShown = true;
  _tipText = kTipText;
}

void CraftingTable_UI::dragMoved(bool insideTable) {
  followRecord();
  if (_currDraggedToken == kNoToken) return;
  _dragInside = insideTable;
  check_drag_EnterExit(insideTable);
}

// Tries the targets in order: stack, empty slot, new row, table. A token that fits none of them
// goes onto the table, so a drop never loses pieces.
void CraftingTable_UI::drop(const DropTarget& target) {
  followRecord();
  const TokenId id = _currDraggedToken;
  CraftLootToken* d = tok(id);
  if (!d) return;
  const bool insideTable = target.kind == DropTarget::Kind::TableArea;
  bool placed = false;
  // A stack onto a token of the same item.
  if (target.kind == DropTarget::Kind::OntoToken) {
    CraftLootToken* other = tok(target.token);
    if (other && target.token != id && !other->isDragging && other->_currentTouch == kNoTouch &&
        other->_item_id == d->_item_id) {
      const int32_t q = d->_quantity;
      other->_quantity += q;
      // Dropping 3 onto 4 gives 7 with the 3 new pieces selected, so the same amount can be lifted
      // again at once.
      other->_toDrag_quantity = q;
      if (other->_mySlot.valid()) {
        markRecord();
        if (CraftItems_ofPlayer* r = record()) r->Update_onTable_quickCount(static_cast<int32_t>(d->_item_id), -q);
      }
      d->_gotStacked = true;
      BecomeHighlight_ifNotYet(target.token, true, false);
      kill(id);
      // The kill above has already taken the id off the list; this call brings the tip back if the
      // table is now empty.
      removeFromTable(id);
      closeEmptyRows();
      return;
    }
  }
  // An empty slot, then the scroller's empty space (a new first or last row).
  SlotRef into;
  if (target.kind == DropTarget::Kind::EmptySlot && target.slot.valid() &&
      static_cast<size_t>(target.slot.row) < _rows.size() && target.slot.col < 2 && slotToken(target.slot) == kNoToken)
    into = target.slot;
  // An occupied slot, or a slotted token that refused the stack, still counts as the rows' area
  // and leads to a new row. A refused token on the table does not, and the dragged one then ends
  // on the table.
  const bool inScroller = target.kind == DropTarget::Kind::ScrollerAbove || target.kind == DropTarget::Kind::ScrollerBelow ||
                          (target.kind == DropTarget::Kind::OntoToken && token(target.token) && token(target.token)->_mySlot.valid()) ||
                          target.kind == DropTarget::Kind::EmptySlot;
  if (!into.valid() && inScroller) {
    bool above = target.kind == DropTarget::Kind::ScrollerAbove;
    if (target.kind == DropTarget::Kind::OntoToken || target.kind == DropTarget::Kind::EmptySlot) {
      const SlotRef at = target.kind == DropTarget::Kind::OntoToken ? token(target.token)->_mySlot : target.slot;
      // The half of the rows that was hit picks the end. With 5 rows, 5 / 2 is 2, so rows 0 and 1
      // add a row at the top and rows 2 to 4 at the bottom; a single row adds at the bottom.
      above = at.row < static_cast<int32_t>(_rows.size()) / 2;
    }
    into = insertRow(above);
    d = tok(id);
  }
  if (into.valid()) {
    setSlot(into, id);
    markRecord();
    // The negative amount undoes the count TakeOut added when the pieces left a slot.
    if (CraftItems_ofPlayer* r = record()) r->Update_onTable_quickCount(static_cast<int32_t>(d->_item_id), -d->_quantity);
    placed = true;
  } else if (insideTable) {
    placed = true;
  }
  d->isDragging = false;
  d->_currentTouch = kNoTouch;
  if (!placed) {
    // Lost: brought onto the table, never dropped out of the game.
    if (std::find(_itemsOnTable.begin(), _itemsOnTable.end(), id) == _itemsOnTable.end()) _itemsOnTable.push_back(id);
    _tipShown = false;
    _currDraggedToken = kNoToken;
    _currDraggedToken_touchId = kNoTouch;
  } else {
    check_drag_EnterExit(insideTable);
    _currDraggedToken = kNoToken;
    _currDraggedToken_touchId = kNoTouch;
  }
  closeEmptyRows();
}

// Rows ---------------------------------------------------------------------------------------------

bool CraftingTable_UI::followRecord() {
  // Returns true only when the record was replaced. Ids held from before then find no token,
  // because _nextId is not reset here.
  if (!_record.stale()) return false;
  // The tokens belong to the replaced record, which keeps its own pieces: nothing is written.
  _tokens.clear();
  _rows.clear();
  _itemsOnTable.clear();
  _currHighlighted = kNoToken;
  _currDraggedToken = kNoToken;
  _currDraggedToken_touchId = kNoTouch;
  _dragInside = false;
  _latestSuccessfulCombin = nullptr;
  _latestCraft_inredients.clear();
  _missingShown.reset();
  // A pending rescan concerned the old rows and must not be carried over to the new record.
  _needsRescan = false;
  showTip();
  _record = _record.current();
  buildRows();
  if (onRecordReplaced) onRecordReplaced();
  return true;
}

TokenId CraftingTable_UI::slotToken(SlotRef s) const {
  if (!s.valid() || static_cast<size_t>(s.row) >= _rows.size() || s.col > 1) return kNoToken;
  return _rows[static_cast<size_t>(s.row)][static_cast<size_t>(s.col)];
}

// The row must already exist, as nothing is checked here. The token's former slot is not cleared
// either.
void CraftingTable_UI::setSlot(SlotRef s, TokenId id) {
  _rows[static_cast<size_t>(s.row)][static_cast<size_t>(s.col)] = id;
  if (CraftLootToken* t = tok(id)) t->_mySlot = s;
}

SlotRef CraftingTable_UI::insertRow(bool atTop) {
  const int32_t at = atTop ? 0 : static_cast<int32_t>(_rows.size());
  _rows.insert(_rows.begin() + at, std::array<TokenId, 2>{kNoToken, kNoToken});
  // A row added at the top pushes the others down by one, so each token's _mySlot is renumbered to
  // match _rows; at the bottom the loop has nothing to do.
  for (int32_t r = at + 1; r < static_cast<int32_t>(_rows.size()); ++r)
    for (int32_t c = 0; c < 2; ++c)
      if (CraftLootToken* t = tok(_rows[static_cast<size_t>(r)][static_cast<size_t>(c)])) t->_mySlot = {r, c};
  markRecord();
  return {at, 0};
}

void CraftingTable_UI::closeEmptyRows() {
  followRecord();
  bool removed = false;
  for (size_t r = 0; r < _rows.size();) {
    if (_rows[r][0] == kNoToken && _rows[r][1] == kNoToken) {
      // The next row slides into index r, so r advances only when a row is kept. A row with one
      // token stays.
      _rows.erase(_rows.begin() + static_cast<std::ptrdiff_t>(r));
      removed = true;
    } else {
      ++r;
    }
  }
  if (!removed) return;
  for (size_t r = 0; r < _rows.size(); ++r)
    for (size_t c = 0; c < 2; ++c)
      if (CraftLootToken* t = tok(_rows[r][c])) t->_mySlot = {static_cast<int32_t>(r), static_cast<int32_t>(c)};
  markRecord();
}

void CraftingTable_UI::ScanSlots_intoList() {
  if (followRecord()) return;  // the rows were just built from it
  CraftItems_ofPlayer* r = record();
  if (!r) return;
  auto& slots = r->record()._craftScrollerSlots;
  // The list is flat, at index row * 2 + column, and an empty slot is written as a default entry
  // to keep the later ones in position. buildRows asks for slots in the same order.
  slots.clear();
  for (const auto& row : _rows)
    for (TokenId id : row) {
      const CraftLootToken* t = token(id);
      slots.push_back(t ? CraftItem_inventoryRecord{static_cast<int32_t>(t->_item_id), t->_quantity} : CraftItem_inventoryRecord{});
    }
}

void CraftingTable_UI::LateUpdate() {
  followRecord();
  if (!_needsRescan) return;
  // However many changes were marked since the last call, the slot list is written once.
  _needsRescan = false;
  ScanSlots_intoList();
}

void CraftingTable_UI::buildRows() {
  // kill blanks slots without resizing _rows, so the loop stays valid. Tokens on the table are
  // untouched.
  for (const auto& row : _rows)
    for (TokenId id : row) kill(id);
  _rows.clear();
  CraftItems_ofPlayer* r = record();
  if (!r) return;
  r->Ignore_rescanOrResave_queries(true);
  _rebuilding = true;
  const int32_t n = r->numSlots_inScroller();
  // An odd count leaves the last right slot empty: 5 slots make 3 rows. An item id or quantity
  // below 1 also leaves its slot empty.
  for (int32_t s = 0; s < n; s += 2) {
    _rows.push_back({kNoToken, kNoToken});
    for (int32_t c = 0; c < 2 && s + c < n; ++c) {
      int32_t item = 0, q = 0;
      if (r->get_ItemInScrollerSlot(s + c, item, q) && item >= 1 && q >= 1)
        setSlot({static_cast<int32_t>(_rows.size()) - 1, c}, make(static_cast<uint32_t>(item), q));
    }
  }
  _rebuilding = false;
  r->Ignore_rescanOrResave_queries(false);
}

void CraftingTable_UI::Rebuild_accordingToInventory() {
  followRecord();
  Reset_Table();
  buildRows();
}

void CraftingTable_UI::syncRows_fromRecord() {
  if (followRecord()) return;  // the rows were just built from it
  if (CraftLootToken* h = tok(_currHighlighted); h && h->_mySlot.valid()) StopHighlight(true);
  // A token lifted by TakeOut has no slot, so a drag in progress survives this, as does the table.
  if (CraftLootToken* d = tok(_currDraggedToken); d && d->_mySlot.valid()) {
    _currDraggedToken = kNoToken;
    _currDraggedToken_touchId = kNoTouch;
  }
  buildRows();
  _needsRescan = false;
}

// Crafting -----------------------------------------------------------------------------------------

bool CraftingTable_UI::try_combine_craft(CraftTable_TokenCombiner& c, float now, std::function<void()> done) {
  followRecord();
  if (_currHighlighted != kNoToken) StopHighlight(true);
  const auto amounts = tableAmounts();
  // Stored whether or not Combine succeeds; repeat_recentCraft works from this copy because the
  // table may have changed by then.
  _latestCraft_inredients = CraftTable_TokenCombiner::tokens_to_ids_and_quantities(amounts);
  return c.Combine(amounts, _latestSuccessfulCombin, now, std::move(done));
}

bool CraftingTable_UI::repeat_recentCraft(CraftTable_TokenCombiner& c, float now, std::function<void()> done) {
  followRecord();
  if (_currHighlighted != kNoToken) StopHighlight(true);
  std::optional<ReagentMap> missing;
  const bool ok = c.RepeatCombine(_latestCraft_inredients, _latestSuccessfulCombin, missing, now, std::move(done));
  if (!ok) {
    if (missing && !missing->empty()) _missingShown = missing;
  } else {
    // This path changes no slot token itself, so after a success the rows are read again from the
    // record.
    syncRows_fromRecord();
  }
  return ok;
}

void CraftingTable_UI::register_craftedTokens(const std::vector<CraftTokenAmount>& tokens, bool forgetPreviousItems) {
  followRecord();
  if (forgetPreviousItems) {
    // The reagents are pulled into the combiner and vanish.
    const std::vector<TokenId> old = _itemsOnTable;
    for (TokenId id : old) kill(id);
    _itemsOnTable.clear();
  }
  std::vector<TokenId> made;
  made.reserve(tokens.size());
  for (const auto& t : tokens) made.push_back(_itemsOnTable.emplace_back(make(t.item_id, t.quantity)));
  if (!_itemsOnTable.empty()) _tipShown = false;
  if (!onNewItemsMade_DuringCraft.empty()) onNewItemsMade_DuringCraft(made);
}

void CraftingTable_UI::ReduceCount_ofItem(int32_t itemID, int32_t numToRemove) {
  followRecord();
  std::vector<TokenId> removal;
  for (TokenId id : _itemsOnTable) {
    if (numToRemove <= 0) break;
    CraftLootToken* t = tok(id);
    if (!t || static_cast<int32_t>(t->_item_id) != itemID) continue;
    const int32_t q = t->_quantity;
    const int32_t now = std::max(0, q - numToRemove);
    // Removing 4 from table tokens of 3 and 5 empties the first, carries 1 over and leaves the
    // second with 4. Emptied tokens are killed after the loop, because kill edits the list being
    // walked.
    numToRemove = std::max(0, numToRemove - q);
    if (now == 0) {
      removal.push_back(id);
    } else {
      t->_quantity = now;
      t->_toDrag_quantity = std::min(t->_toDrag_quantity, now);
    }
  }
  for (TokenId id : removal) kill(id);
}

void CraftingTable_UI::Reset_Table() {
  followRecord();
  _currDraggedToken = kNoToken;
  _currDraggedToken_touchId = kNoTouch;
  const std::vector<TokenId> old = _itemsOnTable;
  for (TokenId id : old) kill(id);
  _itemsOnTable.clear();
  // A dragged token outside the table is in neither the list nor a slot, but TakeOut left it
  // highlighted, so it is removed here.
  if (_currHighlighted != kNoToken) kill(_currHighlighted);
  showTip();
}

}  // namespace hw

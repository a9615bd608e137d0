/*
 * Builds the perk page's tokens and carries out each equip, swap and unequip on screen, in the
 * token lists and in the player's perk record. Two sequences, started on the first update, wait
 * for the data and then fill the equipped slots and the alternative rows. Afterwards OnUseToken or
 * OnCurToken_CloseButton stores the chosen token in `_wanted_use_token`, and OnSlot_clicked moves
 * it. The slot bindings, the two lists and the record describe the same arrangement, so a change
 * to one has to be matched in the others.
 */
#include "game/screens/cards/PerkCardToken_Manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/foundation/Extensions.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerPerksManager.h"
#include "game/screens/cards/PerkCard_infoPanel.h"

namespace hw {

engine::Handle<PerkCardToken_Manager> PerkCardToken_Manager::_instance;

namespace {

PlayerPerks_Info* perksRecord() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  return inv ? &inv->_playerPerks_info() : nullptr;
}

bool perksRecordReady() {
  PlayerPerks_Info* r = perksRecord();
  return r && r->init_complete();
}

// False as well when the token has no perk info or the record is not there, so such a token cannot
// be moved by OnSlot_clicked.
bool unlocked(const PerkCardToken_UI* t) {
  PlayerPerks_Info* r = perksRecord();
  return t && t->_myPerkInfo && r && r->isUnlocked(t->_myPerkInfo->inGameName);
}

}  // namespace

void PerkCardToken_Manager::Awake_callback() {
  _isTheInstance = Extensions::TrySet_SingletonInstance(this, _instance);
  const PlayerPerksManager* catalogue = PlayerPerksManager::instance();
  // With 20 perks there is room for 32, with 40 there is room for 40 and for 40 / 4 + 1 = 11 rows.
  // Without a catalogue the minimum of 32 applies.
  const size_t cards = std::max<size_t>(catalogue ? catalogue->perkCount() : 0, kCardsRoom);
  keepRoomForCards(cards, _equippedTokens, _notEquippedTokens);
}

void PerkCardToken_Manager::OnDestroy_callback() {
  // The handle is compared too, so a second page being destroyed does not clear the handle of the
  // page in use.
  if (_isTheInstance && _instance.get() == this) _instance = {};
}

void PerkCardToken_Manager::Start_FirstUpdate() {
  if (!_isTheInstance) return;
  startSequence(Show_CurrPerkTokens_crtn(engine::Handle<PerkCardToken_Manager>(this)));
  startSequence(Show_AltPerkTokens_crtn(engine::Handle<PerkCardToken_Manager>(this)));
  for (size_t i = 0; i < _currTokSlot_closeButton.size(); ++i) {
    engine::ui::Button* b = _currTokSlot_closeButton[i].get();
    if (!b) continue;
    // Button and slot are paired by index. The lambda keeps a handle, not a pointer, so a click
    // after the slot is gone does nothing; a button without a slot gets an empty handle with the
    // same result.
    engine::Handle<AltCurrToken_Slot_UI> slot = i < _currTokens_Slots.size() ? _currTokens_Slots[i] : engine::Handle<AltCurrToken_Slot_UI>{};
    b->onClick.add(engine::Delegate<void()>::lambda(this, [this, slot] {
      if (AltCurrToken_Slot_UI* s = slot.get()) OnCurToken_CloseButton(s);
    }));
  }
}

engine::Sequence PerkCardToken_Manager::Show_CurrPerkTokens_crtn(engine::Handle<PerkCardToken_Manager> self) {
  int waited = 0;
  while (stillWaiting("Perk card page", &perksRecordReady, waited)) co_await engine::NextFrame{};
  // The page may have been destroyed during the wait, so the handle is resolved only now and the
  // sequence ends if it is empty.
  PerkCardToken_Manager* m = self.get();
  if (!m) co_return;
  const PlayerPerksManager* catalogue = PlayerPerksManager::instance();
  const std::vector<std::optional<std::string>>& names = perksRecord()->equipped_inGameNames();
  // Stops at the shorter of the record's list and the page's slots. Position i in the record is
  // slot i on the page, so an empty entry leaves its slot empty and does not shift the later ones.
  for (size_t i = 0; i < names.size() && i < m->_currTokens_Slots.size(); ++i) {
    AltCurrToken_Slot_UI* slot = m->_currTokens_Slots[i].get();
    if (!slot || !names[i] || names[i]->empty()) continue;
    if (!catalogue || !catalogue->getPerkInfo_from_inGameName(*names[i])) {
      engine::log::warning("Perk card page: equipped perk \"" + *names[i] + "\" is not in the catalogue; slot " +
                           std::to_string(i) + " stays empty");
      continue;
    }
    if (PerkCardToken_UI* t = m->Make_Token(*names[i], slot, true)) addToSet(m->_equippedTokens, t);
  }
  // Set even when slots stayed empty: it means that the build has run, not that tokens exist.
  m->_equippedBuilt = true;
}

engine::Sequence PerkCardToken_Manager::Show_AltPerkTokens_crtn(engine::Handle<PerkCardToken_Manager> self) {
  // Old rows go before the wait, so they are not on show while the data is still missing.
  if (PerkCardToken_Manager* m = self.get()) m->clearAltRows(m->_altTokens_SlotsRows_parent.get());
  int waited = 0;
  while (stillWaiting("Perk card page", &perksRecordReady, waited)) co_await engine::NextFrame{};
  PerkCardToken_Manager* m = self.get();
  if (!m) co_return;
  m->_notEquippedTokens.clear();
  PlayerPerks_Info* record = perksRecord();
  const PlayerPerksManager* catalogue = PlayerPerksManager::instance();
  if (!catalogue) {
    // Without a catalogue there is nothing to show, yet the build counts as done, or built() would
    // stay false.
    m->_altBuilt = true;
    co_return;
  }
  // The list holds pointers to the catalogue's own strings, so no names are copied. It is emptied
  // first because the list is kept by the page.
  engine::ObjectMemoryList<const std::string*>& names = m->_altNames;
  names.clear();
  catalogue->forEachPlayerType_perk([&](PerkClass cls) {
    if (const PlayerPerk_Info* info = catalogue->getPerkInfo(cls); info && !record->isEquipped(info->inGameName))
      names.push_back(&info->inGameName);
  });
  // Six alternative perks give two rows: the first four fill slots 0 to 3 of one row, the last two
  // fill slots 0 and 1 of the next.
  m->fillAltRows(
      "Perk card page", names, m->_altTokens_SlotsRows_parent.get(),
      [m](const std::string& name, AltCurrToken_Slot_UI* slot) { return m->Make_Token(name, slot, false); },
      [record](const std::string& name) { return record->isUnlocked(name); }, m->_notEquippedTokens);
  m->_altBuilt = true;
}

void PerkCardToken_Manager::Make_AltTokens_SlotRow() { makeAltRow(_altTokens_SlotsRows_parent.get()); }

PerkCardToken_UI* PerkCardToken_Manager::Make_Token(const std::string& inGameName, AltCurrToken_Slot_UI* slot, bool /*isEquipped*/) {
  PerkCardToken_UI* t = makeCardToken<PerkCardToken_UI>(slot, "Perk card page", "PerkCardToken_UI");
  if (t) t->Init_perkToken(inGameName, slot, _perk_infoPanel.get());
  return t;
}

void PerkCardToken_Manager::OnUseToken(PerkCardToken_UI* tokenToUse) {
  _wanted_use_token = engine::Handle<AltCurrToken_UI>(tokenToUse);
  ShakeTokens(_equippedTokens, true);
  ShakeTokens(_notEquippedTokens, true);
}

// The slot's kind decides the list. The token is added to one and removed from the other, so it is
// in exactly one of them afterwards, and a move within one side leaves both lists with the same
// members.
void PerkCardToken_Manager::joinSide(PerkCardToken_UI* token, AltCurrToken_Slot_UI* slot) {
  if (slot->_isForEquipped) {
    addToSet(_equippedTokens, token);
    removeFromSet(_notEquippedTokens, token);
  } else {
    removeFromSet(_equippedTokens, token);
    addToSet(_notEquippedTokens, token);
  }
}

// Performs the move for every route: slot taps, token taps and close buttons. The wobble ends
// first, so it stops even when the click moves nothing, as with no token chosen, no destination,
// the token's own slot or a locked perk.
void PerkCardToken_Manager::OnSlot_clicked(AltCurrToken_Slot_UI* destin) {
  ShakeTokens(_equippedTokens, false);
  ShakeTokens(_notEquippedTokens, false);
  auto* W = static_cast<PerkCardToken_UI*>(_wanted_use_token.get());  // this page chooses only its own tokens
  if (!W || !destin || !W->slot() || W->slot() == destin) return;
  if (!unlocked(W)) return;
  // Both the former slot S and the occupant D must be read before W->MoveToSlot, which rebinds W
  // to `destin` and replaces the token that `destin` holds.
  AltCurrToken_Slot_UI* S = W->slot();
  PerkCardToken_UI* D = static_cast<PerkCardToken_UI*>(destin->token());
  // A slot can still name a token that has left it. If `destin` names W itself, it counts as
  // empty, or W would be sent straight back to S.
  if (D == W) D = nullptr;
  PlayerPerks_Info* record = perksRecord();
  W->MoveToSlot(destin);
  if (destin->_isForEquipped) {
    joinSide(W, destin);
    if (record) record->EquipPerk_ontoIndex(W->inGameName(), destin->_slotIx);
  } else {
    // An empty name clears the index that W leaves. Unequipping from index 1 writes an empty name
    // at 1; if a token D comes back in exchange, its name is written over it at 1 below.
    if (S->_isForEquipped && record) record->EquipPerk_ontoIndex(std::string(), S->_slotIx);
    joinSide(W, destin);
  }
  if (D) {
    D->MoveToSlot(S);
    joinSide(D, S);
    if (S->_isForEquipped && record) record->EquipPerk_ontoIndex(D->inGameName(), S->_slotIx);
  } else {
    // Moving a token away does not clear its old slot, so this has to be done here; otherwise a
    // close button on S would still find W in it.
    S->AssignToken(nullptr);
    if (!S->_isForEquipped) {
      // Being switched off is what marks an alternative slot as free: OnCurToken_CloseButton looks
      // for exactly that. The row follows when its last slot goes off, and the container is laid
      // out again.
      S->gameObject().setActive(false);
      engine::GameObject* row = S->transform().parent() ? &S->transform().parent()->gameObject() : nullptr;
      disableAltRow_ifInactiveSlots(row);
      if (row && row->transform().parent()) relayoutRows(&row->transform().parent()->gameObject());
    }
  }
  // Cleared before the event is raised, so listeners already see no chosen token.
  _wanted_use_token = {};
  onTokenEquipped(nullptr, W);
}

// A tap on a token counts as a tap on its slot. A null token still ends the wobble.
void PerkCardToken_Manager::OnTokenClicked(PerkCardToken_UI* token) {
  OnSlot_clicked(token ? token->slot() : nullptr);
}

// Unequips by choosing the slot's token, finding a free alternative slot and letting
// OnSlot_clicked do the move and the record.
void PerkCardToken_Manager::OnCurToken_CloseButton(AltCurrToken_Slot_UI* equippedSlot) {
  ShakeTokens(_equippedTokens, false);
  ShakeTokens(_notEquippedTokens, false);
  if (!equippedSlot || !equippedSlot->token()) return;
  _wanted_use_token = engine::Handle<AltCurrToken_UI>(equippedSlot->token());
  AltCurrToken_Slot_UI* free = nullptr;
  engine::GameObject* freeRow = nullptr;
  // Takes the first switched-off slot in row order. Rows that are off are searched too, since all
  // their slots are off and can be used again before a new row is made.
  for (const auto& h : _altSlot_rows) {
    engine::ui::RectTransform* row = h.get();
    if (!row) continue;
    engine::GameObject& r = row->gameObject();
    for (int i = 0; i < r.childCount() && !free; ++i)
      if (engine::GameObject* c = r.child(i); c && !c->activeSelf())
        if (AltCurrToken_Slot_UI* s = c->getComponent<AltCurrToken_Slot_UI>()) {
          free = s;
          freeRow = &r;
        }
    if (free) break;
  }
  if (!free) {
    Make_AltTokens_SlotRow();
    if (!_altSlot_rows.empty() && _altSlot_rows.back()) {
      freeRow = &_altSlot_rows.back()->gameObject();
      if (engine::GameObject* c = freeRow->child(0)) free = c->getComponent<AltCurrToken_Slot_UI>();
    }
  }
  if (!free) {
    engine::log::error("Perk card page: no alternative slot to take the unequipped perk; nothing changes");
    _wanted_use_token = {};
    return;
  }
  // The slot and its row are switched on before the move because OnSlot_clicked does not show its
  // destination.
  free->gameObject().setActive(true);
  freeRow->setActive(true);
  if (freeRow->transform().parent()) relayoutRows(&freeRow->transform().parent()->gameObject());
  OnSlot_clicked(free);
}

void PerkCardToken_Manager::disableAltRow_ifInactiveSlots(engine::GameObject* altRow) {
  if (!altRow) return;
  for (int i = 0; i < altRow->childCount(); ++i)
    if (altRow->child(i)->activeSelf()) return;
  altRow->setActive(false);
}

// Searches only the alternative tokens, as the equipped ones are not greyed when they are built.
void PerkCardToken_Manager::EnsureToken_isVisuallyUnlocked(const std::string& inGameName) {
  for (const auto& h : _notEquippedTokens)
    if (PerkCardToken_UI* t = h.get(); t && t->_myPerkInfo && t->_myPerkInfo->inGameName == inGameName) {
      setGreyAtOnce(t->_iconGrayscaleFader.get(), 0);
      return;
    }
}

PerkCardToken_UI* PerkCardToken_Manager::tokenOf(const std::string& inGameName) const {
  for (const auto* set : {&_equippedTokens, &_notEquippedTokens})
    for (const auto& h : *set)
      if (PerkCardToken_UI* t = h.get(); t && t->_myPerkInfo && t->_myPerkInfo->inGameName == inGameName) return t;
  return nullptr;
}

void PerkCardToken_Manager::describeFields(engine::FieldVisitor& v) {
  CardTokenManager::describeFields(v);
  engine::field(v, "_currTokens_Slots", _currTokens_Slots);
  engine::field(v, "_currTokSlot_closeButton", _currTokSlot_closeButton);
  engine::field(v, "_altTokens_SlotsRows_parent", _altTokens_SlotsRows_parent);
  engine::field(v, "_perk_infoPanel", _perk_infoPanel);
}

}  // namespace hw

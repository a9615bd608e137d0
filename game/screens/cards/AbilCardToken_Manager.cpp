/*
 * Builds a page of ability tokens and swaps them between slots, keeping two token sets in step
 * with the player's ability record. ReInit empties the page and starts two independent sequences;
 * each waits for the record, then builds its own side. A swap begins in OnUseToken, which
 * remembers the chosen token in _wanted_use_token, and ends in OnTokenClicked, which exchanges the
 * slots, updates sets and record through bookkeepMove and reports the change. Every path through
 * OnTokenClicked clears the remembered token.
 */
#include "game/screens/cards/AbilCardToken_Manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/Extensions.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/progression/Inventory.h"
#include "game/screens/cards/AbilityCard_infoPanel.h"

namespace hw {

engine::Handle<AbilCardToken_Manager> AbilCardToken_Manager::_instance;

namespace {

// Looked up at each use and null while the local player has no inventory, so callers must check it
// or wait for abilsRecordReady.
PlayerAbils_Info* abilsRecord() {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  return inv ? &inv->_playerAbilities_info() : nullptr;
}

bool abilsRecordReady() {
  PlayerAbils_Info* r = abilsRecord();
  return r && r->init_complete();
}

// A null token, a token without ability info and a missing record all count as locked.
bool unlocked(const AbilCardToken_UI* t) {
  PlayerAbils_Info* r = abilsRecord();
  return t && t->_myAbilInfo && r && r->isUnlocked(t->_myAbilInfo->inGameName);
}

}  // namespace

void AbilCardToken_Manager::Awake_callback() {
  // The result decides whether this object builds tokens at its first update and clears the shared
  // handle on destruction.
  _isTheInstance = Extensions::TrySet_SingletonInstance(this, _instance);
  const AbilityManager* catalogue = AbilityManager::instance();
  // Without a catalogue the count is 0 and kCardsRoom applies; a catalogue larger than that raises
  // the reserved room.
  keepRoomForCards(std::max<size_t>(catalogue ? catalogue->playerType_abils().size() : 0, kCardsRoom), _equippedTokens,
                   _notEquippedTokens);
}

void AbilCardToken_Manager::OnDestroy_callback() {
  if (_isTheInstance && _instance.get() == this) _instance = {};
}

void AbilCardToken_Manager::Start_FirstUpdate() {
  if (_isTheInstance) ReInit();
}

void AbilCardToken_Manager::destroyTokens() {
  // Expired handles are skipped, and the lists are emptied only after the walk over them.
  for (auto* set : {&_equippedTokens, &_notEquippedTokens})
    for (const auto& h : *set)
      if (AbilCardToken_UI* t = h.get()) world().destroy(&t->gameObject());
  _equippedTokens.clear();
  _notEquippedTokens.clear();
  _altSlot_rows.clear();
}

void AbilCardToken_Manager::ReInit() {
  destroyTokens();
  _wanted_use_token = {};
  // Reset before the sequences start, because each sets its own flag when it ends.
  _equippedBuilt = _altBuilt = false;
  startSequence(Show_CurrAbilTokens_crtn(engine::Handle<AbilCardToken_Manager>(this)));
  startSequence(Show_AltAbilTokens_crtn(engine::Handle<AbilCardToken_Manager>(this)));
}

// Takes a handle because the page may be destroyed while the sequence waits; it is looked up only
// once the waiting is over.
engine::Sequence AbilCardToken_Manager::Show_CurrAbilTokens_crtn(engine::Handle<AbilCardToken_Manager> self) {
  int waited = 0;
  while (stillWaiting("Ability card page", &abilsRecordReady, waited)) co_await engine::NextFrame{};
  AbilCardToken_Manager* m = self.get();
  if (!m) co_return;
  PlayerAbils_Info* record = abilsRecord();
  const AbilityManager* catalogue = AbilityManager::instance();
  engine::ui::RectTransform* row = m->_currAbils_Slots_parent.get();
  if (!row || !catalogue) {
    engine::log::error("Ability card page: no equipped row or no ability catalogue; the equipped tokens are not shown");
    // Set on failure too, so this side still counts as built.
    m->_equippedBuilt = true;
    co_return;
  }
  const std::vector<std::optional<std::string>>& names = record->equipped_inGameNames();
  // The same index picks the name and the slot. Skipped entries do not shift the rest: with entry
  // 2 empty, slot 2 stays blank and entry 3 still goes to slot 3.
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    engine::GameObject* child = row->gameObject().child(i);
    AltCurrToken_Slot_UI* slot = child ? child->getComponent<AltCurrToken_Slot_UI>() : nullptr;
    if (!slot) {
      engine::log::error("Ability card page: the equipped row has no slot " + std::to_string(i));
      continue;
    }
    if (!names[i] || names[i]->empty()) continue;  // an empty equipped slot shows no token
    if (!catalogue->getAbilType_from_inGameName(*names[i])) {
      engine::log::warning("Ability card page: equipped ability \"" + *names[i] + "\" is not in the catalogue; slot " +
                           std::to_string(i) + " stays empty");
      continue;
    }
    if (AbilCardToken_UI* t = m->Make_Token(*names[i], slot, true)) addToSet(m->_equippedTokens, t);
  }
  m->_equippedBuilt = true;
}

engine::Sequence AbilCardToken_Manager::Show_AltAbilTokens_crtn(engine::Handle<AbilCardToken_Manager> self) {
  // Old rows go at once, before the wait for the record, so they do not linger on the page
  // meanwhile.
  if (AbilCardToken_Manager* m = self.get()) m->clearAltRows(m->_altAbils_SlotsRows_parent.get());
  int waited = 0;
  while (stillWaiting("Ability card page", &abilsRecordReady, waited)) co_await engine::NextFrame{};
  AbilCardToken_Manager* m = self.get();
  if (!m) co_return;
  m->_notEquippedTokens.clear();
  PlayerAbils_Info* record = abilsRecord();
  const AbilityManager* catalogue = AbilityManager::instance();
  if (!catalogue) {
    m->_altBuilt = true;
    co_return;
  }
  // Holds pointers to the catalogue's own strings, not copies. The member is kept between builds
  // and so is emptied first.
  engine::ObjectMemoryList<const std::string*>& names = m->_altNames;
  names.clear();
  // Equipped abilities are left out because the other sequence shows them; locked ones stay in.
  for (AbilityClass cls : catalogue->playerType_abils())
    if (const AbilityInfo* info = catalogue->getAbilityInfo(cls); info && !record->isEquipped(info->inGameName))
      names.push_back(&info->inGameName);
  // The first callback makes a token for a name, the second tells whether that name is unlocked.
  m->fillAltRows(
      "Ability card page", names, m->_altAbils_SlotsRows_parent.get(),
      [m](const std::string& name, AltCurrToken_Slot_UI* slot) { return m->Make_Token(name, slot, false); },
      [record](const std::string& name) { return record->isUnlocked(name); }, m->_notEquippedTokens);
  m->_altBuilt = true;
}

void AbilCardToken_Manager::Make_AltTokens_SlotRow() { makeAltRow(_altAbils_SlotsRows_parent.get()); }

// May return null when no token could be made; adding the token to a set is left to the caller.
AbilCardToken_UI* AbilCardToken_Manager::Make_Token(const std::string& inGameName, AltCurrToken_Slot_UI* slot, bool /*isEquipped*/) {
  AbilCardToken_UI* t = makeCardToken<AbilCardToken_UI>(slot, "Ability card page", "AbilCardToken_UI");
  if (t) t->Init_abilToken(inGameName, slot, _abil_infoPanel.get());
  return t;
}

void AbilCardToken_Manager::OnUseToken(AbilCardToken_UI* tokenToUse) {
  _wanted_use_token = engine::Handle<AltCurrToken_UI>(tokenToUse);
  // The chosen token stays still, and locked tokens are left out because OnTokenClicked would
  // refuse them as partners.
  std::vector<AbilCardToken_UI*> eq, alt;
  for (const auto& h : _equippedTokens)
    if (AbilCardToken_UI* t = h.get(); t && t != tokenToUse) eq.push_back(t);
  for (const auto& h : _notEquippedTokens)
    if (AbilCardToken_UI* t = h.get(); t && t != tokenToUse && unlocked(t)) alt.push_back(t);
  ShakeTokens(eq, true);
  ShakeTokens(alt, true);
}

// A move out of the equipped row needs no call to the record: in a swap the partner enters that
// same slot and is equipped on its index. With both equipped, at indices 1 and 4, each move writes
// one index.
void AbilCardToken_Manager::bookkeepMove(AbilCardToken_UI* token, AltCurrToken_Slot_UI* slot) {
  if (slot->_isForEquipped) {
    addToSet(_equippedTokens, token);
    removeFromSet(_notEquippedTokens, token);
    if (PlayerAbils_Info* r = abilsRecord()) r->EquipAbility_ontoIndex(token->inGameName(), slot->_slotIx);
  } else {
    removeFromSet(_equippedTokens, token);
    addToSet(_notEquippedTokens, token);
  }
}

void AbilCardToken_Manager::OnTokenClicked(AbilCardToken_UI* B) {
  // Shaking stops on every click, including one that leads to no swap.
  ShakeTokens(_equippedTokens, false);
  ShakeTokens(_notEquippedTokens, false);
  auto* A = static_cast<AbilCardToken_UI*>(_wanted_use_token.get());  // this page chooses only its own tokens
  if (!A) {
    _wanted_use_token = {};
    return;
  }
  // Clicking the chosen token itself, a locked one or one without a slot cancels the choice, so
  // the use button must be pressed again.
  if (!B || B == A || !unlocked(B) || !B->slot() || !A->slot()) {
    _wanted_use_token = {};
    return;
  }
  // Slots and sides are read before anything moves; the second move needs the slot the chosen
  // token started from.
  AltCurrToken_Slot_UI* S = A->slot();
  AltCurrToken_Slot_UI* T = B->slot();
  const bool aWasEquipped = S->_isForEquipped;
  const bool bWasEquipped = T->_isForEquipped;
  A->MoveToSlot(T);
  bookkeepMove(A, T);
  B->MoveToSlot(S);
  bookkeepMove(B, S);
  // The ability that actually left the equipped row, and the one that entered it (none when both
  // tokens stayed on their side).
  const AbilityInfo* unequipped = nullptr;
  const AbilityInfo* equipped = nullptr;
  // If the chosen token was equipped and the clicked one was not, the chosen ability is reported
  // as unequipped and the clicked one as equipped. Two tokens from the same side leave both null,
  // and the listener is still called.
  if (aWasEquipped != bWasEquipped) {
    unequipped = aWasEquipped ? A->_myAbilInfo : B->_myAbilInfo;
    equipped = aWasEquipped ? B->_myAbilInfo : A->_myAbilInfo;
  }
  if (_tellActionButtons)
    _tellActionButtons(unequipped, equipped);
  else if (PlayerAbilActionButton_Manager* buttons = PlayerAbilActionButton_Manager::instance())
    buttons->OnPlayer_changed_Ability(unequipped, equipped);
  // Cleared before the event, so a listener that calls back into this page finds no choice
  // pending.
  _wanted_use_token = {};
  onTokenEquipped(B, A);
}

// Changes only the icon's grey level, not the record, and searches only the tokens outside the
// equipped row. An unknown name does nothing.
void AbilCardToken_Manager::EnsureToken_isVisuallyUnlocked(const std::string& inGameName) {
  for (const auto& h : _notEquippedTokens)
    if (AbilCardToken_UI* t = h.get(); t && t->_myAbilInfo && t->_myAbilInfo->inGameName == inGameName) {
      setGreyAtOnce(t->_iconGrayscaleFader.get(), 0);
      return;
    }
}

AbilCardToken_UI* AbilCardToken_Manager::tokenOf(const std::string& inGameName) const {
  for (const auto* set : {&_equippedTokens, &_notEquippedTokens})
    for (const auto& h : *set)
      if (AbilCardToken_UI* t = h.get(); t && t->_myAbilInfo && t->_myAbilInfo->inGameName == inGameName) return t;
  return nullptr;
}

void AbilCardToken_Manager::describeFields(engine::FieldVisitor& v) {
  CardTokenManager::describeFields(v);
  engine::field(v, "_currAbils_Slots_parent", _currAbils_Slots_parent);
  engine::field(v, "_altAbils_SlotsRows_parent", _altAbils_SlotsRows_parent);
  engine::field(v, "_abil_infoPanel", _abil_infoPanel);
}

}  // namespace hw

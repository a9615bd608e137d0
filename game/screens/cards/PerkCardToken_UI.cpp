/*
 * Handles taps on a perk token: selecting it, showing its use and info buttons and passing the tap
 * on to the page. One highlighted token is shared by all tokens, and selecting another deselects
 * it first. Each tap goes to the page before the token changes its own look, because the page may
 * use it to complete a waiting swap. The use button only chooses the token; a later tap on a slot
 * or token makes the move.
 */
#include "game/screens/cards/PerkCardToken_UI.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/progression/PlayerPerksManager.h"
#include "game/screens/cards/AbilCardToken_UI.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerKnight.h"
#include "game/screens/cards/PerkCardToken_Manager.h"
#include "game/screens/cards/PerkCard_infoPanel.h"

namespace hw {

engine::Handle<PerkCardToken_UI> PerkCardToken_UI::_highlightedToken;

namespace {
// inGameName() returns a reference, so its fallback must be an object that outlives the call.
const std::string kNoName;
}  // namespace

const std::string& PerkCardToken_UI::inGameName() const { return _myPerkInfo ? _myPerkInfo->inGameName : kNoName; }

// Meant to run once per token, as each call adds the click handlers to the buttons again. An
// unknown name still gives a token bound to its slot, but without perk info it never offers the
// use button and its info button opens nothing.
void PerkCardToken_UI::Init_perkToken(const std::string& name, AltCurrToken_Slot_UI* mySlot,
                                      PerkCard_infoPanel* infoPanel) {
  const PlayerPerksManager* catalogue = PlayerPerksManager::instance();
  _myPerkInfo = catalogue ? catalogue->getPerkInfo_from_inGameName(name) : nullptr;
  if (!_myPerkInfo) engine::log::warning("Perk card page: no perk named \"" + name + "\" in the catalogue");
  if (_myPerkInfo) showCardFace(_icon.get(), _myPerkInfo->thumbnail);
  _infoPanel = engine::Handle<PerkCard_infoPanel>(infoPanel);
  bindHiddenButton(_use_button.get(), engine::Delegate<void()>(this, &PerkCardToken_UI::OnUseButton_pressed));
  bindHiddenButton(_info_button.get(), engine::Delegate<void()>(this, &PerkCardToken_UI::OnInfoButton_pressed));
  Init(mySlot);
}

void PerkCardToken_UI::Deselect() {
  // Checked because the highlight may already belong to another token, which must keep it.
  if (_highlightedToken.get() == this) _highlightedToken = {};
  playClip(_anim.get(), _gotDeselected_CLIP);
  showButton(_use_button.get(), false);
  showButton(_info_button.get(), false);
}

void PerkCardToken_UI::onPointerDown(engine::ui::PointerEventData& /*e*/) {
  // Read before the page gets the tap, since OnTokenClicked ends the wobble.
  const bool wasShaking = _isShaking;
  engine::Handle<PerkCardToken_UI> self(this);
  if (PerkCardToken_Manager* page = PerkCardToken_Manager::instance()) page->OnTokenClicked(this);
  // The tap may complete a swap and raise its event, so the token is checked to be alive before
  // its members are used.
  if (!self) return;
  if (_highlightedToken.get() == this) return;
  if (PerkCard_infoPanel* w = _infoPanel.get()) w->Hide(kWindowFade);
  if (PerkCardToken_UI* other = _highlightedToken.get()) other->Deselect();
  // A tap during a wobble picks a swap partner, not a selection. With W highlighted and chosen,
  // tapping D swaps them and deselects W, and D stays unselected.
  if (wasShaking) return;
  playClip(_anim.get(), _gotSelected_CLIP);
  _highlightedToken = engine::Handle<PerkCardToken_UI>(this);
  showButton(_info_button.get(), true);
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  const bool unlocked = _myPerkInfo && inv && inv->_playerPerks_info().isUnlocked(_myPerkInfo->inGameName);
  const AltCurrToken_Slot_UI* s = slot();
  // Offered only for an unlocked perk outside the equipped slots; an equipped or locked token
  // shows just the info button.
  showButton(_use_button.get(), unlocked && !(s && s->_isForEquipped));
}

void PerkCardToken_UI::OnInfoButton_pressed() {
  engine::Handle<PerkCardToken_UI> self(this);
  // Counts as a tap on the token too, so it ends a wobble or completes a waiting swap before the
  // panel opens.
  if (PerkCardToken_Manager* page = PerkCardToken_Manager::instance()) page->OnTokenClicked(this);
  if (!self) return;
  PerkCard_infoPanel* w = _infoPanel.get();
  if (!w || !_myPerkInfo) return;
  // Works as a toggle: a second press for the same perk closes the panel, while a press for a
  // different perk replaces what it shows.
  if (w->isShowing() && w->perk_info() == _myPerkInfo)
    w->Hide(kWindowFade);
  else
    w->DisplayInfo(_myPerkInfo, PlayerKnight::instance(), kWindowFade);
}

void PerkCardToken_UI::OnUseButton_pressed() {
  if (PerkCardToken_Manager* page = PerkCardToken_Manager::instance()) page->OnUseToken(this);
  if (PerkCard_infoPanel* w = _infoPanel.get()) w->Hide(kWindowFade);
}

void PerkCardToken_UI::onDestroyed() {
  // Releases the shared highlight, then lets the base class do its own cleanup.
  if (_highlightedToken.get() == this) _highlightedToken = {};
  AltCurrToken_UI::onDestroyed();
}

// Lets a slot without a token receive the chosen one. With no slot set, the tap only ends the
// wobble.
void PerkTokenSlot_TouchSensor::onPointerDown(engine::ui::PointerEventData& /*e*/) {
  if (PerkCardToken_Manager* page = PerkCardToken_Manager::instance()) page->OnSlot_clicked(_mySlot.get());
}

void PerkTokenSlot_TouchSensor::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_mySlot", _mySlot);
}

void PerkCardToken_UI::describeFields(engine::FieldVisitor& v) {
  AltCurrToken_UI::describeFields(v);
  engine::field(v, "_anim", _anim);
  engine::field(v, "_gotSelected_CLIP", _gotSelected_CLIP);
  engine::field(v, "_gotDeselected_CLIP", _gotDeselected_CLIP);
  engine::field(v, "_use_button", _use_button);
  engine::field(v, "_info_button", _info_button);
  engine::field(v, "_icon", _icon);
  engine::field(v, "_iconGrayscaleFader", _iconGrayscaleFader);
}

}  // namespace hw

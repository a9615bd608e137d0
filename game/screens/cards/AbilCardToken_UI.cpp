/*
 * Runs an ability card's reactions to presses: binding a token to its catalogue entry, moving the
 * single highlight between tokens, and opening, closing or refilling the shared info window. A
 * press goes to the page manager first and is then handled here, so the manager may act on the
 * token before this code goes on. The highlight is one static handle shared by all tokens;
 * pressing, deselecting and destroying a token keep it in step. Init_abilToken must run first,
 * since it connects the buttons and supplies the entry and the window.
 */
#include "game/screens/cards/AbilCardToken_UI.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/sprite_refs.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerKnight.h"
#include "game/screens/cards/AbilCardToken_Manager.h"
#include "game/screens/cards/AbilityCard_infoPanel.h"

namespace hw {

engine::Handle<AbilCardToken_UI> AbilCardToken_UI::_highlightedToken;

namespace {
// inGameName returns a reference, so a token without an entry needs a string that outlives the
// call.
const std::string kNoName;
// Kept as a std::string: the choice in showCardFace then passes a reference and copies no name.
const std::string kPlainCardFace = "hud_card";
}  // namespace

void showCardFace(engine::ui::Image* icon, const engine::AssetRef<engine::ui::Sprite>& thumbnail) {
  if (!icon) return;
  icon->setSprite(nullptr);
  // The thumbnail's reference keeps its sprite: a card shown again looks nothing up.
  icon->setSprite(thumbnail.empty() ? engine::ui::loadSprite(kPlainCardFace) : thumbnail.get());
}

const std::string& AbilCardToken_UI::inGameName() const { return _myAbilInfo ? _myAbilInfo->inGameName : kNoName; }

void AbilCardToken_UI::Init_abilToken(const std::string& name, AltCurrToken_Slot_UI* mySlot,
                                      AbilityCard_infoPanel* infoPanel) {
  const AbilityManager* catalogue = AbilityManager::instance();
  _myAbilInfo = catalogue ? catalogue->getAbilInfo_from_InGameName(name) : nullptr;
  if (_myAbilInfo) showCardFace(_icon.get(), _myAbilInfo->thumbnail);
  _infoPanel = engine::Handle<AbilityCard_infoPanel>(infoPanel);
  bindHiddenButton(_use_button.get(), engine::Delegate<void()>(this, &AbilCardToken_UI::OnUseButton_pressed));
  bindHiddenButton(_info_button.get(), engine::Delegate<void()>(this, &AbilCardToken_UI::OnInfoButton_pressed));
  Init(mySlot);
}

void AbilCardToken_UI::Deselect() {
  // A token that is not highlighted can be deselected too, for instance when it moves to a slot;
  // the highlight of another token then stays.
  if (_highlightedToken.get() == this) _highlightedToken = {};
  playClip(_anim.get(), _gotDeselected_CLIP);
  showButton(_use_button.get(), false);
  showButton(_info_button.get(), false);
}

void AbilCardToken_UI::onPointerDown(engine::ui::PointerEventData& /*e*/) {
  const bool wasShaking = _isShaking;
  // The page's handling of the press may destroy this token; the handle then turns null and the
  // code stops before touching a member.
  engine::Handle<AbilCardToken_UI> self(this);
  if (AbilCardToken_Manager* page = AbilCardToken_Manager::instance()) page->OnTokenClicked(this);
  if (!self) return;
  if (_highlightedToken.get() == this) return;
  if (AbilityCard_infoPanel* w = _infoPanel.get()) w->Hide(kWindowFade);
  // Deselect also clears the shared handle. A token that was shaking returns just after this, so
  // such a press ends with no token highlighted.
  if (AbilCardToken_UI* other = _highlightedToken.get()) other->Deselect();
  if (wasShaking) return;
  playClip(_anim.get(), _gotSelected_CLIP);
  _highlightedToken = engine::Handle<AbilCardToken_UI>(this);
  showButton(_info_button.get(), true);
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  const bool unlocked = _myAbilInfo && inv && inv->_playerAbilities_info().isUnlocked(_myAbilInfo->inGameName);
  showButton(_use_button.get(), unlocked);
}

void AbilCardToken_UI::OnInfoButton_pressed() {
  engine::Handle<AbilCardToken_UI> self(this);
  if (AbilCardToken_Manager* page = AbilCardToken_Manager::instance()) page->OnTokenClicked(this);
  if (!self) return;
  AbilityCard_infoPanel* w = _infoPanel.get();
  if (!w || !_myAbilInfo) return;
  // A second press for the ability on show closes the window. For a different ability the open
  // window is refilled without a new fade.
  if (w->isShowing() && w->ability_info() == _myAbilInfo)
    w->Hide(kWindowFade);
  else
    w->DisplayInfo(_myAbilInfo, PlayerKnight::instance(), kWindowFade);
}

void AbilCardToken_UI::OnUseButton_pressed() {
  if (AbilCardToken_Manager* page = AbilCardToken_Manager::instance()) page->OnUseToken(this);
  if (AbilityCard_infoPanel* w = _infoPanel.get()) w->Hide(kWindowFade);
}

void AbilCardToken_UI::onDestroyed() {
  if (_highlightedToken.get() == this) _highlightedToken = {};
  AltCurrToken_UI::onDestroyed();
}

void AbilCardToken_UI::describeFields(engine::FieldVisitor& v) {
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

#include "game/screens/cards/AbilCardToken_UI.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerKnight.h"
#include "game/screens/cards/AbilCardToken_Manager.h"
#include "game/screens/cards/AbilityCard_infoPanel.h"

namespace hw {

engine::Handle<AbilCardToken_UI> AbilCardToken_UI::_highlightedToken;

namespace {
const std::string kNoName;
constexpr const char* kPlainCardFace = "hud_card";
}  // namespace

void showCardFace(engine::ui::Image* icon, const engine::AssetRef<engine::ui::Sprite>& thumbnail) {
  if (!icon) return;
  icon->setSprite(nullptr);
  icon->setSprite(engine::ui::loadSprite(thumbnail.empty() ? kPlainCardFace : thumbnail.name));
}

const std::string& AbilCardToken_UI::inGameName() const { return _myAbilInfo ? _myAbilInfo->inGameName : kNoName; }

void AbilCardToken_UI::Init_abilToken(const std::string& name, AltCurrToken_Slot_UI* mySlot,
                                      AbilityCard_infoPanel* infoPanel) {
  const AbilityManager* catalogue = AbilityManager::instance();
  _myAbilInfo = catalogue ? catalogue->getAbilInfo_from_InGameName(name) : nullptr;
  if (_myAbilInfo) showCardFace(_icon.get(), _myAbilInfo->thumbnail);
  _infoPanel = engine::Handle<AbilityCard_infoPanel>(infoPanel);
  if (engine::ui::Button* b = _use_button.get()) {
    b->onClick.add(engine::Delegate<void()>(this, &AbilCardToken_UI::OnUseButton_pressed));
    b->gameObject().setActive(false);
  }
  if (engine::ui::Button* b = _info_button.get()) {
    b->onClick.add(engine::Delegate<void()>(this, &AbilCardToken_UI::OnInfoButton_pressed));
    b->gameObject().setActive(false);
  }
  Init(mySlot);
}

void AbilCardToken_UI::play(const engine::AssetRef<engine::animation::AnimationClip>& clip) {
  AnimateEvenWhenPaused* anim = _anim.get();
  if (!anim || clip.empty()) return;
  anim->ToLastFrame_thenComplete(false);
  anim->setClip(engine::animation::AnimationClips::load(clip.name));
  anim->Play({}, true);
}

void AbilCardToken_UI::Deselect() {
  if (_highlightedToken.get() == this) _highlightedToken = {};
  play(_gotDeselected_CLIP);
  if (engine::ui::Button* b = _use_button.get()) b->gameObject().setActive(false);
  if (engine::ui::Button* b = _info_button.get()) b->gameObject().setActive(false);
}

void AbilCardToken_UI::onPointerDown(engine::ui::PointerEventData& /*e*/) {
  const bool wasShaking = _isShaking;
  engine::Handle<AbilCardToken_UI> self(this);
  if (AbilCardToken_Manager* page = AbilCardToken_Manager::instance()) page->OnTokenClicked(this);
  if (!self) return;
  if (_highlightedToken.get() == this) return;
  if (AbilityCard_infoPanel* w = _infoPanel.get()) w->Hide(kWindowFade);
  if (AbilCardToken_UI* other = _highlightedToken.get()) other->Deselect();
  if (wasShaking) return;
  play(_gotSelected_CLIP);
  _highlightedToken = engine::Handle<AbilCardToken_UI>(this);
  if (engine::ui::Button* b = _info_button.get()) b->gameObject().setActive(true);
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  const bool unlocked = _myAbilInfo && inv && inv->_playerAbilities_info().isUnlocked(_myAbilInfo->inGameName);
  if (engine::ui::Button* b = _use_button.get()) b->gameObject().setActive(unlocked);
}

void AbilCardToken_UI::OnInfoButton_pressed() {
  engine::Handle<AbilCardToken_UI> self(this);
  if (AbilCardToken_Manager* page = AbilCardToken_Manager::instance()) page->OnTokenClicked(this);
  if (!self) return;
  AbilityCard_infoPanel* w = _infoPanel.get();
  if (!w || !_myAbilInfo) return;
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

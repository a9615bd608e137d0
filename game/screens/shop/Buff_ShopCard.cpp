/*
 * Runs a shop card's flip, highlight and two-step purchase. An accepted press on the card or on a
 * buy button first takes the highlight off the row's other cards, then flips this card or moves
 * its purchase forward. Both buy handlers share _isNeedsConfirm, so a purchase begun on one face
 * can be confirmed on the other, and both end in confirmBuy, which calls Buy for the gold. Clip
 * callbacks hold a handle to the card, so one that ends after the card is gone does nothing.
 */
#include "game/screens/shop/Buff_ShopCard.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/scenes/flow/EndPanel_clips.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/PlayerKnight.h"

namespace hw::GameShopPage {

using end_panels::playClip;

void Buff_ShopCard::Start_FirstUpdate() { collectSiblings(); }

// The scan runs once: the flag is set before the parent is checked, so a card without a parent
// keeps an empty list, and cards added to the row later are not picked up. Only direct children of
// the same parent count, and the card leaves itself out.
void Buff_ShopCard::collectSiblings() {
  if (_siblingsCollected) return;
  _siblingsCollected = true;
  _siblingCards.clear();
  engine::GameObject* parent = gameObject().parent();
  if (!parent) return;
  for (int i = 0; i < parent->childCount(); ++i)
    if (engine::GameObject* c = parent->child(i); c && c != &gameObject())
      if (Buff_ShopCard* card = c->getComponent<Buff_ShopCard>()) _siblingCards.emplace_back(card);
}

// Without a flip component the card counts as showing its front.
bool Buff_ShopCard::frontShown() const {
  const FlippingCard_FrontBackSwapper* f = _cardFlipToggler.get();
  return !f || f->isFrontEnabled();
}

void Buff_ShopCard::Ensure_Siblings_NotHighlighted() {
  collectSiblings();
  for (const auto& h : _siblingCards)
    if (Buff_ShopCard* c = h.get()) c->EnsureHighlightState(false);
}

// A press during a flip is dropped. The shown face is read before the flip starts: from the front
// the card turns to its back and gains the highlight, from the back it loses the highlight and
// with it a pending confirm.
void Buff_ShopCard::OnCardPressed() {
  if (_isRotating) return;
  Ensure_Siblings_NotHighlighted();
  EnsureHighlightState(frontShown());
  _isRotating = true;
  if (AnimateEvenWhenPaused* a = _entireCardAnim.get()) a->ToLastFrame_thenComplete(false);
  const engine::Handle<Buff_ShopCard> self(this);
  playClip(_entireCardAnim.get(), _flipCard_CLIP, [self] {
    if (Buff_ShopCard* c = self.get()) c->_isRotating = false;
  });
}

// The first press also flips the card, because the confirm state is shown on the back face. If the
// confirm is still pending when the front button is pressed again, that press buys and plays the
// clip made for the front.
void Buff_ShopCard::OnPress_FrontBuy() {
  Ensure_Siblings_NotHighlighted();
  if (_bought) return;
  if (_isNeedsConfirm) {
    confirmBuy(_cardBought_fromFront_CLIP);
    return;
  }
  _isRotating = true;
  _isNeedsConfirm = true;
  const engine::Handle<Buff_ShopCard> self(this);
  playClip(_entireCardAnim.get(), _flipCard_CLIP, [self] {
    if (Buff_ShopCard* c = self.get()) c->_isRotating = false;
  });
  showBackConfirm();
}

void Buff_ShopCard::OnPress_BackBuy() {
  Ensure_Siblings_NotHighlighted();
  if (_bought) return;
  if (_isNeedsConfirm) {
    confirmBuy(_cardBought_fromBack_CLIP);
    return;
  }
  _isNeedsConfirm = true;
  showBackConfirm();
}

// A failed purchase returns before the confirm flag is cleared, so the next press tries again.
// After a success the flag is off, so losing the highlight later does not reset the buy button.
void Buff_ShopCard::confirmBuy(const engine::animation::AnimationClipPtr& boughtClip) {
  if (!Buy()) return;
  _isNeedsConfirm = false;
  if (AnimateEvenWhenPaused* a = _entireCardAnim.get()) a->ToLastFrame_thenComplete(false);
  playClip(_entireCardAnim.get(), boughtClip);
}

void Buff_ShopCard::showBackConfirm() {
  if (AnimateEvenWhenPaused* b = _backFace_BuyButtonAnim.get()) b->ToLastFrame_thenComplete(false);
  playClip(_backFace_BuyButtonAnim.get(), _buyButton_intoConfirm_CLIP);
}

// Gold equal to the cost is enough: 50 saved against a cost of 50 leaves 0. A negative cost is
// refused, since subtracting it would add gold. Buy does not look at _bought; the press handlers
// do that first.
bool Buff_ShopCard::Buy() {
  Inventory* inv = PlayerKnight::instance() ? Inventory::getInventory_ofLocalPlayer() : nullptr;
  if (!inv) {
    engine::log::error("Buff_ShopCard: no knight or gold record; nothing bought");
    return false;
  }
  PlayerGameplay_Info& gold = inv->_playerGameplay_info();
  if (_cost < 0 || gold._goldFromDisk() < _cost) {
    engine::log::warning("Buff_ShopCard: the saved gold is below the cost " + std::to_string(_cost) + "; nothing bought");
    return false;
  }
  _bought = true;
  gold.plusGold_directlyToSavable(-_cost, true);
  return true;
}

// Acts only on a change of state, so repeated calls do not restart the scale clips. Moving the
// card to the end of its parent's children leaves _siblingCards valid, as it holds handles and not
// indices.
void Buff_ShopCard::EnsureHighlightState(bool on) {
  if (on && !_highlighted) {
    _highlighted = true;
    gameObject().setAsLastSibling();
    if (AnimateEvenWhenPaused* s = _scaleAdjustable_anim.get()) s->ToLastFrame_thenComplete(false);
    playClip(_scaleAdjustable_anim.get(), _scaleAdjustable_scaleUp_CLIP);
  } else if (!on && _highlighted) {
    _highlighted = false;
    if (AnimateEvenWhenPaused* s = _scaleAdjustable_anim.get()) s->ToLastFrame_thenComplete(false);
    playClip(_scaleAdjustable_anim.get(), _scaleAdjustable_scaleDown_CLIP);
    if (_isNeedsConfirm) {
      _isNeedsConfirm = false;
      Reset_BuyButton();
    }
  }
}

// Resets the look only; _isNeedsConfirm is left to the caller. The first frame of the confirm clip
// serves as the unpressed pose on both faces.
void Buff_ShopCard::Reset_BuyButton() {
  if (AnimateEvenWhenPaused* b = _backFace_BuyButtonAnim.get()) b->ToLastFrame_thenComplete(false);
  if (engine::ui::Text* t = _backFace_cardActivated_text.get()) t->gameObject().setActive(false);
  if (engine::ui::Text* t = _frontFace_cardActivated_text.get()) t->gameObject().setActive(false);
  end_panels::clipToFirstFrame(_frontFace_BuyButtonAnim.get(), _buyButton_intoConfirm_CLIP);
  end_panels::clipToFirstFrame(_backFace_BuyButtonAnim.get(), _buyButton_intoConfirm_CLIP);
}

void Buff_ShopCard::Init(const BuffShopCard_initData& data) {
  for (auto& h : {_frontFace_nameText, _backFace_nameText})
    if (engine::ui::Text* t = h.get()) t->setText(data._cardName);
  if (engine::ui::Text* t = _backFace_descriptionText.get()) t->setText(data._descriptionText);
  // Without an icon in the data both faces keep the sprite they already have.
  for (auto& h : {_frontFace_icon, _backFace_icon})
    if (engine::ui::Image* img = h.get(); img && data._icon) img->setSprite(data._icon);
  // One cost: the one shown is the one charged.
  _cost = data._cost;
  if (engine::ui::Text* t = _frontFace_costText.get()) t->setText(std::to_string(_cost));
  if (NumChars_toShiftPivot* s = _frontFace_cost_shtp.get()) s->ManualUpdate();
  if (engine::ui::Text* t = _backFace_costText.get()) t->setText(std::to_string(_cost));
  if (NumChars_toShiftPivot* s = _backFace_cost_shtp.get()) s->ManualUpdate();
  for (auto& h : {_cardBought_backGlow, _cardBought_frontGlow})
    if (engine::ui::Image* g = h.get()) g->gameObject().setActive(false);
  Reset_BuyButton();
}

void Buff_ShopCard::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_cardFlipToggler", _cardFlipToggler);
  engine::field(v, "_cost", _cost);
}

}  // namespace hw::GameShopPage

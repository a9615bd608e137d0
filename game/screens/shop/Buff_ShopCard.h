// Buff_ShopCard: a shop card with a front face (icon, name, cost, buy button) and a back face
// (icon, name, description, cost, buy button) that flips when its face is pressed. Buying takes two
// presses of a buy button: the first turns it into a confirm button, the second buys. A purchase
// takes the card's cost from the saved gold, marks the card bought (for the life of the page, not
// saved) and plays the bought clip; it grants nothing. A buy press refuses (logged, nothing
// changes, the confirm stays pending) while the saved gold is below the cost, and the cost shown
// is the cost charged (Init sets both). At most one card of a row is highlighted after a press.
// The shop page places no buff card: there is no buff for one to grant.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/FlippingCard_FrontBackSwapper.h"
#include "game/presentation/ui/NumChars_toShiftPivot.h"

namespace hw::GameShopPage {

struct BuffShopCard_initData {
  std::string _cardName;
  std::string _descriptionText;
  std::shared_ptr<engine::ui::Sprite> _icon;
  int32_t _cost = 0;
};

class Buff_ShopCard : public Monobehoover {
 public:
  engine::Handle<FlippingCard_FrontBackSwapper> _cardFlipToggler;
  engine::Handle<engine::ui::Image> _frontFace_icon, _backFace_icon;
  engine::Handle<engine::ui::Text> _frontFace_nameText, _backFace_nameText;
  engine::Handle<engine::ui::Text> _backFace_descriptionText;
  engine::Handle<engine::ui::Text> _frontFace_costText, _backFace_costText;
  engine::Handle<NumChars_toShiftPivot> _frontFace_cost_shtp, _backFace_cost_shtp;
  engine::Handle<AnimateEvenWhenPaused> _entireCardAnim;
  engine::Handle<AnimateEvenWhenPaused> _frontFace_BuyButtonAnim, _backFace_BuyButtonAnim;
  engine::animation::AnimationClipPtr _flipCard_CLIP;
  engine::animation::AnimationClipPtr _cardBought_fromFront_CLIP, _cardBought_fromBack_CLIP;
  engine::animation::AnimationClipPtr _buyButton_intoConfirm_CLIP;
  engine::Handle<engine::ui::Image> _cardBought_backGlow, _cardBought_frontGlow;
  engine::Handle<engine::ui::Text> _backFace_cardActivated_text, _frontFace_cardActivated_text;
  engine::Handle<AnimateEvenWhenPaused> _scaleAdjustable_anim;
  engine::animation::AnimationClipPtr _scaleAdjustable_scaleUp_CLIP, _scaleAdjustable_scaleDown_CLIP;
  int32_t _cost = 0;

  void OnCardPressed();
  void OnPress_FrontBuy();
  void OnPress_BackBuy();
  /// Takes the cost and marks the card bought; false (nothing changes) when the saved gold is
  /// below the cost or there is no knight with records.
  bool Buy();
  void EnsureHighlightState(bool isShouldBeHighlighted);
  void Ensure_Siblings_NotHighlighted();
  void Reset_BuyButton();
  void Init(const BuffShopCard_initData& data);

  bool _isBought() const { return _bought; }
  void _isBought(bool v) { _bought = v; }
  bool _isHightlighted() const { return _highlighted; }
  void _isHightlighted(bool v) { _highlighted = v; }
  bool isNeedsConfirm() const { return _isNeedsConfirm; }
  bool isRotating() const { return _isRotating; }
  const std::vector<engine::Handle<Buff_ShopCard>>& siblingCards() const { return _siblingCards; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;

 private:
  void collectSiblings();
  bool frontShown() const;
  /// The confirming press of either buy button: buys, then plays `boughtClip` on the whole card.
  void confirmBuy(const engine::animation::AnimationClipPtr& boughtClip);
  /// Turns the back face's buy button into its confirm state.
  void showBackConfirm();
  bool _isNeedsConfirm = false;
  bool _bought = false;
  bool _highlighted = false;
  bool _isRotating = false;
  bool _siblingsCollected = false;
  std::vector<engine::Handle<Buff_ShopCard>> _siblingCards;
};

}  // namespace hw::GameShopPage

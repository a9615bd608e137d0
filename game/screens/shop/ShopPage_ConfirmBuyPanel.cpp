/*
 * Takes the buy button out of a confirmation panel after a purchase and describes the panel's
 * handles and its price to the engine's field visitor.
 */
#include "game/screens/shop/ShopPage_ConfirmBuyPanel.h"

#include "engine/core/game_object.h"
#include "game/scenes/flow/EndPanel_clips.h"

namespace hw::GameShopPage {

void ShopPage_ConfirmBuyPanel::HideBuyButton() {
  engine::ui::Button* b = _buyButton.get();
  // Whatever the button's animator was still playing is finished first, so that the hide clip
  // starts from a settled state.
  if (AnimateEvenWhenPaused* anim = _buyButton_anim.get()) anim->ToLastFrame_thenComplete(false);
  if (b) {
    b->gameObject().setActive(true);
    b->onClick.clear();
  }
  // The clip's end comes later, when the button may already be destroyed, so the callback holds a
  // handle and checks it.
  const engine::Handle<engine::ui::Button> button(b);
  end_panels::playClip(_buyButton_anim.get(), _hide_buyButton_CLIP, [button] {
    if (engine::ui::Button* bb = button.get()) bb->gameObject().setActive(false);
  });
}

void ShopPage_ConfirmBuyPanel::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_wholePanelAnim", _wholePanelAnim);
  engine::field(v, "_headerText", _headerText);
  engine::field(v, "_buyButton", _buyButton);
  engine::field(v, "_buyButton_grp", _buyButton_grp);
  engine::field(v, "_buyButtonTxt", _buyButtonTxt);
  engine::field(v, "_buyButton_anim", _buyButton_anim);
  engine::field(v, "_closePanelButton", _closePanelButton);
  engine::field(v, "_price", _price);
}

}  // namespace hw::GameShopPage

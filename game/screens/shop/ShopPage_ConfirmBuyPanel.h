// ShopPage_ConfirmBuyPanel: the base of the shop's confirmation panels: the panel's animator and
// its show and hide clips, a header, the buy button with its price text, canvas group and animator,
// the close button, the price and whether the saved gold covered it when the panel was shown.
#pragma once

#include <cstdint>

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw::GameShopPage {

class ShopPage_ConfirmBuyPanel : public Monobehoover {
 public:
  engine::Handle<AnimateEvenWhenPaused> _wholePanelAnim;
  engine::animation::AnimationClipPtr _showPanel_CLIP, _hidePanel_CLIP;
  engine::Handle<engine::ui::Text> _headerText;
  engine::Handle<engine::ui::Button> _buyButton;
  engine::Handle<engine::ui::CanvasGroup> _buyButton_grp;
  engine::Handle<engine::ui::Text> _buyButtonTxt;
  engine::Handle<AnimateEvenWhenPaused> _buyButton_anim;
  engine::animation::AnimationClipPtr _hide_buyButton_CLIP;
  engine::Color _canAfford_color{1, 0.85f, 0.4f, 1};
  engine::Color _cantAfford_color{0.85f, 0.25f, 0.2f, 1};
  engine::Handle<engine::ui::Button> _closePanelButton;
  int32_t _price = 0;
  bool _canAfford = false;

  /// Removes the buy button after a purchase: its hide clip plays (the button inactive at its end)
  /// and every click listener leaves it at once, so it cannot act again during this showing.
  void HideBuyButton();

  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw::GameShopPage

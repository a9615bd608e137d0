// AbilCardToken_UI: a card token standing for one ability on the ability card page. A press makes
// it the highlighted ability token (at most one) with its info button and, for an unlocked
// ability, its use button; a press on a token that was offered as a swap partner only completes the
// swap. Both moves of a swap deselect the token.
#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"
#include "game/screens/cards/AltCurrToken_UI.h"

namespace hw {

class AbilityInfo;
class AbilityCard_infoPanel;

class AbilCardToken_UI : public AltCurrToken_UI {
 public:
  /// Fade of the window when a token shows or hides it.
  static constexpr float kWindowFade = 0.15f;

  static AbilCardToken_UI* highlightedToken() { return _highlightedToken.get(); }

  engine::Handle<AbilityCard_infoPanel> _infoPanel;
  const AbilityInfo* _myAbilInfo = nullptr;
  engine::Handle<AnimateEvenWhenPaused> _anim;
  engine::AssetRef<engine::animation::AnimationClip> _gotSelected_CLIP, _gotDeselected_CLIP;
  engine::Handle<engine::ui::Button> _use_button, _info_button;
  engine::Handle<engine::ui::Image> _icon;
  engine::Handle<GrayscaleUI_fader> _iconGrayscaleFader;

  /// Binds the token to the ability of that in-game name (an unknown name keeps no entry, logged),
  /// then fits it into the slot.
  void Init_abilToken(const std::string& myAbil_inGameName, AltCurrToken_Slot_UI* mySlot,
                      AbilityCard_infoPanel* infoPanel);
  void Deselect();
  void OnInfoButton_pressed();
  void OnUseButton_pressed();
  void onPointerDown(engine::ui::PointerEventData& e) override;
  void describeFields(engine::FieldVisitor& v) override;

  const std::string& inGameName() const;
  bool isHighlighted() const { return _highlightedToken.get() == this; }

 protected:
  void OnMovingToSlot() override { Deselect(); }
  void onDestroyed() override;

 private:
  static engine::Handle<AbilCardToken_UI> _highlightedToken;
};

/// Shows a card's thumbnail, or the plain card face when the entry has none (never a flat square).
void showCardFace(engine::ui::Image* icon, const engine::AssetRef<engine::ui::Sprite>& thumbnail);

}  // namespace hw

// PerkCardToken_UI: a card token standing for one perk on the perk card page; the ability token's
// twin (see AbilCardToken_UI.h), except that the use button also stays hidden while the token sits
// in an equipped slot (that slot's close button unequips it).
#pragma once

#include "engine/animation/animation_clip.h"
#include "engine/core/fields.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"
#include "game/screens/cards/AltCurrToken_UI.h"

namespace hw {

class PlayerPerk_Info;
class PerkCard_infoPanel;

class PerkCardToken_UI : public AltCurrToken_UI {
 public:
  static constexpr float kWindowFade = 0.15f;

  static PerkCardToken_UI* highlightedToken() { return _highlightedToken.get(); }

  engine::Handle<PerkCard_infoPanel> _infoPanel;
  const PlayerPerk_Info* _myPerkInfo = nullptr;
  engine::Handle<AnimateEvenWhenPaused> _anim;
  engine::AssetRef<engine::animation::AnimationClip> _gotSelected_CLIP, _gotDeselected_CLIP;
  engine::Handle<engine::ui::Button> _use_button, _info_button;
  engine::Handle<engine::ui::Image> _icon;
  engine::Handle<GrayscaleUI_fader> _iconGrayscaleFader;

  void Init_perkToken(const std::string& myPerk_inGameName, AltCurrToken_Slot_UI* mySlot, PerkCard_infoPanel* infoPanel);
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
  static engine::Handle<PerkCardToken_UI> _highlightedToken;
};

/// The perk touch area of a slot: a press offers its slot to the perk page.
class PerkTokenSlot_TouchSensor : public engine::Component, public engine::ui::PointerDownHandler {
 public:
  engine::Handle<AltCurrToken_Slot_UI> _mySlot;
  void onPointerDown(engine::ui::PointerEventData& e) override;
  void describeFields(engine::FieldVisitor& v) override;
};

}  // namespace hw

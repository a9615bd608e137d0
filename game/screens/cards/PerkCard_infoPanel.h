// PerkCard_infoPanel: the perk card window over the perk card page: the perk's name ("Not
// discovered" while locked), its thumbnail (grey while locked) and its description as plain text.
// Fades as the ability card window does (unscaled time; hidden by its close button and by any page
// change of the main scroller).
#pragma once

#include "engine/core/fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/foundation/Monobehoover.h"
#include "game/presentation/ui/GrayscaleUI_fader.h"

namespace hw {

class Character;
class PlayerPerk_Info;

class PerkCard_infoPanel : public Monobehoover {
 public:
  static constexpr float kFade = 0.15f;

  engine::Handle<engine::ui::CanvasGroup> _fadeGroup;
  engine::Handle<engine::ui::Text> _name_txt, _description_txt;
  engine::Handle<engine::ui::Image> _imageThumbnail;
  engine::Handle<GrayscaleUI_fader> _iconGrayscaleFader;
  engine::Handle<engine::ui::Button> _closeWindow_button;

  const PlayerPerk_Info* perk_info() const { return _perk_info; }
  bool isShowing() const { return _isShowing; }
  float alpha() const;

  void DisplayInfo(const PlayerPerk_Info* myPerkInfo, Character* perkOwner, float fadeDuration);
  void Show(float fadeDuration);
  void Hide(float fadeDuration);

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void OnDestroy_callback() override;

 private:
  static engine::Sequence fade(engine::Handle<PerkCard_infoPanel> self, float target, float duration);
  static engine::Sequence layout(engine::Handle<PerkCard_infoPanel> self);
  void onPageChanged(engine::ui::RectTransform* prev, engine::ui::RectTransform* next);
  const PlayerPerk_Info* _perk_info = nullptr;
  bool _isShowing = false;
  engine::SequenceHandle _fadeCrtn;
  engine::Handle<engine::Component> _scrollerSubscribed;
};

}  // namespace hw

// CharacterNameplate: one floating monster nameplate on the screen overlay: a health bar, a level
// tag, the icon of the ability the monster is charging with a progress ring, and a tap target
// that opens the monster information panel while the game is paused for inspection.
// FloatingNameplates_Manager makes, binds, places and pools nameplates; the ability charger puts
// the charging ability on it through I_AbilityChargeSlot (emplace, progress, remove).
//
// Rules:
// - Its four timed changes (slot fade and icon fade in game time, slot scaling and decoration
//   fade in real time) are sequences hosted by the frame driver's object, so they run while the
//   nameplate is inactive; starting one stops the running one of the same kind. Without a frame
//   driver a timed change is skipped (the value is left as it is) and stopping does nothing.
// - The charging ability is a catalogue entry (the catalogue outlives every nameplate).
// - Progress 0..1 fills 0.11..0.89 of the ring.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/combat/abilities/I_AbilityChargeSlot.h"
#include "game/foundation/FastFunc.h"

namespace hw {

class Character;
class Healthbar_UI_2D;
class AbilityInfo;

class CharacterNameplate : public engine::Component, public I_AbilityChargeSlot {
 public:
  engine::Handle<engine::ui::RectTransform> _transf;
  engine::Handle<engine::ui::CanvasGroup> _fade_canvGrp;
  engine::Handle<engine::ui::CanvasGroup> _abilityIconGrp;
  engine::Handle<engine::ui::Button> _button;
  engine::Handle<engine::ui::Image> _beveledEye_decor;
  engine::Handle<engine::ui::Image> _ability_icon;
  /// Shows the associated character's portrait under the charge slot [opt].
  engine::Handle<engine::ui::Image> _portrait_img;
  engine::Handle<engine::ui::Image> _progress_icon;
  engine::Handle<Healthbar_UI_2D> _healthBar_script;
  engine::Handle<engine::ui::Text> _levelTagText;
  engine::Handle<engine::ui::RectTransform> _icon_sizeScalable;
  engine::Handle<engine::ui::RectTransform> _nameplateScalable;
  int32_t myOriginalHeight = 0;

  engine::ui::RectTransform* transf() const { return _transf.get(); }
  Character* associated_char() const;
  const AbilityInfo* charging_ability_info() const { return _charging_abil_info; }

  /// False when a character is already bound. Otherwise binds it and its health bar, writes its
  /// level, fades the slot in over 0.3 s and hides the ability icon at once.
  bool associateCharacter(Character* character);
  void emplaceAbilityCharge(const AbilityInfo* whatAbilityCharge, std::shared_ptr<engine::ui::Sprite> sprite);
  /// Nothing unless `abil_info` is the charging ability.
  void removeAbilityCharge(const AbilityInfo* abil_info);
  void setAbilityProgress(float progress) override;

  // I_AbilityChargeSlot (the ability charger's view): the same, with the thumbnail by name.
  void emplaceAbilityCharge(const AbilityInfo& info, const engine::AssetRef<engine::ui::Sprite>& thumbnail) override;
  void removeAbilityCharge(const AbilityInfo& info) override { removeAbilityCharge(&info); }

  float getAbilityProgress() const;
  void setProgressColor(glm::u8vec4 color);
  void canRespondToPress(bool isAllow);
  void UpdateScale();
  void OnReturn_toPool();
  void ThisSlot_buttonClicked();
  void StopShowingInfoPanel();

  // The timed changes (see the block comment).
  void fadeEntireSlot(float destination_alpha, float duration);
  void fade_icon(float destAlpha, float duration, Callback0 onCompleted = {});
  void scaleEntireSlot(float originalHeight_factor, float duration);
  void fade_BeveledEye_Decoration(float destAlpha, float duration);
  void showPortrait(const Character* character);
  void onRemoveAbilCharge_fadeCompleted();

  bool isInspectable() const { return _inspectable; }
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  enum Kind { SlotFade = 0, IconFade = 1, SlotScale = 2, DecorFade = 3 };
  void restart(Kind kind, engine::Sequence sequence);
  void stopAll();
  static engine::Sequence fadeSlot_seq(engine::Handle<CharacterNameplate> self, float dest, float duration);
  static engine::Sequence fadeIcon_seq(engine::Handle<CharacterNameplate> self, float dest, float duration,
                                       Callback0 onCompleted);
  static engine::Sequence scaleSlot_seq(engine::Handle<CharacterNameplate> self, float factor, float duration);
  static engine::Sequence fadeDecor_seq(engine::Handle<CharacterNameplate> self, float dest, float duration);

  engine::Handle<Character> _associated_char;
  const AbilityInfo* _charging_abil_info = nullptr;
  engine::SequenceHandle _crtn[4];
  bool _inspectable = false;
};

}  // namespace hw

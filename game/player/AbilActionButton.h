// AbilActionButton: one of the four two-sided action buttons: a front and a back ability (the
// equipped slots 2i and 2i+1 of button i), their icons, their radial cooldown shades and the
// vertical channel fill. The manager routes presses; this class only holds and draws.
//
// An entry missing from the catalogue (none) shows no icon (its image is switched off) and makes
// that side inert.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class PlayerAbilActionButton_Manager;
class PlayerAbilBrain;

class AbilActionButton : public Monobehoover {
 public:
  engine::Handle<PlayerAbilActionButton_Manager> _BM;
  engine::Handle<engine::ui::Image> _abil_thumbnail_front, _abil_thumbnail_back;
  engine::Handle<engine::ui::Image> _abil_Cooldown_img_front, _abil_Cooldown_img_back;

  /// Stores both abilities (either may be none) and shows their icons; the shown side stays.
  void Init_SetOwnAbils(const AbilityInfo* frontAbil, const AbilityInfo* backAbil);
  /// Shows the other side and resets the channel display.
  virtual void Flip_to_otherSide();
  /// The state of a fresh life (an in-place restart): the front side shown, no channel fill and
  /// no cooldown shade.
  virtual void ResetTo_freshFront();

  const AbilityInfo* currentAbilityInfo() const { return _isShowingFront ? _frontAbil : _backAbil; }
  const AbilityInfo* frontAbil() const { return _frontAbil; }
  const AbilityInfo* backAbil() const { return _backAbil; }
  bool isShowingFront() const { return _isShowingFront; }
  /// The shown ability's own remaining cooldown is above 0.
  bool isOnCooldown() const;

  /// After a global cooldown: clears both shades unless the own cooldown is below `globalRemain`.
  void tryFinish_cooldownProgress(float globalRemain);
  /// The radial shades from the own and the global cooldown (whichever is longer).
  void drawCooldown();
  /// Both icons become vertical fills from the bottom with amount 1 - p.
  void updateChanneledProgress(float p);
  void resetChanneledProgress() { updateChanneledProgress(0); }

  PlayerAbilBrain* playerBrain() const;
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  virtual void OnAwake() {}
  void Awake_callback() override;
  float ownCooldown() const;
  float ownCooldown(PlayerAbilBrain* brain) const;  ///< with the brain read already

  bool _isShowingFront = true;
  const AbilityInfo* _frontAbil = nullptr;
  const AbilityInfo* _backAbil = nullptr;
  engine::Handle<PlayerAbilBrain> _playerBrain;  ///< the knight's brain when it is a PlayerAbilBrain
};

}  // namespace hw

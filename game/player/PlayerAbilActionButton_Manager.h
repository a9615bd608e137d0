// PlayerAbilActionButton_Manager: owns the four action buttons and routes their presses to the
// knight's ability brain.
//
// A press while the shown ability's own cooldown or the global cooldown runs ends a running
// channel (flipping its button, press sound) or else plays the fail sound. Otherwise a running
// channel is ended (its button flips); a tap on the channel's own button stops there; a channelled
// ability makes its button the channel button and keeps its side, any other flips it; the brain
// gets the ability (it may still refuse silently) and the press sound plays.
//
// Each frame (also while paused): after a finished global cooldown the buttons clear their shades
// once; every button but the channel button draws its cooldown; the channel button shows the
// channel's progress and flips when it reaches exactly 1.
//
// An in-place restart starts a fresh life: no channel, every button on its front side without a
// shade (the knight's brain makes every ability ready in the same restart), set up again from the
// equipped slots.
//
// Claims its single instance on its first frame (a second destroys itself there).
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class DoubleAudioSource;
class PlayerAbilActionButton;
class PlayerAbilBrain;
class AbilActionButton;

class PlayerAbilActionButton_Manager : public Monobehoover {
 public:
  static PlayerAbilActionButton_Manager* instance() { return _instance.get(); }

  std::vector<engine::Handle<PlayerAbilActionButton>> _actionButtons;
  engine::Handle<DoubleAudioSource> _actionButtonsAudioSource;
  engine::AssetRef<engine::audio::AudioClip> _actionButton_Pressed_Clip, _actionButton_Fail_Clip;

  void On_AbilActionButton_pressed(AbilActionButton& action_button);
  /// After the player swapped an equipped ability: buttons set up again, then the cooldowns told.
  void OnPlayer_changed_Ability(const AbilityInfo* unequippedAbil, const AbilityInfo* equippedAbil);
  void setGlobalCooldown(float sec_remaining, float pcntDone);
  /// The fronts and backs from the eight equipped slots (2i and 2i+1 for button i).
  void initButtons_withAbils();

  AbilActionButton* actionButton_currChanneled() const;
  PlayerAbilBrain* player_abilBrain() const;
  float globalCooldown_remain() const { return _globalCooldown_remain; }
  float globalCooldown_pcntDone() const { return _globalCooldown_pcntDone; }
  /// Sounds played so far (tests): how many presses and fails were voiced.
  int pressedSounds() const { return _pressedSounds; }
  int failSounds() const { return _failSounds; }

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void Start_FirstUpdate() override;
  void Update_callback() override;
  void OnDestroy_callback() override;

 private:
  void OnSceneRestart();
  void subscribeGlobalCooldown();
  void play(const engine::AssetRef<engine::audio::AudioClip>& clip);
  void endChannel_andFlip();

  static engine::Handle<PlayerAbilActionButton_Manager> _instance;
  engine::Handle<engine::Component> _player_abilBrain;
  engine::Handle<AbilActionButton> _actionButton_currChanneled;
  float _globalCooldown_remain = -9999;
  float _globalCooldown_pcntDone = 1;
  bool _isTheInstance = false;
  int _pressedSounds = 0;
  int _failSounds = 0;
};

}  // namespace hw

/*
 * Decides what a released action button means: end a channel, use an ability or fail. The handle
 * _actionButton_currChanneled ties the pieces together: a press sets it, and a later press, the
 * end of the progress in Update_callback or a restart clears it. The global cooldown arrives
 * through a delegate on the brain's cooldown controller, which only stores two numbers for the
 * next update to act on. The brain is taken from the knight at start, before the subscription and
 * the button set-up that depend on it.
 */
#include "game/player/PlayerAbilActionButton_Manager.h"

#include "engine/audio/clip_refs.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/Core.h"
#include "game/foundation/Extensions.h"
#include "game/foundation/FastFunc.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/anim/DoubleAudioSource.h"

namespace hw {

engine::Handle<PlayerAbilActionButton_Manager> PlayerAbilActionButton_Manager::_instance;

// The handle is stored as a plain component, so the concrete type is recovered on each call.
// Callers have to handle null, which covers both an empty handle and a component of another type.
PlayerAbilBrain* PlayerAbilActionButton_Manager::player_abilBrain() const {
  return dynamic_cast<PlayerAbilBrain*>(_player_abilBrain.get());
}

AbilActionButton* PlayerAbilActionButton_Manager::actionButton_currChanneled() const {
  return _actionButton_currChanneled.get();
}

// A second instance returns before it subscribes to anything, and _isTheInstance stays false so
// that its update and destruction also leave the shared callbacks alone. Without a knight at this
// point the brain handle stays empty: presses are then ignored and the buttons are set up with no
// abilities.
void PlayerAbilActionButton_Manager::Start_FirstUpdate() {
  Monobehoover::Start_FirstUpdate();
  _isTheInstance = Extensions::TrySet_SingletonInstance(this, _instance);
  if (!_isTheInstance) return;
  if (PlayerCharacter* knight = PlayerCharacter::instance()) _player_abilBrain = knight->abilityBrain();
  Core::register_OnSceneRestart(Callback0(this, &PlayerAbilActionButton_Manager::OnSceneRestart));
  subscribeGlobalCooldown();
  initButtons_withAbils();
}

void PlayerAbilActionButton_Manager::OnDestroy_callback() {
  if (_isTheInstance) {
    Core::unregister_OnSceneRestart(Callback0(this, &PlayerAbilActionButton_Manager::OnSceneRestart));
    // The brain may already be gone when the scene is torn down, so the delegate is removed only
    // if it can still be reached.
    if (PlayerAbilBrain* brain = player_abilBrain())
      brain->abilCooldowns().onGlobalCdwn_progress().remove(
          engine::Delegate<void(float, float)>(this, &PlayerAbilActionButton_Manager::setGlobalCooldown));
  }
  Monobehoover::OnDestroy_callback();
}

void PlayerAbilActionButton_Manager::subscribeGlobalCooldown() {
  PlayerAbilBrain* brain = player_abilBrain();
  if (!brain) return;
  const engine::Delegate<void(float, float)> cb(this, &PlayerAbilActionButton_Manager::setGlobalCooldown);
  // Removing first makes the call repeatable: it runs at start and again on each restart, and
  // should leave one subscription rather than one more each time.
  brain->abilCooldowns().onGlobalCdwn_progress().remove(cb);
  brain->abilCooldowns().onGlobalCdwn_progress().add(cb);
}

void PlayerAbilActionButton_Manager::OnSceneRestart() {
  // A fresh life: no channel, no global-cooldown report, every button on its front side without a
  // shade (the knight's brain makes every ability ready in the same restart).
  _actionButton_currChanneled = {};
  // A negative remainder means no finished cooldown is waiting. The done fraction of 1 would
  // otherwise make the next update clear the buttons.
  _globalCooldown_remain = -9999;
  _globalCooldown_pcntDone = 1;
  for (const auto& h : _actionButtons)
    if (PlayerAbilActionButton* b = h.get()) b->ResetTo_freshFront();
  initButtons_withAbils();
  subscribeGlobalCooldown();
}

void PlayerAbilActionButton_Manager::initButtons_withAbils() {
  PlayerAbilBrain* brain = player_abilBrain();
  AbilityManager* catalogue = AbilityManager::instance();
  // The names are read in place: giving the buttons their abilities changes no record.
  const std::vector<std::optional<std::string>>* names =
      brain && brain->playerAbilitiesInfo().equippedNames ? brain->playerAbilitiesInfo().equippedNames() : nullptr;
  // A missing record, a list that is too short, an empty slot and a missing catalogue all give
  // null, which leaves that side of the button inert. Button 2, for example, asks for slots 4 and
  // 5; with only five names, slot 5 gives null.
  auto entry = [&](size_t ix) -> const AbilityInfo* {
    if (!names || ix >= names->size() || !(*names)[ix] || !catalogue) return nullptr;
    return catalogue->getAbilInfo_from_InGameName(*(*names)[ix]);
  };
  for (size_t i = 0; i < _actionButtons.size(); ++i)
    if (PlayerAbilActionButton* b = _actionButtons[i].get()) b->Init_SetOwnAbils(entry(2 * i), entry(2 * i + 1));
}

void PlayerAbilActionButton_Manager::OnPlayer_changed_Ability(const AbilityInfo* unequippedAbil,
                                                              const AbilityInfo* /*equippedAbil*/) {
  initButtons_withAbils();
  if (PlayerAbilBrain* brain = player_abilBrain()) brain->abilCooldowns().OnPlayer_changed_Ability(unequippedAbil);
}

void PlayerAbilActionButton_Manager::setGlobalCooldown(float sec_remaining, float pcntDone) {
  _globalCooldown_remain = sec_remaining;
  _globalCooldown_pcntDone = pcntDone;
}

// The counter is picked by the address of the reference, so callers must pass the member itself: a
// copy of the fail clip would be counted as a press. Counting comes before the audio check, so it
// also works with no source or clip.
void PlayerAbilActionButton_Manager::play(const engine::AssetRef<engine::audio::AudioClip>& clip) {
  (&clip == &_actionButton_Fail_Clip ? _failSounds : _pressedSounds) += 1;
  DoubleAudioSource* src = _actionButtonsAudioSource.get();
  if (!src || clip.empty()) return;
  // The reference keeps its sound: a press looks nothing up.
  src->CrossFade(clip.get(), 1, 0, 0, PitchVariation::dont_variate);
}

// Leaves _actionButton_currChanneled set; the caller clears it once it no longer needs to know
// which button was channelling.
void PlayerAbilActionButton_Manager::endChannel_andFlip() {
  if (PlayerAbilBrain* brain = player_abilBrain()) brain->completeChanneling_playerAbil();
  if (AbilActionButton* ch = _actionButton_currChanneled.get()) ch->Flip_to_otherSide();
}

void PlayerAbilActionButton_Manager::On_AbilActionButton_pressed(AbilActionButton& button) {
  PlayerAbilBrain* brain = player_abilBrain();
  const AbilityInfo* ability = button.currentAbilityInfo();
  if (!brain || !ability) return;  // an empty side is inert
  // This branch returns before useAbility, so a tap during a cooldown can end a channel but cannot
  // start the tapped ability.
  if (button.isOnCooldown() || brain->abilCooldowns().isGlobalCooldown()) {
    if (_actionButton_currChanneled.get()) {
      endChannel_andFlip();
      _actionButton_currChanneled = {};
      play(_actionButton_Pressed_Clip);
    } else {
      play(_actionButton_Fail_Clip);
    }
    return;
  }
  // The pointer is saved before the handle is cleared, because the comparison below must still
  // tell a tap on the channel's own button from a tap on another one.
  AbilActionButton* channelButton = _actionButton_currChanneled.get();
  if (channelButton) endChannel_andFlip();
  const bool wasThisButton = channelButton == &button;
  _actionButton_currChanneled = {};
  if (wasThisButton) return;
  if (ability->_isChanneled)
    _actionButton_currChanneled = engine::Handle<AbilActionButton>(&button);
  else
    button.Flip_to_otherSide();
  // The button has already flipped or become the channel button here, so its look does not wait
  // for the brain's answer. useAbility returns nothing, and the press sound follows even if it
  // refuses.
  brain->useAbility(*ability);
  play(_actionButton_Pressed_Clip);
}

void PlayerAbilActionButton_Manager::Update_callback() {
  Monobehoover::Update_callback();
  if (!_isTheInstance) return;
  // Runs once per finished cooldown. A report of (0.4, 0.8) fails the first test; a report of (0,
  // 1) passes both, the buttons are told, and the remainder of -9999 then blocks later frames
  // until a new report comes.
  if (_globalCooldown_pcntDone == 1 && _globalCooldown_remain >= 0) {
    for (const auto& h : _actionButtons)
      if (PlayerAbilActionButton* b = h.get()) b->tryFinish_cooldownProgress(_globalCooldown_remain);
    _globalCooldown_remain = -9999;
  }
  AbilActionButton* channel = _actionButton_currChanneled.get();
  for (const auto& h : _actionButtons)
    if (PlayerAbilActionButton* b = h.get(); b && b != channel) b->drawCooldown();
  if (channel) {
    PlayerAbilBrain* brain = player_abilBrain();
    // The brain answers exactly 1 when its recent ability is no longer live, so the comparison
    // below also closes a channel that vanished, not just one that ran its full length.
    const float p = brain ? brain->Give_AbilityChanneled_Progress01() : 1.0f;
    channel->updateChanneledProgress(p);
    if (p == 1) {
      // Only the button is handled here. The brain ends the channel itself in its own update when
      // the progress reaches 1, so completeChanneling_playerAbil is not called.
      channel->Flip_to_otherSide();
      _actionButton_currChanneled = {};
    }
  }
}

void PlayerAbilActionButton_Manager::describeFields(engine::FieldVisitor& v) {
  Monobehoover::describeFields(v);
  engine::field(v, "_actionButtons", _actionButtons);
  engine::field(v, "_actionButtonsAudioSource", _actionButtonsAudioSource);
  engine::field(v, "_actionButton_Pressed_Clip", _actionButton_Pressed_Clip);
  engine::field(v, "_actionButton_Fail_Clip", _actionButton_Fail_Clip);
}

}  // namespace hw

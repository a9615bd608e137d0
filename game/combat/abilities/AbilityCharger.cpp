/*
 * Runs a monster's ability charge as a sequence. BeginCharging stores the entry, callbacks and
 * animation launchers, registers the charge and starts chargeSequence, which adds haste-scaled
 * time in each unpaused frame until progress reaches 1. Completion, interruption and the loss of
 * the owner all go through EndCharging, which stops the sequence, takes the charge out of the
 * registry and the nameplate slot, and clears the entry. The entry pointer also serves as the sign
 * that there is something to unregister, so the teardown uses it before clearing it.
 */
#include "game/combat/abilities/AbilityCharger.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityRuntime.h"
#include "game/combat/abilities/I_AbilityChargeSlot.h"
#include "game/foundation/Core.h"

namespace hw {

void AbilityCharger::onCreated() { _OWNER_character = gameObject().getComponent<Character>(); }

void AbilityCharger::onStart() {
  // Looked up again because a Character added to the object after onCreated would otherwise never
  // be found.
  _OWNER_character = gameObject().getComponent<Character>();
  // A charge may have begun before this call; its entry must stay, since chargeSequence ends
  // silently on a null entry.
  if (!isCharging()) _abil_info = nullptr;
}

void AbilityCharger::onDestroyed() {
  // Leave the charging registry: a destroyed charger never charges again.
  if (_abil_info)
    if (AbilityRuntime* rt = world().service<AbilityRuntime>()) rt->UnregisterAbilityCharging(*_abil_info, *this);
}

Character* AbilityCharger::owner() const { return _OWNER_character.get(); }

// The handle is stored after the sequence's first step has run, so the charge animation launcher,
// called in that step, still sees false here. The completion callback sees false too, because the
// handle is cleared before it.
bool AbilityCharger::isCharging() const { return _charging_crtn && world().sequences().running(_charging_crtn); }

// Null when the owner is gone or has no charge slot interface, so callers check the result and
// charge without a display.
I_AbilityChargeSlot* AbilityCharger::chargeSlot() const {
  auto* slotOwner = dynamic_cast<I_ChargeSlotCharacter*>(_OWNER_character.get());
  return slotOwner ? slotOwner->chargeSlot_ofNameplate() : nullptr;
}

glm::vec4 AbilityCharger::outlineColour(AbilityIntent intent) {
  switch (intent) {
    case AbilityIntent::Supportive:
      return {0.0f, 1.0f, 0.9f, 1.0f};
    case AbilityIntent::Offensive:
      return {1.0f, 0.65f, 0.0f, 1.0f};
  }
  return {0.0f, 0.0f, 0.0f, 1.0f};
}

StatName AbilityCharger::kindHaste(AbilityGist gist) {
  switch (gist) {
    case AbilityGist::Physical:
      return StatName::physical_haste;
    case AbilityGist::Magical:
      return StatName::magical_haste;
    case AbilityGist::Grim:
      return StatName::grim_haste;
    // With `unknown`, Update_charge_pcnt_progress counts the general haste alone.
    default:
      return StatName::unknown;
  }
}

void AbilityCharger::BeginCharging(const AbilityInfo& ability_info, bool notify_with_outline,
                                   const ZeroArgFunctionPointer& onCompleted, const ZeroArgFunctionPointer& onCountered,
                                   AnimLaunch launch_ChargeAbil_anim, AnimLaunch launch_useAbil_anim,
                                   float do_useAnim_when_ChargedPcnt) {
  // A replaced charge of another entry has to be unregistered while _abil_info still names it; the
  // assignments below overwrite the entry and drop the old callbacks uncalled.
  if (_abil_info && _abil_info != &ability_info)
    if (AbilityRuntime* rt = world().service<AbilityRuntime>()) rt->UnregisterAbilityCharging(*_abil_info, *this);
  _OnCompleted = onCompleted;
  _OnCountered = onCountered;
  _launch_chargeAbil_anim = std::move(launch_ChargeAbil_anim);
  _launch_useAbil_anim = std::move(launch_useAbil_anim);
  _abil_info = &ability_info;
  _do_useAnim_when_ChargedPcnt = do_useAnim_when_ChargedPcnt;

  AbilityRuntime::of(world()).RegisterChargingAbility(ability_info, *this);
  SetupInfo_fromAbilityManager();
  if (notify_with_outline) notify_viaColorOutline();

  // The old sequence must stop before the new one starts, or both would add time to the same
  // _elapsedSeconds_stretchy.
  if (_charging_crtn) stopSequence(_charging_crtn);
  _charging_crtn = {};
  _elapsedSeconds_stretchy = 0.0;
  const engine::SequenceHandle h = startSequence(Charge());
  // The first step runs inside the start; a charge that ended there keeps no handle.
  if (world().sequences().running(h)) _charging_crtn = h;
}

void AbilityCharger::SetupInfo_fromAbilityManager() {
  Character* o = _OWNER_character.get();
  if (!o || o->is_will_die() || !_abil_info) return;
  if (I_AbilityChargeSlot* slot = chargeSlot()) slot->emplaceAbilityCharge(*_abil_info, _abil_info->thumbnail);
}

void AbilityCharger::notify_viaColorOutline() {
  Character* o = _OWNER_character.get();
  if (!o || !_abil_info) return;
  o->BlinkMaterialWithColor(outlineColour(_abil_info->abilityIntent), 0.2f, 0.65f);
}

engine::Sequence AbilityCharger::Charge() { return chargeSequence(this); }

engine::Sequence AbilityCharger::chargeSequence(AbilityCharger* self) {
  self->_charge_pcnt_progress = 0.0f;
  // Read once, so both animation launchers get the same class.
  const AbilityClass abilityClass = self->_abil_info ? self->_abil_info->abilType() : nullptr;
  if (self->_launch_chargeAbil_anim) self->_launch_chargeAbil_anim(abilityClass);
  self->_useAnimLaunched = false;

  while (self->_charge_pcnt_progress < 1.0f) {
    Character* o = self->_OWNER_character.get();
    // Tested ahead of the pause check, so an owner that dies or vanishes ends the charge even
    // while the game is paused.
    if (!self->_abil_info || !o || o->is_will_die()) {
      self->endSilently();
      co_return;
    }
    // A paused frame adds no time. The wait is needed before `continue`, or the loop would spin
    // without ever giving the frame back.
    if (Core::isPaused()) {
      co_await engine::NextFrame{};
      continue;
    }
    // Compares the progress reached by earlier steps. With a threshold of 0.85 and steps of 0.1,
    // the launch comes at the start of the tenth step, when progress is 0.9.
    if (self->_charge_pcnt_progress >= self->_do_useAnim_when_ChargedPcnt && !self->_useAnimLaunched) {
      if (self->_launch_useAbil_anim) self->_launch_useAbil_anim(abilityClass);
      self->_useAnimLaunched = true;
    }
    // Every step is followed by its frame wait, the step that fills the charge too: a filled
    // charge completes in the next frame (a 2 s charge at 60 frames a second after 120 frames).
    self->Update_charge_pcnt_progress();
    co_await engine::NextFrame{};
  }

  // Cleared first so that EndCharging does not stop the sequence that is running it.
  self->_charging_crtn = {};
  // A frame has passed since the last check, so the owner may have died after the charge filled.
  Character* o = self->_OWNER_character.get();
  if (!o || o->is_will_die()) {
    self->endSilently();
    co_return;
  }
  // Catches a charge that jumped past the threshold to 1 in a single step, such as one with a
  // charging time of 0.
  if (!self->_useAnimLaunched) {
    if (self->_launch_useAbil_anim) self->_launch_useAbil_anim(abilityClass);
    self->_useAnimLaunched = true;
  }
  self->ChargingCompleted();
}

void AbilityCharger::Update_charge_pcnt_progress() {
  Character* o = _OWNER_character.get();
  if (!o || !_abil_info) return;
  const CharacterStats& s = o->character_stats();
  float rate = s.currStat_toUsableValue(StatName::haste);
  const StatName kind = kindHaste(_abil_info->gist);
  if (kind != StatName::unknown) rate += s.currStat_toUsableValue(kind);
  // Time is stretched by the summed haste: usable values 1.0 and 0.5 give a rate of 1.5, so a 0.1
  // s frame counts as 0.15 s and moves a 2 s charge by 0.075.
  _elapsedSeconds_stretchy += static_cast<double>(rate) * world().clock().deltaTime;
  const float t = _abil_info->chargingTime;
  _charge_pcnt_progress = t > 0.0f ? static_cast<float>(std::clamp(_elapsedSeconds_stretchy / t, 0.0, 1.0)) : 1.0f;
  if (I_AbilityChargeSlot* slot = chargeSlot()) slot->setAbilityProgress(_charge_pcnt_progress);
}

void AbilityCharger::ChargingCompleted() {
  // The callback is moved out and called last, after EndCharging has reset everything, so it can
  // begin a new charge without that charge being wiped.
  ZeroArgFunctionPointer completed = std::move(_OnCompleted);
  _OnCompleted.clear();
  _OnCountered.clear();
  EndCharging();
  completed();
}

bool AbilityCharger::tryInterrupt_Charging(Character* blockerChar, float /*timePenalty*/) {
  if (!isCharging()) return false;
  // The hook runs before EndCharging, while the charge is still registered and its entry set.
  if (const AbilityClass cls = _abil_info ? _abil_info->abilType() : nullptr)
    if (const auto* hook = cls->hook<ChargingFailedHook>("ChargingFailed"))
      (*hook)(_OWNER_character.get(), blockerChar);
  ZeroArgFunctionPointer countered = std::move(_OnCountered);
  _OnCountered.clear();
  _OnCompleted.clear();
  EndCharging();
  countered();
  return true;
}

void AbilityCharger::endSilently() {
  _charging_crtn = {};
  _OnCompleted.clear();
  _OnCountered.clear();
  EndCharging();
}

// Calls no callback; its callers deal with those. A second call finds neither handle nor entry and
// just resets the counters.
void AbilityCharger::EndCharging() {
  if (_charging_crtn) stopSequence(_charging_crtn);
  _charging_crtn = {};
  if (_abil_info) {
    if (AbilityRuntime* rt = world().service<AbilityRuntime>()) rt->UnregisterAbilityCharging(*_abil_info, *this);
    if (I_AbilityChargeSlot* slot = chargeSlot()) slot->removeAbilityCharge(*_abil_info);
  }
  _abil_info = nullptr;
  _elapsedSeconds_stretchy = 0.0;
  _charge_pcnt_progress = 0.0f;
}

}  // namespace hw

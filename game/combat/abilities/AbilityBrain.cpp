/*
 * Holds what a character's abilities share: its target, latest ability, cooldowns and aimed spot.
 * Creation binds the cooldowns to the owner, and destruction stops the follower and releases them.
 * An interrupt goes to the charger while it is charging and otherwise to a hook, and the cooldowns
 * hear of it only once it has succeeded. The aimed spot is driven by one follower sequence at a
 * time, either snapping to its goal or approaching it at limited speed. A separate wait condition
 * ends on a timer or on an incapacitation that has an action.
 */
#include "game/combat/abilities/AbilityBrain.h"

#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/abilities/AbilityCharger.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"

namespace hw {

AbilityBrain::AbilityBrain() = default;
AbilityBrain::~AbilityBrain() = default;

void AbilityBrain::describeFields(engine::FieldVisitor& v) {
  engine::Component::describeFields(v);
  engine::field(v, "_OWNER", _OWNER);
  engine::field(v, "_incap", _incap);
  engine::field(v, "_abilityInstantiator", _abilityInstantiator);
}

Character* AbilityBrain::OWNER() const { return _OWNER.get(); }
Character_Incapacitations* AbilityBrain::incap() const { return _incap.get(); }
// Looked up through the owner on each call, so it is null whenever the owner is.
engine::animation::Animator* AbilityBrain::_animator() const {
  Character* owner = _OWNER.get();
  return owner ? owner->animatorComponent() : nullptr;
}
AbilityInstantiator* AbilityBrain::abilityInstantiator() const { return _abilityInstantiator.get(); }
CharacterAbility* AbilityBrain::abil_recentInstance() const { return _abil_recentInstance.get(); }
Character* AbilityBrain::currentTarget() const { return _currentTarget.get(); }

void AbilityBrain::set_CurrentTarget(Character* newTarget) { _currentTarget = newTarget; }

void AbilityBrain::set_recentlyCreated(CharacterAbility* instance, const AbilityInfo* info) {
  _abil_recentInstance = instance;
  _AbilInfo_recentlyCreated = info;
}

std::vector<const AbilityInfo*> AbilityBrain::abil_infos_copy() {
  // Filled on first use. An empty answer is not remembered as an answer, so the question is asked
  // again on the next call. The caller gets its own copy of the list and can change it without
  // touching this one.
  if (_abil_infos.empty()) tell_which_abilities_i_can_use(_abil_infos);
  return _abil_infos;
}

// The owner is read at this moment, so _OWNER has to be linked before creation for the cooldowns
// to receive it.
void AbilityBrain::onCreated() { _abilCooldowns.Init_ifNeeded(_OWNER.get(), this); }

void AbilityBrain::onDestroyed() {
  // The follower sequences hold a plain pointer to this brain, so they must stop before it goes
  // away.
  stopFollower();
  _abilCooldowns.Deinit_ifNeeded();
}

void AbilityBrain::OnWillDie_soon() {
  Character* owner = _OWNER.get();
  // The notice alone is not enough: the flag is raised only if the owner itself confirms that it
  // will die.
  if (owner && owner->is_will_die()) _ready_for_finishDeath = true;
}

// Refuses, so with this body an interrupt can succeed only through a charger that is charging.
bool AbilityBrain::onTryInterrupt_MyChanneling(Character* /*blockerChar*/, float /*timePenalty*/) { return false; }
void AbilityBrain::onChargedAbil_interruped(Character* /*blockerChar*/, float /*timePenalty*/) {}

// Returns true only if something was interrupted. While a charge is running, the charger alone
// decides: its refusal ends the attempt without trying the channeling hook, and after its consent
// the hook is still told but its answer is ignored.
bool AbilityBrain::tryInterrupt_MyAbility(Character* blockerChar, float timePenalty) {
  Character* owner = _OWNER.get();
  AbilityCharger* charger = owner ? dynamic_cast<AbilityCharger*>(owner->abilityCharger()) : nullptr;
  if (charger && charger->isCharging()) {
    // Read before the interrupt, so the cooldowns learn which ability was charging whatever the
    // interrupt does to the charger's state.
    const AbilityInfo* charged = charger->abil_info();
    if (!charger->tryInterrupt_Charging(blockerChar, timePenalty)) return false;
    _abilCooldowns.Notify_abilInterrupted(charged, timePenalty);
    (void)onTryInterrupt_MyChanneling(blockerChar, timePenalty);
    return true;
  }
  if (!onTryInterrupt_MyChanneling(blockerChar, timePenalty)) return false;
  // No charged ability is involved on this path, hence the null info.
  _abilCooldowns.Notify_abilInterrupted(nullptr, timePenalty);
  onChargedAbil_interruped(blockerChar, timePenalty);
  return true;
}

void AbilityBrain::OnAbilAnim_SM_enter(int stateMachine_hash) {
  // Changed before the hook runs, so the hook already sees the new state; the exit handler keeps
  // the same order.
  _isPlaying_AbilAnimation = true;
  OnAbilAnims_Started(stateMachine_hash);
}

void AbilityBrain::OnAbilAnim_SM_exit(int stateMachine_hash) {
  _isPlaying_AbilAnimation = false;
  OnAbilAnims_Stopped(stateMachine_hash);
}

// Aimed-spot followers ------------------------------------------------------------------------------

void AbilityBrain::stopFollower() {
  if (_warningZoneRoutine) stopSequence(_warningZoneRoutine);
  _warningZoneRoutine = {};
}

bool AbilityBrain::isFollowingAimedSpot() const {
  // A follower that ended by itself because its object vanished leaves its handle set, so the
  // handle alone does not prove that it still runs.
  return _warningZoneRoutine && world().sequences().running(_warningZoneRoutine);
}

void AbilityBrain::Toggle_updateAimedSpot(bool isOn, engine::Transform* toAdjust,
                                          PositioningFunc positioningFunc) {
  // Stopping first means that two followers never write the aimed spot at once, and that switching
  // on again restarts with the new object and function.
  stopFollower();
  if (!isOn) return;
  engine::Handle<engine::GameObject> target(toAdjust ? &toAdjust->gameObject() : nullptr);
  // The handle and the function are passed by value and live in the sequence, which outlasts this
  // call. With a null toAdjust the follower ends at its first unpaused step.
  _warningZoneRoutine = startSequence(plainFollower(this, target, std::move(positioningFunc)));
}

void AbilityBrain::Toggle_updateAimedSpotLazy(bool isOn, engine::Transform* toAdjust,
                                              PositioningFunc newPosCompute, float followSpeed) {
  stopFollower();
  if (!isOn) return;
  engine::Handle<engine::GameObject> target(toAdjust ? &toAdjust->gameObject() : nullptr);
  _warningZoneRoutine = startSequence(lazyFollower(this, target, std::move(newPosCompute), followSpeed));
}

engine::Sequence AbilityBrain::plainFollower(AbilityBrain* self, engine::Handle<engine::GameObject> toAdjust,
                                             PositioningFunc positioningFunc) {
  for (;;) {
    if (!Core::isPaused()) {
      // Resolved anew in each unpaused step, since the object may be destroyed between frames; the
      // follower then ends.
      engine::GameObject* go = toAdjust.get();
      if (!go) co_return;
      // Without a function the object is left where it is and the aimed spot tracks it.
      const glm::vec3 p = positioningFunc ? positioningFunc() : go->transform().position();
      go->transform().setPosition(p);
      self->_ability_AimedSpot = p;
    }
    co_await engine::NextFrame{};
  }
}

engine::Sequence AbilityBrain::lazyFollower(AbilityBrain* self, engine::Handle<engine::GameObject> toAdjust,
                                            PositioningFunc newPosCompute, float followSpeed) {
  for (;;) {
    if (!Core::isPaused()) {
      engine::GameObject* go = toAdjust.get();
      if (!go) co_return;
      // The approach starts from the stored aimed spot, not from the object's position, so the
      // first step places the object near that spot. Without a function the goal is the spot
      // itself and nothing moves.
      const glm::vec3 goal = newPosCompute ? newPosCompute() : self->_ability_AimedSpot;
      const glm::vec3 toGoal = goal - self->_ability_AimedSpot;
      const float dist = std::sqrt(toGoal.x * toGoal.x + toGoal.y * toGoal.y + toGoal.z * toGoal.z);
      // Scaling by the frame time makes the speed independent of the frame rate; a negative speed
      // gives a step of 0 instead of moving away from the goal.
      const float maxStep = std::max(0.0f, self->world().clock().deltaTime * followSpeed);
      // A goal within reach is taken exactly, which prevents overshooting and a division by zero.
      // At speed 4 and a 0.02 s frame the step is 0.08, so a goal 2 away scales toGoal by 0.04.
      self->_ability_AimedSpot =
          (dist <= maxStep || dist <= 0.0f) ? goal : self->_ability_AimedSpot + toGoal * (maxStep / dist);
      go->transform().setPosition(self->_ability_AimedSpot);
    }
    co_await engine::NextFrame{};
  }
}

// Wait condition ------------------------------------------------------------------------------------

AbilityBrain::WaitSeconds_orIncapacitated::WaitSeconds_orIncapacitated(double now, float waitSec,
                                                                       engine::Handle<Character_Incapacitations> incap,
                                                                       Action if_silenced, Action if_stunned,
                                                                       Action if_rooted, Action if_fear,
                                                                       Action if_dissoriented)
    : _stopTime(now + waitSec),
      _incap(incap),
      _actions{std::move(if_silenced), std::move(if_stunned), std::move(if_rooted), std::move(if_fear),
               std::move(if_dissoriented)} {}

// Incapacitations are tested before the time, so one that is active when the time runs out still
// triggers its action. Without an incapacitation component this is a plain timer: created at 12
// for 1.5 s, it stops waiting at 13.5.
bool AbilityBrain::WaitSeconds_orIncapacitated::keepWaiting(double now) {
  if (Character_Incapacitations* inc = _incap.get()) {
    // The order must match _actions, because one index serves both arrays.
    const PermissionsMultiLock* locks[5] = {&inc->_incapacit_Silenced, &inc->_incapacit_stunned,
                                            &inc->_incapacit_rooted, &inc->_incapacit_feared,
                                            &inc->_incapacit_dissoriented};
    for (int i = 0; i < 5; ++i) {
      // A lock without an action does not end the wait. The first lock that has one wins and only
      // its action runs: stunned and rooted together call just the stun action if both are set.
      if (locks[i]->isLocked() && _actions[i]) {
        // Set before the action is called, so the action can already see it.
        _had_incapacitation = true;
        _actions[i]();
        return false;
      }
    }
  }
  return now < _stopTime;
}

}  // namespace hw

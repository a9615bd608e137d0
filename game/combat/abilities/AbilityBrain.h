// AbilityBrain: the abstract base of the component that decides and performs a character's ability
// uses (the knight's brain, the monsters' matrix brains). It holds what every brain shares: the
// owner and its incapacitation locks, its cooldown controller, the instantiator it spawns with, the
// ability spawned last and its entry, the current target and an aimed spot. It runs the interrupt
// protocol (another character's ability stops this brain's charge or channelled ability), tracks
// whether the owner's ability animation group plays, and declares the hooks concrete brains fill.
//
// Registered as "AbilityBrain". The animation behaviour of the ability sub-state machine finds it
// on the animator's object or an ancestor through I_AbilityAnimationHooks.
//
// Created step: initialises the cooldown controller (which joins Core's usual group); destroyed
// step: takes it out again. Concrete brains that override either step call the base.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/small_function.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/combat/abilities/AbilsCooldownController.h"
#include "game/combat/abilities/I_AbilityBrain.h"
#include "game/foundation/GameInterfaces.h"

namespace engine {
class Transform;
namespace animation {
class Animator;
}
}  // namespace engine

namespace hw {

class AbilityInstantiator;
class Character;
class CharacterAbility;
class Character_Incapacitations;

class AbilityBrain : public engine::Component, public I_AbilityBrain, public I_AbilityAnimationHooks {
 public:
  AbilityBrain();
  ~AbilityBrain() override;

  // Properties -------------------------------------------------------------------------------------
  Character* OWNER() const;
  Character_Incapacitations* incap() const;
  engine::animation::Animator* _animator() const;
  AbilsCooldownController& abilCooldowns() { return _abilCooldowns; }
  const AbilsCooldownController& abilCooldowns() const { return _abilCooldowns; }
  AbilityInstantiator* abilityInstantiator() const;
  const AbilityInfo* AbilInfo_recentlyCreated() const { return _AbilInfo_recentlyCreated; }
  CharacterAbility* abil_recentInstance() const;
  bool isPlaying_AbilAnimation() const { return _isPlaying_AbilAnimation; }
  Character* currentTarget() const;
  bool ready_for_finishDeath() const { return _ready_for_finishDeath; }
  void set_ready_for_finishDeath(bool ready) { _ready_for_finishDeath = ready; }

  /// The abilities this brain uses: asked of tell_which_abilities_i_can_use() into the brain's
  /// kept list when it is still empty, then copied.
  std::vector<const AbilityInfo*> abil_infos_copy() override;

  void set_CurrentTarget(Character* newTarget);
  void SetAimedSpot(glm::vec3 spot) { _ability_AimedSpot = spot; }
  glm::vec3 GetAimedSpot() const { return _ability_AimedSpot; }

  /// The interrupt protocol: counters the owner's charge (penalty to the global cooldown, the
  /// channelling hook offered the same interrupt), or else asks the channelling hook; true when
  /// something was stopped.
  bool tryInterrupt_MyAbility(Character* blockerChar, float timePenalty);

  // I_AbilityAnimationHooks -------------------------------------------------------------------------
  void OnAbilAnim_SM_enter(int stateMachine_hash) override;
  void OnAbilAnim_SM_exit(int stateMachine_hash) override;

  // Aimed-spot followers (one at a time; each toggle first stops the running one) ------------------
  /// Called every unpaused frame while a follower runs.
  using PositioningFunc = engine::SmallFunction<glm::vec3()>;
  /// Each unpaused frame: `toAdjust` goes to positioningFunc() and the aimed spot follows it.
  void Toggle_updateAimedSpot(bool isOn, engine::Transform* toAdjust, PositioningFunc positioningFunc);
  /// Each unpaused frame: the aimed spot moves toward newPosCompute() by at most frame time x
  /// followSpeed, and `toAdjust` goes to the aimed spot.
  void Toggle_updateAimedSpotLazy(bool isOn, engine::Transform* toAdjust, PositioningFunc newPosCompute,
                                  float followSpeed);
  bool isFollowingAimedSpot() const;

  /// Called by the owner's death handling: a dying owner lets its death finish.
  virtual void OnWillDie_soon();

  /// A wait for the brains' sequences: ends at the first held lock (silenced, stunned, rooted,
  /// feared, disoriented, in that order) that has an action (running the action), else after
  /// `waitSec` of game time. A sequence waits on it with engine::WaitUntil over `!keepWaiting(now)`.
  /// Its current value is always none and resetting it does nothing, so it offers neither.
  class WaitSeconds_orIncapacitated {
   public:
    /// Small: waits are often kept inside a sequence's condition, and a lambda of a pointer or
    /// two fits inline.
    using Action = engine::SmallFunction<void(), 16>;
    WaitSeconds_orIncapacitated(double now, float waitSec, engine::Handle<Character_Incapacitations> incap,
                                Action if_silenced = {}, Action if_stunned = {}, Action if_rooted = {},
                                Action if_fear = {}, Action if_dissoriented = {});
    /// True while the wait goes on at game time `now`.
    bool keepWaiting(double now);
    bool had_incapacitation() const { return _had_incapacitation; }

   private:
    double _stopTime;
    engine::Handle<Character_Incapacitations> _incap;
    Action _actions[5];
    bool _had_incapacitation = false;
  };

  void describeFields(engine::FieldVisitor& v) override;

  // The concrete brain's part ----------------------------------------------------------------------
  virtual void Init() = 0;
  /// Asked to stop the owner's channelled ability; true when it stopped one. Base: false.
  virtual bool onTryInterrupt_MyChanneling(Character* blockerChar, float timePenalty);
  /// Told after an interrupt succeeded through onTryInterrupt_MyChanneling. Base: nothing.
  virtual void onChargedAbil_interruped(Character* blockerChar, float timePenalty);
  /// The abilities this brain can use, into `out` (emptied first): a caller keeps the list, so an
  /// ask allocates only when the list needs more room than it ever had.
  virtual void tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) = 0;
  /// Every ability the owner may spawn, into `out` (emptied first), also before the brain is set
  /// up and in a tree held inactive: what the storage made ready ahead of play is for. Base: the
  /// abilities it can use.
  virtual void abilitiesCarried(std::vector<const AbilityInfo*>& out) { tell_which_abilities_i_can_use(out); }
  virtual void OnAbilAnims_Started(int stateMachine_hash) = 0;
  virtual void OnAbilAnims_Stopped(int stateMachine_hash) = 0;
  // internal_fill_ExtraParams_forAbility (I_AbilityBrain) stays abstract.

 protected:
  void onCreated() override;
  void onDestroyed() override;

  /// The spawn the concrete brain made last.
  void set_recentlyCreated(CharacterAbility* instance, const AbilityInfo* info);

  engine::Handle<Character> _OWNER;
  engine::Handle<Character_Incapacitations> _incap;
  engine::Handle<AbilityInstantiator> _abilityInstantiator;

 private:
  static engine::Sequence plainFollower(AbilityBrain* self, engine::Handle<engine::GameObject> toAdjust,
                                        PositioningFunc positioningFunc);
  static engine::Sequence lazyFollower(AbilityBrain* self, engine::Handle<engine::GameObject> toAdjust,
                                       PositioningFunc newPosCompute, float followSpeed);
  void stopFollower();
  /// The cooldowns' per-frame countdown, registered by the controller as a bound member of its
  /// brain (a frame's call goes straight here, through no closure).
  friend class AbilsCooldownController;
  void abilCooldowns_frameStep() { _abilCooldowns.UpdatedByCore(); }

  AbilsCooldownController _abilCooldowns;
  bool _ready_for_finishDeath = false;
  engine::Handle<CharacterAbility> _abil_recentInstance;
  const AbilityInfo* _AbilInfo_recentlyCreated = nullptr;
  bool _isPlaying_AbilAnimation = false;
  std::vector<const AbilityInfo*> _abil_infos;
  engine::Handle<Character> _currentTarget;
  glm::vec3 _ability_AimedSpot{0.0f};
  engine::SequenceHandle _warningZoneRoutine;
};

}  // namespace hw

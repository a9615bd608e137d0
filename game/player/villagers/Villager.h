// Villager: an escorted villager, a Character at level 1. It looks scared while a monster is within
// 10 m, flinches when hit, and at zero health announces its death, lets its locomotion play the 2 s
// death and 0.6 s dissolve, then gives back its HUD slot, leaves the group and is destroyed. A
// second zero-health event is ignored (logged); destroying is idempotent.
//
// VillagerLocomotion: steps the path-following mover by hand every unpaused frame toward the
// destination the group keeps for it, on player-walkable ground. States: waiting for the spawn to
// complete, idle or moving, dead.
//
// VillagerAnimEvents_Receiver: picks the idle variant when the upright-move animation begins
// (variant 1 with chance `idle_LookAroundChance`).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/sequence.h"
#include "game/combat/Character.h"
#include "game/combat/Locomotion_NavChar.h"
#include "game/player/I_VillagerGroup.h"
#include "game/presentation/anim/AnimatorEvents_Receiver.h"
#include "game/presentation/anim/Guaranteed_AnimEvent.h"

namespace hw {

class LazyAnimatorParmSetter;
class SelfResetting_AnimParam;
class VillagerLocomotion;
class VillagerSpawnBehavior;
class SpawnerLink;

class Villager : public Character, public I_VillagerCharacter {
 public:
  Villager();
  ~Villager() override;
  static constexpr float kFearRadius = 10.0f;

  VillagerLocomotion* villagerLocomotion() const;
  VillagerSpawnBehavior* spawnBehavior() const;
  /// Starts the villager on a spawner link (placement, group, HUD slot, spawn, protection).
  void Init(SpawnerLink* link);
  /// The target of the "ScaredAmount" smoother (1 while a monster is near).
  float scaredTarget() const { return _scaredTarget; }
  bool isDeathSequenceRunning() const { return _deathSequenceStarted; }
  int wasHitPulses() const { return _wasHitPulses; }

  void describeFields(engine::FieldVisitor& v) override;

  engine::Handle<engine::Component> _spawnBehavior;
  engine::Handle<engine::Component> _villagerLocomotion;

 protected:
  void OnDestroy_callback() override;
  void CharacterUpdate() override;
  void CharacterAwake() override;
  void OnZeroHealth() override;
  void OnHit(float damageTaken, glm::vec3 impactDirection) override;
  void OnHealed(float, glm::vec3) override {}

 private:
  void OnSpawnCompleted() {}
  static engine::Sequence DeathSequence(engine::Handle<Villager> self);

  std::shared_ptr<LazyAnimatorParmSetter> _scaredAmount_ANIM;
  std::unique_ptr<SelfResetting_AnimParam> _wasHit_ANIM;
  engine::SequenceHandle _deathSequence_crtn;
  bool _deathSequenceStarted = false;
  float _scaredTarget = 0;
  int _wasHitPulses = 0;
};

class VillagerLocomotion : public Locomotion_NavChar {
 public:
  enum class CurrentState : int32_t { waitingForSpawn_toComplete = 0, idle_or_moving_to_destination = 1, is_dead = 2 };

  VillagerLocomotion();
  ~VillagerLocomotion() override;

  void Init_BeforeSpawnBegins();
  void OnSpawnCompleted() { SetCurrentState(CurrentState::idle_or_moving_to_destination); }
  CurrentState current_state() const { return _current_state; }
  void SetCurrentState(CurrentState s) { _current_state = s; }
  /// One step toward the group destination (see the file comment); public for the benchmarks.
  void navigate_toDestination_ifNeeded();

  void describeFields(engine::FieldVisitor& v) override;

  bool _go_defZoneLocation_ifCan = true;

 protected:
  void Awake_callback() override;
  void OnDestroy_callback() override;
  void On_will_die_soon() override;

 private:
  Villager* owner_asVillager() const;
  void setMovingOrIdle(bool v);
  static engine::Sequence WaitForSpawnToComplete(engine::Handle<VillagerLocomotion> self);
  static engine::Sequence Idle_or_Moving_to_Destination(engine::Handle<VillagerLocomotion> self);
  static engine::Sequence Die(engine::Handle<VillagerLocomotion> self);

  CurrentState _current_state = CurrentState::waitingForSpawn_toComplete;
  std::shared_ptr<LazyAnimatorParmSetter> _lazyAnim_fwdVelocity;
  std::unique_ptr<SelfResetting_AnimParam> _idle_specialAnims_urgentExit;
  engine::SequenceHandle _waitCrtn;
  bool _movingOrIdle = false;
  bool _movingOrIdleWritten = false;
  // The owner as last seen and its class asked then: the same live object keeps its class.
  mutable engine::Handle<Character> _ownerSeen;
  mutable engine::Handle<Villager> _ownerSeenAsVillager;
};

class VillagerAnimEvents_Receiver : public AnimatorEvents_Receiver {
 public:
  void OnAnimUprightMove_animBegan(const Guaranteed_AnimEvent& e, const std::string& senderName);
  int lastIdleSpecialIx() const { return _lastIdleSpecialIx; }
  void describeFields(engine::FieldVisitor& v) override;

  engine::Handle<engine::animation::Animator> _animator;
  float idle_LookAroundChance = 0.19f;  ///< a probability, 0..1
  Guaranteed_AbilEvent_FuncPtr onAnimBlendtree_complete;

 private:
  int _lastIdleSpecialIx = 0;
};

}  // namespace hw

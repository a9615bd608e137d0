// MonsterCharacter: the base of every monster. A spawner deploys it (parked far away, registered in
// the FightZone, engaged at once or from the first frame the knight is within 10 m); it fights
// through its ability brain; at zero health its death cleanup announces the death, tells its
// movement and brain, pays the kill gold once, leaves the registry and destroys the monster once
// both the movement and the brain report ready. An in-place restart unregisters and destroys it at
// once without gold.
//
// MonsterChar_with_ui_ChargeSlot adds the floating nameplate the registry hands it (whose slot shows
// the ability being charged) and gives it back at zero health and on restart.
#pragma once

#include <cstdint>

#include "engine/core/sequence.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/I_AbilityChargeSlot.h"
#include "game/foundation/FastFunc.h"

namespace hw {

class AbilBrain_MatrixBased;
class CharacterNameplate;
class MonsterAbilityBrain;
class RandomAudioScriptableObj;
class WanderChaseFlee_MonsterLoco;

class MonsterCharacter : public Character {
 public:
  MonsterCharacter();

  engine::Component* monsterLocomotion() const { return _monsterLocomotion.get(); }
  engine::Component* spawnBehavior() const { return _spawnBehavior.get(); }
  /// The spawn behaviour (a component implementing I_MonsterSpawnBehavior), for spawners that add one.
  void set_spawnBehavior(engine::Component* behaviour) { _spawnBehavior = behaviour; }
  bool isEngaged() const { return _isEngaged; }
  void isEngaged(bool engaged) { _isEngaged = engaged; }
  /// The ability brain when it is a MonsterAbilityBrain, else null.
  MonsterAbilityBrain* monsterBrain() const;

  /// Activates the monster, parks it out of the playing area, registers it, sets the engagement and
  /// starts the per-frame engagement check. The spawner and link may be null.
  void Deploy(bool beginEngaged, engine::Object* myMonsterSpawner_couldBeNull, engine::Object* spawnLink_couldBeNull,
              bool deployQuietly);
  /// The spawner that deployed the monster (null when none was given).
  engine::Component* creatorSpawner() const { return _creatorSpawner.get(); }
  void set_creatorSpawner(engine::Component* spawner) { _creatorSpawner = spawner; }
  /// True from zero health until the monster is gone.
  bool isDeathCleanupRunning() const { return _deathCleanupStarted; }
  /// The gold paid for this monster's kill (0 until paid).
  int32_t goldPaid() const { return _goldPaid; }

  void describeFields(engine::FieldVisitor& v) override;

  static constexpr float kEngageDistance = 10.0f;

 protected:
  void OnDestroy_callback() override;
  void CharacterAwake() override {}
  void OnZeroHealth() override;
  void OnSceneRestart() override;

  virtual void OnDeployFinal(bool /*deployQuietly*/) {}
  /// The engagement check, each frame from the deploy until the knight first comes within 10 m.
  void verify_notEngaged();
  /// The kill reward; called once from the death cleanup.
  virtual void OnSlained_GiveRewards();
  /// Starts the death cleanup (once).
  void startDeathCleanup();
  /// Hands the monster to its spawn behaviour, which calls `onComplete` when spawning completes;
  /// without a spawn behaviour it is called at once.
  void beginSpawning(const Callback0& onComplete);

  engine::Handle<engine::Component> _monsterLocomotion;
  engine::Handle<engine::Component> _spawnBehavior;
  engine::Handle<engine::Component> _creatorSpawner;
  bool _isEngaged = false;

 private:
  static engine::Sequence DeathCleanup(engine::Handle<MonsterCharacter> self);
  bool _engagementCheckRegistered = false;
  bool _deathCleanupStarted = false;
  bool _rewardPaid = false;
  int32_t _goldPaid = 0;
};

class MonsterChar_with_ui_ChargeSlot : public MonsterCharacter, public I_ChargeSlotCharacter {
 public:
  CharacterNameplate* getNameplate() const;
  void assignNameplate(CharacterNameplate* nameplate);
  void forgetNameplate() { _nameplate = {}; }

  I_AbilityChargeSlot* chargeSlot_ofNameplate() override;

 protected:
  void CharacterUpdate() override {}
  void OnZeroHealth() override;
  void OnSceneRestart() override;

 private:
  void giveNameplateBack();
  engine::Handle<engine::Component> _nameplate;
};

/// A monster base for kinds without the matrix brain: at the end of its deploy it begins spawning
/// (at once complete without a spawn behaviour), and the end of spawning does nothing. No kind
/// derives from it yet.
class MobMonsterCharacter : public MonsterCharacter {
 public:
  void OnSpawnComplete() {}

 protected:
  void CharacterAwake() override {}
  void CharacterUpdate() override {}
  void OnDeployFinal(bool deployQuietly) override;
};

/// A boss base: zero health starts the death cleanup, as for any monster (the base's step). No
/// kind derives from it yet.
class BossCharacter : public MonsterCharacter {
 protected:
  void CharacterAwake() override {}
};

/// The monster every kind derives from: at the end of its deploy it begins spawning (and plays its
/// spawn sound unless deployed quietly); when spawning completes it starts its wander/chase/flee
/// controller and then its matrix brain. Without a spawn behaviour, spawning completes at once.
class SimpleMonster_for_MatrixAbilBrain : public MonsterChar_with_ui_ChargeSlot {
 public:
  engine::AssetRef<RandomAudioScriptableObj> _onSpawn_sound;

  WanderChaseFlee_MonsterLoco* chaserMonsterLoco() const;
  AbilBrain_MatrixBased* matrix_AbilBrain() const;
  bool spawnCompleted() const { return _spawnCompleted; }

  void OnSpawnComplete();
  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void CharacterAwake() override;
  void OnDeployFinal(bool deployQuietly) override;

 private:
  engine::Handle<engine::Component> _chaserMonsterLoco;
  engine::Handle<engine::Component> _matrix_AbilBrain;
  bool _spawnCompleted = false;
};

}  // namespace hw

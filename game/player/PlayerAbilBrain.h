// PlayerAbilBrain: the knight's ability brain. The action buttons hand it the catalogue entry the
// player fired; it refuses silently while the global or the ability's own cooldown runs or the
// knight is silenced, disoriented or feared; otherwise it makes the knight give up its touch path,
// starts the cooldowns, spawns the ability at the knight's right palm grip, sets the ability
// animation id, holds the knight still as the entry asks, tells the worn gear and remembers the
// use (at most 11 kept, oldest first).
//
// Channels: the recent channelled ability is ended when its progress reaches 1 (checked each
// frame), when the player taps (completeChanneling_playerAbil) or when something interrupts the
// knight (onTryInterrupt_MyChanneling). A non-channelled ability is never interrupted here. A
// channel whose ability is gone without being told to stop (a restart, its own end, or it was never
// made) releases the knight's holds and ends the channel animation in the next frame.
//
// Named parameters: for an ability class it adds the deltas of upgrade stages 0 .. n, where n is
// min(highest bought stage, scene difficulty counted from 0), never past the class's last stage.
// A missing progress entry counts as -1 (nothing added).
//
// Two companions: Module_Movement_and_Anim (the animation id and the movement holds) and
// PlayerAbil_HowToCreate (the pivot).
#pragma once

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/small_function.h"
#include "engine/core/sequence.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/presentation/anim/AnimParamId.h"

namespace engine {
class GameObject;
}

namespace hw {

class CharacterAbility;
class PlayerAbilBrain;
class PlayerCharacter;
class PlayerKnightLocomotion;

/// The ability animation and the knight's movement holds during an ability.
class Module_Movement_and_Anim {
 public:
  /// The animation id of an ability class, matched on its exact name; 0 for any other.
  static int32_t AbilType_to_anim_IDint(std::string_view abilityClassName);

  void InitMe_duringStart(PlayerAbilBrain* abilBrain, PlayerKnightLocomotion* playerLocomotion);
  void PlayAnim_usingAbil(AbilityClass abilityType, const AbilityInfo& abil_info);
  /// Holds by the recent entry's movement setting; released by time, the next use or a channel's end.
  void RestrictMovement_if_Needed();
  void ensure_noMovementRestrictions();
  void end_ChanellingAnim_if_need();
  /// Releases the holds once the game clock reaches a pending timed release.
  void UpdateMe();

  double autoRestore_movement_byTime() const { return _autoRestore_movement_byTime; }

 private:
  PlayerAbilBrain* brain() const;
  engine::Handle<PlayerAbilBrain> _playerAbilBrain;
  engine::Handle<PlayerKnightLocomotion> _playerLocomotion;
  double _autoRestore_movement_byTime = -9999;
  AnimParamId _animIdParam;  // kAnimIdParam in the knight's animator
  AnimParamId _channelFinalizeParam;  // kChannelFinalizeParam in the knight's animator
};

/// Where the knight's abilities are made: at its right palm grip.
class PlayerAbil_HowToCreate {
 public:
  explicit PlayerAbil_HowToCreate(PlayerAbilBrain* myBrain);
  /// The pivot is the owner's right palm grip (null when unset); no speech, delay 0.3 s.
  engine::GameObject* HowToCreate(AbilityClass abilType, float& speechDelay) const;

 private:
  engine::Handle<PlayerAbilBrain> _myBrain;
};

class PlayerAbilBrain : public AbilityBrain {
 public:
  static constexpr size_t kHistoryLimit = 11;

  /// What the brain reads of the local player's abilities record: the eight equipped names (slot
  /// order, an empty slot as none) and an ability's highest bought stage (none: no progress saved).
  /// The stage reader runs at every use (the parameter fill), so both are engine SmallFunctions:
  /// setting, copying and calling them stays off the heap. The names are read in place, null when
  /// there is no record (valid until the record changes or is replaced: read them again after that).
  struct Records {
    engine::SmallFunction<const std::vector<std::optional<std::string>>*()> equippedNames;
    engine::SmallFunction<std::optional<int32_t>(const std::string& inGameName)> maxBoughtStage;
  };
  /// Replaces the record reader. Unset when the brain is created, it reads the local inventory.
  void set_playerAbilitiesInfo(Records records) { _playerAbilitiesInfo = std::move(records); }
  const Records& playerAbilitiesInfo() const { return _playerAbilitiesInfo; }
  /// Told at every use and channel change: (what happened, the ability's class). Unset when the
  /// brain is created, it tells the owner's gear holder (Notify_All_Gear_about_Ability).
  using GearNotice = engine::SmallFunction<void(int32_t whatHappened, AbilityClass abilClass)>;
  enum GearNotification : int32_t {
    abil_is_charging = 0,
    abil_is_used = 1,
    abil_channeling_started = 2,
    abil_channeling_ended = 3,
    abil_got_interrupted = 4
  };
  void set_gearNotice(GearNotice notice) { _gearNotice = std::move(notice); }

  // Uses ---------------------------------------------------------------------------------------------
  void useAbility(const AbilityInfo& abil_info);
  bool isAllowedToAbil(const AbilityInfo& whichAbil) const;
  void completeChanneling_playerAbil();
  bool try_complete_ChanelledAbil(bool force_instantComplete, Character* interrupterChar);
  float Give_AbilityChanneled_Progress01();
  /// The recent uses, oldest first (a new list; destroyed abilities read as null).
  std::vector<CharacterAbility*> usedAbilsHistory_past10() const;
  size_t historySize() const { return _usedAbilsHistory_past10.count; }
  PlayerCharacter* OWNER_asPlayer() const;
  PlayerKnightLocomotion* playerLocomotion() const;
  bool chanelledAbil_askedToStop() const { return _chanelledAbil_askedToStop; }
  int32_t currentAnim_stateMachineHash() const { return _currentAnim_stateMachineHash; }
  Module_Movement_and_Anim& moveRestrict_and_Anims() { return _MoveRestrict_and_Anims; }
  /// A restart starts the knight's fresh life: its history of uses is emptied and every ability
  /// is ready (no cooldown of the last life, no global cooldown).
  void OnSceneRestarted() {
    _usedAbilsHistory_past10.clear();
    abilCooldowns().ResetAll();
  }

  // AbilityBrain ---------------------------------------------------------------------------------------
  void Init() override {}
  bool onTryInterrupt_MyChanneling(Character* interrupterChar, float timePenalty) override;
  void tell_which_abilities_i_can_use(std::vector<const AbilityInfo*>& out) override;
  void OnAbilAnims_Started(int stateMachine_hash) override { _currentAnim_stateMachineHash = stateMachine_hash; }
  void OnAbilAnims_Stopped(int) override { _currentAnim_stateMachineHash = 0; }
  void internal_fill_ExtraParams_forAbility(AbilityParamTable& table, AbilityClass abilityClass) override;

  engine::Handle<PlayerKnightLocomotion> _playerLocomotion;

  void describeFields(engine::FieldVisitor& v) override;

 protected:
  void onCreated() override;
  void onDestroyed() override;

 private:
  void OnUpdate();
  void release_ifChannelVanished();
  void tellGear(int32_t whatHappened, AbilityClass abilClass) const;
  bool recentIsLive() const;

  engine::Handle<PlayerCharacter> _OWNER_as_player;
  Module_Movement_and_Anim _MoveRestrict_and_Anims;
  std::optional<PlayerAbil_HowToCreate> _abilsHowToCreate;
  bool _chanelledAbil_askedToStop = false;
  /// The last kHistoryLimit uses, oldest first, in place: a use past the limit takes the oldest
  /// one's slot (a deque's pop and push walked into new blocks now and then).
  struct UseHistory {
    std::array<engine::Handle<CharacterAbility>, kHistoryLimit> slots{};
    size_t first = 0, count = 0;
    void push(CharacterAbility* ability);
    const engine::Handle<CharacterAbility>& operator[](size_t i) const { return slots[(first + i) % slots.size()]; }
    void clear() {
      slots.fill({});
      first = count = 0;
    }
  };
  UseHistory _usedAbilsHistory_past10;
  int32_t _currentAnim_stateMachineHash = 0;
  GearNotice _gearNotice;
  Records _playerAbilitiesInfo;
  bool _registered = false;
};

}  // namespace hw

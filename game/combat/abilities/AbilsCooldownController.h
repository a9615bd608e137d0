// AbilsCooldownController: the cooldowns of one ability brain (each brain owns one). It keeps
//   - the remaining cooldown of every ability the owner used (no entry: ready), counted down in
//     Core's usual group by the owner's usable haste x frame time;
//   - a global cooldown that blocks every ability: 0.4 s after each use, 7 s after the player swaps
//     an equipped ability (unless more remains), and the penalty of an interrupt (unless less than
//     what remains);
//   - the classes of the last ten abilities used, newest first.
// The global cooldown is a sequence hosted on the brain; its first step runs inside the call that
// starts it, and at most one runs at a time. Both countdowns use game time, so they all but stop
// while the game is paused.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/object_memory_allocator.h"
#include "engine/core/sequence.h"
#include "game/combat/abilities/AbilityInfo.h"
#include "game/foundation/FastFunc.h"

namespace hw {

class AbilityBrain;
class Character;

class AbilsCooldownController {
 public:
  /// Told on every step of the global cooldown with (remaining seconds, progress 0..1).
  using GlobalProgressCallback = engine::Multicast<void(float remainingSec, float progress01)>;

  /// The global cooldown after each use (seconds).
  static constexpr float _globalCooldown_dur = 0.4f;
  /// The global cooldown after an ability swap (seconds).
  static constexpr float kSwapGlobalCooldown = 7.0f;
  static constexpr size_t kHistoryCapacity = 10;

  AbilsCooldownController();
  ~AbilsCooldownController();
  AbilsCooldownController(const AbilsCooldownController&) = delete;
  AbilsCooldownController& operator=(const AbilsCooldownController&) = delete;

  /// Only the first call acts: stores the owner and the brain and joins Core's usual group.
  void Init_ifNeeded(Character* ownerCharacter, AbilityBrain* abilsBrain);
  /// Leaves Core's usual group (the brain's destroyed step).
  void Deinit_ifNeeded();
  bool initialized() const { return _initialized; }
  Character* character_Null_ifNotInit() const;

  /// Records a use: history, the ability's own cooldown from its catalogue value, and a fresh
  /// 0.4 s global cooldown.
  void Notify_willInvokeAbility(const AbilityInfo& abil_info);
  /// An interrupt penalty: nothing when `timePenalty` is below the remaining global cooldown,
  /// otherwise the global cooldown restarts at `timePenalty`. The entry is not used.
  void Notify_abilInterrupted(const AbilityInfo* abil_info_interruped, float timePenalty);
  /// The player swapped an equipped ability: its cooldown is dropped, and the global cooldown
  /// becomes 7 s unless more than 7 s remain.
  void OnPlayer_changed_Ability(const AbilityInfo* unequippedAbil);

  /// A fresh start (the knight's in-place restart): every ability ready, the history empty, the
  /// global cooldown over (its subscribers are told 0 s remaining, progress 1).
  void ResetAll();

  bool isGlobalCooldown() const { return _globalCooldown > 0.0f; }
  /// Remaining seconds; 0 without an entry.
  float getAbilCooldown(const AbilityInfo& info) const;
  bool isAbil_onCooldown(const AbilityInfo& info) const { return getAbilCooldown(info) > 0.0f; }
  /// Only for an ability with an entry: adds the value; an entry at or below 0 is removed.
  void addToCooldown(const AbilityInfo& info, float positiveOrNegative_valToAdd);

  /// The given abilities without remaining cooldown, in their order (a new list).
  std::vector<const AbilityInfo*> filterList_notOnCooldown(std::span<const AbilityInfo* const> infos) const;
  std::vector<const AbilityInfo*> Abils_notOnCooldown(std::span<const AbilityInfo* const> infos) const {
    return filterList_notOnCooldown(infos);
  }
  /// -1 when the controller holds no more cooldown entries than `infos` holds abilities (the
  /// documented rule); otherwise the index of a random ability of `infos` that is not on
  /// cooldown, or -1 when every one is.
  int32_t rndAbil_notOnCooldown(std::span<const AbilityInfo* const> infos) const;

  /// A copy of the history, newest first.
  std::vector<AbilityClass> history_of_UsedAbils_cpy() const {
    return {_history_of_UsedAbils.begin(), _history_of_UsedAbils.end()};
  }
  /// The history itself, newest first (valid until the next use is recorded).
  std::span<const AbilityClass> history_of_UsedAbils() const { return _history_of_UsedAbils; }
  int32_t cooldownEntryCount() const { return static_cast<int32_t>(_invokedAbils_andRemainingCooldown.size()); }

  float globalCooldown() const { return _globalCooldown; }
  void set_globalCooldown(float v) { _globalCooldown = v; }
  float globalCooldownPcnt01() const { return _globalCooldownPcnt01; }
  void set_globalCooldownPcnt01(float v) { _globalCooldownPcnt01 = v; }
  GlobalProgressCallback& onGlobalCdwn_progress() { return _onGlobalCdwn_progress; }

  /// The per-frame countdown (Core's usual group while initialised).
  void UpdatedByCore();

 private:
  void restartGlobalCooldown(float duration);
  void stopGlobalCooldown();
  float usableHaste() const;
  float frameTime() const;
  /// The cooldown sequence over `duration`. `scaleByHaste`: steps grow by usable haste x frame
  /// time and the remaining value is divided by it; `serveGlobal` false leaves the two global
  /// fields alone. The three operations above use (false, true).
  static engine::Sequence cooldownSequence(AbilsCooldownController* self, engine::Handle<AbilityBrain> host,
                                           float duration, bool scaleByHaste, bool serveGlobal);

  bool _initialized = false;
  /// Remaining cooldown per used ability (catalogue entries live as long as the catalogue). Near
  /// the front: the per-frame countdown asks it first, and usually it is empty. Both lists live in
  /// the object memory (every character with abilities has them, made at each spawn).
  engine::ObjectMemoryList<std::pair<const AbilityInfo*, float>> _invokedAbils_andRemainingCooldown;
  engine::Handle<Character> _character_Null_ifNotInit;
  engine::Handle<AbilityBrain> _abilsBrain;
  engine::SequenceHandle _globalCooldown_routine;
  float _globalCooldown = 0.0f;
  float _globalCooldownPcnt01 = 0.0f;
  GlobalProgressCallback _onGlobalCdwn_progress;
  engine::ObjectMemoryList<AbilityClass> _history_of_UsedAbils;
  Callback0 _updateCallback;
};

}  // namespace hw

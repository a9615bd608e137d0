// CharacterStats: the stat block of one character: raw current, maximum and pending stat vectors,
// the level curves that turn raw quantities into usable values, the temporary extras and shields,
// and the taken and dealt histories.
//
// Rules:
// - Stats are stored as raw quantities; rules use usable values (the curve of the character's level).
// - Health changes reach the block only through StatChangeTools, inside the character's frame step:
//   they are collected in the pending vector, shown as floating numbers, then committed once per
//   frame (scaled by the combined current coefficients, clamped to 0 and the raw maximum).
//   The commit is keyed on the world's frame number: only changes that arrived in this frame are
//   committed by this frame's commit.
// - After a commit every raw current quantity lies in [0, raw maximum]; temporary extras may leave
//   a current quantity above its maximum between commits.
// - The three redraw requests are raised here and cleared by the health bar that redraws them.
// - The block lives in the character's shared combat data and may outlive the character: it holds
//   its owner as a checked reference and reads curves at the level it was last set up with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "game/combat/CharStatsCurves.h"
#include "game/combat/CombatClock.h"
#include "game/combat/CombatInterfaces.h"
#include "game/combat/HealthChange_AbilOutput.h"
#include "game/combat/StatChanges_History.h"
#include "game/combat/StatsExtras.h"
#include "game/combat/stats.h"
#include "game/foundation/FunctionPointers.h"

namespace hw {

/// One floating number request: the usable amount, where it rises from, damage or healing.
struct FloatingHealthNumber {
  int number = 0;
  glm::vec3 position{0.0f};
  bool isDamage = false;
};

class CharacterStats {
 public:
  /// Shows one floating number; installed by the composition root (the UI lives above combat).
  using FloatingNumberRiser = void (*)(const FloatingHealthNumber& number);
  /// Class-wide; null uninstalls. Returns the riser that was installed before.
  static FloatingNumberRiser setFloatingNumberRiser(FloatingNumberRiser riser);

  explicit CharacterStats(CombatClock& clock);
  CharacterStats(const CharacterStats&) = delete;
  CharacterStats& operator=(const CharacterStats&) = delete;

  // Set-up (by the owning character) -------------------------------------------------------------
  /// Stores the owner; makes the pending vector, the extras and the two archives; binds the clock
  /// to the owner's world.
  void InitReferences(I_CombatCharacter& myCharacter);
  /// Resets the current and maximum vectors to the level's starting values (haste kinds: current
  /// 0, maximum 1). Temporary entries are untouched. The flag makes no difference.
  void maxAndCurr_fromStartingStats(bool onlyClamp_CurrValues);
  void setup_maxAndCurr(StatName statName, bool onlyClamp_CurrValues);
  /// InitReferences, the reset, all three redraw requests.
  void Init(I_CombatCharacter& myCharacter);
  /// The reset (at the owner's current level) and all three redraw requests.
  void ReInit();
  bool isInitialized() const { return _isInitialized; }

  /// The character template's curve asset (shared, read only). Null reads as the empty asset.
  void set_statConversionCurves(std::shared_ptr<const CharStatsCurves> curves) {
    _statConversionCurves = std::move(curves);
    clearUsableMemos();
  }
  const CharStatsCurves& statConversionCurves() const;

  // Reading -----------------------------------------------------------------------------------------
  /// Raw current quantity times the combined current coefficient; -1 before the vectors exist.
  float getCurrent_stat(StatName stat_name) const {
    // Without coefficients the combined one is exactly 1: the raw quantity is the answer.
    if (_current_stats && (!_isInitialized || _statsExtras->curr_tempChangeCoeffs().empty()))
      return (*_current_stats)[stat_name];
    return getCurrent_stat_withCoeffs(stat_name);
  }
  /// Raw maximum times the combined maximum coefficient; -1 before the vectors exist.
  float get_statMaximum(StatName stat_name) const {
    // Without coefficients the combined one is exactly 1: the raw quantity is the answer.
    if (_stats_maximums && (!_isInitialized || _statsExtras->max_tempChangeCoeffs().empty()))
      return (*_stats_maximums)[stat_name];
    return get_statMaximum_withCoeffs(stat_name);
  }
  /// The value of the level's curve of the stat at x = statQuantity.
  float stat_toUsableValue(StatName stat_name, float statQuantity) const {
    // The remembered value while the curve and the quantity are the same (see UsableMemo).
    const int ix = statIndex(stat_name);
    if (ix >= 0) {
      const UsableMemo& m = usableMemo(ix);
      if (m.graph && m.quantity == statQuantity && m.revision == m.graph->revision()) return m.value;
    }
    return stat_toUsableValue_fromCurve(stat_name, statQuantity);
  }
  float currStat_toUsableValue(StatName stat_name) const {
    return stat_toUsableValue(stat_name, getCurrent_stat(stat_name));
  }
  float maxStat_toUsableValue(StatName stat_name) const {
    return stat_toUsableValue(stat_name, get_statMaximum(stat_name));
  }
  /// getCurrent_stat / get_statMaximum, on raw quantities; a maximum of 0 or less counts as 1.
  float stat_pcntOfMax(StatName statName) const {
    float max = get_statMaximum(statName);
    if (max <= 0) max = 1.0f;
    return getCurrent_stat(statName) / max;
  }
  /// The raw vectors (without coefficients); null before they exist.
  const stats* current_stats() const { return _current_stats ? &*_current_stats : nullptr; }
  const stats* stats_maximums() const { return _stats_maximums ? &*_stats_maximums : nullptr; }
  const stats& stats_changes() const { return _stats_changes; }
  /// The level the curves are read at: the owner's level at the latest Init, ReInit or reset (the
  /// character re-derives its stats on every level change, so this is its current level).
  int32_t level_1based() const;

  // Temporary modifiers and shields (ignored, with a warning, before InitReferences) --------------
  void Add_a_tempChange(const StatRequestor& requestor_obj, StatName stat_name, float value_to_APPEND, float duration);
  void Rmv_a_tempChange(const StatRequestor& requestor_obj, StatName stat_name);
  void tryRmv_TempChange_forType(std::type_index requestorType, StatName stat_name);
  void Set_tempChange_Coeff(const StatRequestor& requestor_obj, StatName stat_name, float value_to_substituteWith,
                            float duration);
  void Rmv_a_tempChange_Coeff(const StatRequestor& requestor_obj, StatName stat_name);
  void tryRmv_TempChangeCoeff_forType(std::type_index requestorType, StatName stat_name);
  void Add_a_statAbsorb(const StatRequestor& requestor_obj, StatName stat_name, float absorb_to_APPEND, float duration);
  void Forget_a_statAbsorb(const StatRequestor& requestor_obj, StatName stat_name);
  void Rmv_a_statAbsorb_byObjType(std::type_index requestorObj_type, StatName stat_name);
  void Forget_ALL_statAbsorbs_by_allObjects();
  float get_statAbsorb_forDisplay_in_UI(StatName stat_name, bool includeNegative, bool includePositive) const;
  /// The extras; null before InitReferences.
  const StatsExtras* statsExtras() const { return _statsExtras ? &*_statsExtras : nullptr; }
  StatsExtras* statsExtras() { return _statsExtras ? &*_statsExtras : nullptr; }

  /// Adds to the raw maximum without any clamping.
  void add_to_maxStat(StatName statName, float value);

  /// Adds a listener told of committed changes of a stat (a function added twice is called twice).
  void register_for_onStatChange_suffered(StatName statName, const engine::Delegate<void(float)>& functionToCall);

  // Frame operations (by the owning character, in its frame step) ---------------------------------
  /// Expiry sweep of the extras, then pruning of the taken and the dealt archive.
  void UpdateMeEveryFrame() {
    // Usually none of the three is due; they all read this block's clock, so one reading of the
    // time tells.
    const float now = _clock->now();
    if (_isInitialized &&
        (_statsExtras->isDue(now) || _statTaken_Archive->isDue(now) || _statDealt_Archive->isDue(now)))
      upkeep();
  }
  /// Shows the pending health change as a floating number when the owner's kind shows it (damage on
  /// monsters, healing on villagers and the knight); returns what was shown.
  std::optional<FloatingHealthNumber> INTERNAL_visualize_health_changes(glm::vec3 pos);
  /// Commits this frame's pending changes (see the block comment) and clears them.
  void INTERNAL_CommitChanges_andClear();

  /// The floating number of a pending health change `h` for a character of `kind`, or nothing.
  /// `usableAmount` is the usable value of |h|.
  static std::optional<FloatingHealthNumber> floatingNumber_for(float h, float usableAmount, CombatantKind kind,
                                                                glm::vec3 position);

  // History reading ------------------------------------------------------------------------------
  float history_fromPast(const HistoricalRetreival_Argument& arg, StatRetreivalKind taken_or_dealt) const;
  const Stat_Archive* statTaken_Archive() const { return _statTaken_Archive ? &*_statTaken_Archive : nullptr; }
  const Stat_Archive* statDealt_Archive() const { return _statDealt_Archive ? &*_statDealt_Archive : nullptr; }

 private:
  friend class StatsExtras;
  friend class StatChangeTools;

  // Called only by StatChangeTools.
  void Add_hp_Change_and_absorb_it_ifNeeded(const HealthChange_AbilOutput& change, glm::vec3 incomingImpact_dir) {
    // Every tick's change comes here: without a shield to ask, the change is added as it is.
    const float v = change.healthChange;
    if ((!change.absorbChange_ifPossible || !_statsExtras || _statsExtras->stats_Absorbs().empty()) && v == v) {
      _statsChanges_recentImpactDir = incomingImpact_dir;
      _statChangeDone_frame = _clock->frame();
      _stats_changes.set(StatName::health, _stats_changes[StatName::health] + v);
      return;
    }
    add_hp_Change_viaShields(change, incomingImpact_dir);
  }
  /// The whole of Add_hp_Change_and_absorb_it_ifNeeded (shields, and the redraw requests when
  /// they took a part).
  void add_hp_Change_viaShields(const HealthChange_AbilOutput& change, glm::vec3 incomingImpact_dir);
  void StoreOriginalChanges_asHistory(const engine::Object& causingAbility, StatName stat_name, float valueOfChange,
                                      StatRetreivalKind takenOrDealt) {
    if (Stat_Archive* a = archive(takenOrDealt)) a->StoreChanges_asHistory(causingAbility, stat_name, valueOfChange);
  }
  void StoreChangeBoosts_asHistory(const engine::Object& generator, StatName stat_name, float valueOfChange,
                                   StatRetreivalKind takenOrDealt) {
    if (Stat_Archive* a = archive(takenOrDealt)) a->StoreBoost_asHistory(generator, stat_name, valueOfChange);
  }
  void StoreChangeDampenings_asHistory(const engine::Object& generator, StatName stat_name, float valueOfChange,
                                       StatRetreivalKind takenOrDealt) {
    if (Stat_Archive* a = archive(takenOrDealt)) a->StoreDampening_asHistory(generator, stat_name, valueOfChange);
  }
  Stat_Archive* archive(StatRetreivalKind kind) {
    std::optional<Stat_Archive>& a = kind == StatRetreivalKind::Dealt ? _statDealt_Archive : _statTaken_Archive;
    return a ? &*a : nullptr;
  }
  const Stat_Archive* archive(StatRetreivalKind kind) const { return const_cast<CharacterStats*>(this)->archive(kind); }

  /// Forwards the floating number to the riser the composition root installed (the UI's
  /// CoreUI::riseFloatingNumber with the pop-in-then-downscale style); nothing without one.
  static void riseFloatingNumber_viaCoreUI(const FloatingHealthNumber& number);

  float getCurrent_stat_withCoeffs(StatName stat_name) const;
  float get_statMaximum_withCoeffs(StatName stat_name) const;
  /// The whole of UpdateMeEveryFrame (each part checks again whether it is due).
  void upkeep();
  /// Reads the curve and remembers the value for the next read.
  float stat_toUsableValue_fromCurve(StatName stat_name, float statQuantity) const;

  I_CombatCharacter* owner() const { return _myCharacterObj.get() ? _myCharacter : nullptr; }
  bool extrasReady(const char* operation) const;

  /// The latest usable value read per named stat, kept while its curve (same graph, same
  /// revision) and the quantity stay the same: every tick reads the target's armour, every frame
  /// step reads its health three times and the locomotion its movement speed. A read with the same
  /// quantity asks only the remembered graph's revision: the curve set is held here and its graphs
  /// stay in place while it lives, and whatever changes which graph a stat reads (another curve
  /// set, another level) clears every memo.
  struct UsableMemo {
    const VertexGraph* graph = nullptr;
    unsigned revision = 0;
    float quantity = 0;
    float value = 0;
  };
  static constexpr int kMovementSpeedIx = statIndex(StatName::movement_speed);
  static_assert(statIndex(StatName::health) == 0 && kMovementSpeedIx == kStatCount - 1);
  /// The memo of stat index `ix` (0 .. 6): health's and movement speed's sit with the fields
  /// every frame reads.
  UsableMemo& usableMemo(int ix) const {
    if (ix == 0) return _healthMemo;
    if (ix == kMovementSpeedIx) return _movementSpeedMemo;
    return _otherMemos[static_cast<size_t>(ix - 1)];
  }
  void clearUsableMemos() {
    _healthMemo = {};
    _movementSpeedMemo = {};
    _otherMemos = {};
  }
  /// Sets the level the curves are read at (clearing the memos when it changes).
  void setUpLevel(int32_t level_1based) {
    if (level_1based != _setUpLevel_1based) clearUsableMemos();
    _setUpLevel_1based = level_1based;
  }

  // Member order: what a frame reads comes first, on as few cache lines as the sizes allow (the
  // combat data puts its clock just before and starts on a line):
  // - the clock, the frame of the latest change, the pending vector, the flags;
  // - the current and the maximum vector (the fight zone's health fractions read both);
  // - health's and movement speed's memos (the locomotion reads the latter), and the taken
  //   archive, whose due check leads it;
  // - then, after the owner's reference (which places the extras' end on a line), the extras,
  //   which end with the two coefficient maps and their due check, and the dealt archive, whose
  //   due check leads it.
  CombatClock* _clock;
  int64_t _statChangeDone_frame = -1;  ///< the frame in which the latest pending change arrived
  stats _stats_changes{0.0f};
  /// Set by InitReferences, which also makes the extras and the two archives: while it is set
  /// they exist (they are never taken away), so the frame asks this flag, not each of them.
  bool _isInitialized = false;

 public:
  /// Redraw requests: raised here, cleared by the health bar after it redraws.
  bool _health_UIupdate = true;
  bool _healingAbsorb_UIupdate = true;
  bool _dmgAbsorb_UIupdate = true;

 private:
  std::optional<stats> _current_stats;
  std::optional<stats> _stats_maximums;
  mutable UsableMemo _healthMemo{};
  mutable UsableMemo _movementSpeedMemo{};
  /// Bit i set once stat i has a listener (listeners are never taken away): the commit asks only
  /// those.
  uint32_t _listenedStats = 0;
  // Made by InitReferences; held in place (no indirection in the per-frame upkeep).
  std::optional<Stat_Archive> _statTaken_Archive;
  engine::Handle<engine::Object> _myCharacterObj;  ///< the owner's object (checked)
  I_CombatCharacter* _myCharacter = nullptr;       ///< dereferenced only while _myCharacterObj resolves
  std::optional<StatsExtras> _statsExtras;
  std::optional<Stat_Archive> _statDealt_Archive;
  int32_t _setUpLevel_1based = -1;  ///< the owner's level at the latest Init/ReInit (set through setUpLevel)
  std::shared_ptr<const CharStatsCurves> _statConversionCurves;
  std::array<FloatArgFunctionPointer, kStatCount> _OnStatChange_Suffered;
  mutable std::array<UsableMemo, kStatCount - 2> _otherMemos{};

 public:
  /// The normalized direction of the latest health change that arrived.
  glm::vec3 _statsChanges_recentImpactDir{0.0f};
};

}  // namespace hw

// StatsExtras: the temporary modifiers of one stat block: additive changes, coefficients and
// absorb shields, each entry a whole stat vector of one requestor under one expiry.
// - Additive changes are added into the block's raw current and maximum vectors at once and
//   remembered, so that removing them subtracts exactly what was added.
// - Coefficients are never written into the vectors: readers multiply by the combined coefficient
//   of a stat and the commit scales pending changes by it.
// - Shields take incoming health changes before they reach the pending vector: a positive shield
//   absorbs damage, a negative one healing. Only health shields ever absorb.
// Maps keep insertion order (oldest requestor first). Expiries are game times; exactly -1 means
// "until removed", any other expiry earlier than now has expired. The stat block runs the sweep in
// each of its character's frame steps that is not skipped for pause.
#pragma once

#include <array>
#include <typeindex>
#include <utility>
#include <vector>

#include "game/combat/CombatClock.h"
#include "game/combat/StatRequestor.h"
#include "game/combat/stats.h"

namespace hw {

class CharacterStats;
class CombatSpares;

enum class curr_or_max { fromCurrent = 0, fromMaximum = 1 };

/// Requestor to entry, in insertion order.
class StatsByRequestor {
 public:
  using Entry = std::pair<StatRequestor, statsObj_and_lastsUntil>;

  statsObj_and_lastsUntil* find(const StatRequestor& r) {
    for (Entry& e : _entries)
      if (e.first == r) return &e.second;
    return nullptr;
  }
  const statsObj_and_lastsUntil* find(const StatRequestor& r) const {
    return const_cast<StatsByRequestor*>(this)->find(r);
  }
  /// The requestor's entry, created (filled with `defaultValue`) when missing. The first entry of
  /// an empty map takes a list from `spares` when given (else room for 15 entries from the heap).
  statsObj_and_lastsUntil& getOrCreate(const StatRequestor& r, float defaultValue, float lastsUntil,
                                       CombatSpares* spares = nullptr);
  bool erase(const StatRequestor& r);
  bool contains(const StatRequestor& r) const { return find(r) != nullptr; }
  size_t size() const { return _entries.size(); }
  bool empty() const { return _entries.empty(); }
  void clear() { _entries.clear(); }
  /// Gives the storage of an empty map to `spares` (nothing without spares or entries left).
  void releaseIfEmpty(CombatSpares* spares);
  const std::vector<Entry>& entries() const { return _entries; }
  std::vector<Entry>& entries() { return _entries; }

 private:
  std::vector<Entry> _entries;
};

class StatsExtras {
 public:
  StatsExtras(CharacterStats& myCharStats, const CombatClock& clock) : _myCharStats(myCharStats), _clock(&clock) {}
  StatsExtras(const StatsExtras&) = delete;
  /// Gives the maps' storage to the world's combat spares (when it has them).
  ~StatsExtras();
  StatsExtras& operator=(const StatsExtras&) = delete;

  // Additive changes ---------------------------------------------------------------------------
  /// Adds `tempChange_to_APPEND` to the raw current and maximum quantity of a named stat, each
  /// part limited so that it never takes its quantity below 0, and records each non-zero part.
  void Add_a_tempChange(const StatRequestor& requestor_obj, StatName stat_name, float tempChange_to_APPEND,
                        float duration);
  /// Undoes and forgets the requestor's change of a stat (`unknown`: of every stat). The undo is
  /// not limited: a quantity may go below 0.
  void Rmv_a_tempChange(const StatRequestor& requestor_obj, StatName stat_name);
  /// The same for every requestor of exactly that type (type objects of it included).
  void tryRmv_TempChange_forType(std::type_index requestorType, StatName statName);

  // Coefficients -------------------------------------------------------------------------------
  /// Sets the requestor's coefficient of a named stat in both coefficient maps (replacing), and
  /// restarts the entry's expiry. Values of 0 or less are stored as given.
  void Set_tempChange_Coeff(const StatRequestor& requestor_obj, StatName stat_name, float value_toSubstituteWith,
                            float duration);
  void Rmv_a_tempChange_Coeff(const StatRequestor& requestor_obj, StatName stat_name);
  void tryRmv_tempChangeCoeff_forType(std::type_index requestorType, StatName statName);
  /// The product of the coefficients below 1 times (1 + the sum of the excesses of those above 1);
  /// coefficients of exactly 1 are neutral; none gives 1.
  float Get_Combined_TempChange_Coeffs(StatName stat_name, curr_or_max how) const;
  /// Multiplies every non-zero entry by its stat's combined current coefficient.
  void INTERNAL_deflate_statChanges(stats& statChanges) const;

  // Absorb shields -----------------------------------------------------------------------------
  void Add_a_statAbsorb(const StatRequestor& requestor_obj, StatName stat_name, float absorb_to_APPEND, float duration);
  void Rmv_a_statAbsorb(const StatRequestor& requestor_obj, StatName stat_name);
  /// Removes the shields of every requestor object of exactly that type (type objects are not found).
  void Rmv_a_statAbsorb_byObjType(std::type_index requestorObj_type, StatName stat_name);
  void Rmv_ALL_statAbsorbs_by_allObjects() { _stats_Absorbs.clear(); }
  /// Takes a change through the shields, oldest requestor first (see the block comment).
  void Absorb_a_Change_ifNeeded(StatName statName, float& changeToAbsorb);
  float get_statAbsorb_forDisplay_in_UI(StatName statName, bool includeNegative, bool includePositive) const;

  // Upkeep -------------------------------------------------------------------------------------
  /// The expiry sweep. Flags: an expired change or coefficient entry with a health value; an
  /// expired negative, respectively positive, health shield.
  void UpdateMeEveryFrame(bool& healthEntry_removed_, bool& negStatAbsorb_removed_, bool& posStatAbsorb_removed_) {
    healthEntry_removed_ = negStatAbsorb_removed_ = posStatAbsorb_removed_ = false;
    if (!isDue(_clock->now())) return;  // nothing can have expired yet
    sweep(healthEntry_removed_, negStatAbsorb_removed_, posStatAbsorb_removed_);
  }
  /// Whether the sweep has anything to do at game time `now` (the extras' clock's time).
  bool isDue(float now) const { return _earliestTimedExpiry < now; }
  /// Requestors copied out of a map, so the map can change while they are walked: up to eight
  /// inline (no allocation, as in a frame of play), any more in a list.
  class RequestorKeys {
   public:
    void push(const StatRequestor& r) {
      if (count_ < inline_.size())
        inline_[count_++] = r;
      else
        more_.push_back(r);
    }
    template <typename F>
    void each(F&& f) const {
      for (size_t i = 0; i < count_; ++i) f(inline_[i]);
      for (const StatRequestor& r : more_) f(r);
    }
    size_t size() const { return count_ + more_.size(); }

   private:
    std::array<StatRequestor, 8> inline_{};
    size_t count_ = 0;
    std::vector<StatRequestor> more_;
  };
  /// The requestors of a map whose run-time type is exactly `t` (and, when asked, the type object `t`).
  static RequestorKeys getKeys_ofType(const StatsByRequestor& dic, std::type_index t, bool includeTypeObjects = true);

  // Inspection ----------------------------------------------------------------------------------
  const StatsByRequestor& curr_tempChanges() const { return _curr_tempChanges; }
  const StatsByRequestor& max_tempChanges() const { return _max_tempChanges; }
  const StatsByRequestor& curr_tempChangeCoeffs() const { return _curr_tempChangeCoeffs; }
  const StatsByRequestor& max_tempChangeCoeffs() const { return _max_tempChangeCoeffs; }
  const StatsByRequestor& stats_Absorbs() const { return _stats_Absorbs; }

 private:
  void Append_value_intoDic(StatsByRequestor& dic, const StatRequestor& requestor_obj, StatName stat_name,
                            float value_to_APPEND, float duration);
  void set_value_intoDic(StatsByRequestor& dic, const StatRequestor& requestor_obj, StatName stat_name,
                         float value_to_plug, float duration, float defaultVals_if_wasNoEntryYet);
  static void Rmv_a_value_fromDic(StatsByRequestor& dic, const StatRequestor& requestor_obj, float empty_stat_value,
                                  StatName stat_name);
  static void forgetRequestor_ifPossible(StatsByRequestor& dic, const StatRequestor& requestor_obj,
                                         float empty_stat_value);
  static void r_tmp(stats& vec, const StatsByRequestor& dic, const StatRequestor& requestor_obj, StatName stat_name);
  static void rmv_tmp_forType(stats& vec, StatsByRequestor& dic, std::type_index t, StatName stat_name);
  /// Collects the requestors of a map whose entries have expired at `now`, appending new ones to
  /// `out` (each requestor once) and setting the flags from their health values.
  static void Find_ObsoleteKeys_inDic(const StatsByRequestor& dic, float now, std::vector<StatRequestor>& out,
                                      bool& negativHealth_removed_, bool& positiveHealth_removed_);
  bool vectorsReady(const char* operation) const;
  void sweep(bool& healthEntry_removed_, bool& negStatAbsorb_removed_, bool& posStatAbsorb_removed_);

  CharacterStats& _myCharStats;
  const CombatClock* _clock;
  StatsByRequestor _curr_tempChanges;
  StatsByRequestor _max_tempChanges;
  StatsByRequestor _stats_Absorbs;
  /// The sweep's list of expired requestors: in a world with combat spares lent by them for the
  /// sweep; without, kept here (no allocation per frame once grown).
  std::vector<StatRequestor> _obsoleteScratch;
  // Last: the fields the stat block reads every frame (it lays them beside its own).
  StatsByRequestor _max_tempChangeCoeffs;
  StatsByRequestor _curr_tempChangeCoeffs;
  /// Not later than the earliest timed expiry of any entry (+inf when none is timed): the sweep
  /// has nothing to do before then.
  float _earliestTimedExpiry = kNoTimedExpiry;
  static constexpr float kNoTimedExpiry = 3.0e38f;
  void noteExpiry(float e) {
    if (e != kLastsUntilRemoved && e < _earliestTimedExpiry) _earliestTimedExpiry = e;
  }
};

}  // namespace hw

// Enhancement coefficient tables. A character has a taken table (changes it receives) and a dealt
// table (changes its abilities cause). Each table files records under the initiating ability and
// under ability kinds (physical, magical, grim); a record filed under several kinds is shared
// between those maps. Maps keep insertion order (the order lookups return records in).
// A filed record is immutable: the table stores its own copy and hands out shared read-only
// references, so it knows every expiry and can skip the upkeep until something is due.
// Upkeep runs once per frame in Core's ability-enhancement group, before any change is computed.
// Storage: in a world with combat spares (CombatSpares) a kind's map takes a kept list at its first
// initiator and each initiator a kept record list, and both go back when they empty or the table
// ends, so a character's first coefficient in the middle of a fight asks nothing of the heap. The
// filed records sit in the object memory (engine/core/object.h), shared-pointer count included.
#pragma once

#include <cstddef>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object_memory_allocator.h"
#include "game/combat/AbilityGist.h"
#include "game/combat/CombatClock.h"
#include "game/combat/StatRequestor.h"
#include "game/combat/e_coeffs.h"

namespace hw {

class CombatSpares;

enum class StatChange_EnhancementType { Taken = 0, Dealt = 1 };

using eCoeffRef = std::shared_ptr<const e_coeffs>;

class Abil_StatChangeEnhancements {
 public:
  /// One initiator's records, at most one per stat, in insertion order.
  class StatNames_toEnhancementCoeffs {
   public:
    using Entry = std::pair<StatName, eCoeffRef>;
    using List = std::vector<Entry>;
    /// The room an initiator's record list is given at first (a kept one has the same).
    static constexpr std::size_t kFirstRoom = 4;

    StatNames_toEnhancementCoeffs() = default;
    /// Stores by stat, replacing the earlier record of that stat (in its place).
    void setStatEnahncement_andLastsUntil(eCoeffRef enhancementCoeffs);
    void rmvStatCoeff(StatName statName);
    /// The record of a stat, or null.
    const eCoeffRef* get_eCoeff_REFERENCE(StatName statName) const {
      for (const auto& e : _stats_andCoeffs)
        if (e.first == statName) return &e.second;
      return nullptr;
    }
    int Count() const { return static_cast<int>(_stats_andCoeffs.size()); }
    /// Drops records that have expired at `now` (those lasting until removed stay).
    void removeOldEntries_nonMinusOne(float now);
    /// Drops useless records (both coefficients 1).
    void removeEmptyEnhancements();
    void Cleanup(float now) {
      removeOldEntries_nonMinusOne(now);
      removeEmptyEnhancements();
    }
    const List& entries() const { return _stats_andCoeffs; }

   private:
    friend class Abil_StatChangeEnhancements;
    List _stats_andCoeffs;
  };

  /// Past its first room a map grows in the object memory: the initiators on one character grow
  /// with the crowd around it (every growl of a toad's neighbours), to new highs during play.
  using InitiatorMap = engine::ObjectMemoryList<std::pair<StatRequestor, StatNames_toEnhancementCoeffs>>;
  /// The room a kind's map is given at first (a kept one has the same).
  static constexpr std::size_t kFirstInitiatorRoom = 8;

  explicit Abil_StatChangeEnhancements(const CombatClock& clock);
  /// Gives the lists' storage to the world's combat spares (when it has them).
  virtual ~Abil_StatChangeEnhancements();
  Abil_StatChangeEnhancements(const Abil_StatChangeEnhancements&) = default;
  Abil_StatChangeEnhancements& operator=(const Abil_StatChangeEnhancements&) = default;

  /// Files one copy of the record under each kind of the mask for the initiator (the kinds share
  /// it), replacing the initiator's earlier record of that stat. A record without a stat is refused.
  void InsertAbilEnhancement(AbilityGist whichToAffect_mask, const StatRequestor& enhancementInitiator,
                             const e_coeffs& enhancementCoeffs);
  /// Removes the initiator's record of the stat under each kind of the mask (with the flag: of
  /// every initiator of exactly the initiator's run-time type). Initiators left empty leave.
  void Remove_AbilCoefficient(const StatRequestor& enhancementInitiator, AbilityGist whichToAffect_mask,
                              StatName statName, bool remove_statChanges_whoseInitiatorTypeMatches);
  /// The initiator leaves each kind's map of the mask with all its records.
  void Remove_AllCoefficientsViaAbility(const StatRequestor& initiatorToRemove, AbilityGist whichToAffect_mask);
  /// The live records of the stat filed under the kinds of the mask: physical, magical, grim, and
  /// within one kind in initiator order. Empty when none matches.
  std::vector<eCoeffRef> getRelevant_eCoeffs_REFERENCES(AbilityGist gistAffectedByEnhancement_mask,
                                                        StatName statAffectedByEnhancement) const;
  /// The same, appended to `out` (no allocation when it has room); returns the number appended.
  template <class Out>
  int collect_eCoeffs_forRequiredStat(AbilityGist mask, StatName stat, Out& out) const {
    int n = 0;
    for (int k = 0; k < 3; ++k) {
      if (!hasGist(mask, kKinds[k])) continue;
      for (const auto& [initiator, coeffs] : _maps[k])
        if (const eCoeffRef* r = coeffs.get_eCoeff_REFERENCE(stat)) {
          out.push_back(*r);
          ++n;
        }
    }
    return n;
  }
  /// Drops expired and useless records, then initiators left without records.
  void UpdateMeEveryFrame() {
    if (!isDue(_clock->now())) return;
    sweep();
  }
  /// Whether the upkeep has anything to do at game time `now` (the table's clock's time).
  bool isDue(float now) const { return _mayHoldUseless || _earliestTimedExpiry < now; }
  /// The upkeep when isDue said so: the same as UpdateMeEveryFrame at that time.
  void sweepNow() { sweep(); }

  const InitiatorMap& physicalAbils_coeffs() const { return _maps[0]; }
  const InitiatorMap& magicAbils_coeffs() const { return _maps[1]; }
  const InitiatorMap& grimAbils_coeffs() const { return _maps[2]; }
  /// No initiator in any kind's map (kept as a flag: every tick asks two tables).
  bool empty() const { return _empty; }

 private:
  static constexpr AbilityGist kKinds[3] = {AbilityGist::Physical, AbilityGist::Magical, AbilityGist::Grim};

  static void add_enhancements_internal(InitiatorMap& map, const StatRequestor& initiator, const eCoeffRef& coeffs,
                                        CombatSpares* spares);
  static void rmv_enhancements_internal(InitiatorMap& map, const StatRequestor& initiator, StatName statName,
                                        bool sameTypeInitiators, CombatSpares* spares);
  static void rmv_all_CoefficientsViaAbility_internal(InitiatorMap& map, const StatRequestor& initiator,
                                                      CombatSpares* spares);
  /// Drops the initiators left without records (their lists go to `spares` when given); a map left
  /// empty gives its own storage back too.
  static void Search_Keys_toForget(InitiatorMap& map, CombatSpares* spares);
  /// Gives a map's lists and the map's own storage to `spares` (nothing without spares).
  static void releaseMap(InitiatorMap& map, CombatSpares* spares);
  void sweep();
  void noteContents() { _empty = _maps[0].empty() && _maps[1].empty() && _maps[2].empty(); }

  const CombatClock* _clock;
  /// Not later than the earliest timed expiry of a filed record (+inf when none is timed).
  float _earliestTimedExpiry = kNoTimedExpiry;
  /// True when a useless record may be filed.
  bool _mayHoldUseless = false;
  /// Whether all three maps are empty; refreshed by every operation that changes them.
  bool _empty = true;
  static constexpr float kNoTimedExpiry = 3.0e38f;
  /// Physical, magical, grim (the fields `_physicalAbils_coeffs`, `_magicAbils_coeffs`, `_grimAbils_coeffs`).
  InitiatorMap _maps[3];
};

class Taken_statChange_Enhancements : public Abil_StatChangeEnhancements {
 public:
  using Abil_StatChangeEnhancements::Abil_StatChangeEnhancements;
};

class Dealt_statChange_Enhancements : public Abil_StatChangeEnhancements {
 public:
  using Abil_StatChangeEnhancements::Abil_StatChangeEnhancements;
};

}  // namespace hw

/*
 * Keeps the temporary extras that requestors place on a character's stats: additive changes,
 * coefficients and absorb shields. Additive changes are written straight into the current and
 * maximum stat vectors, and the amount really applied is recorded so that it can be subtracted
 * later. Coefficients and shields are just stored here, and are read when a change is scaled or
 * absorbed. An entry holds one requestor's seven values under a single expiry, so a new grant to
 * the same entry moves the expiry of all of them. Expired entries stay in effect until `sweep`
 * takes them out.
 */
#include "game/combat/StatsExtras.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "game/combat/CharacterStats.h"
#include "game/combat/CombatSpares.h"

namespace hw {

namespace {

// Zero counts as positive, which decides how `Absorb_a_Change_ifNeeded` treats an entry that holds
// nothing for the stat.
int signOf(float x) { return x < 0 ? -1 : 1; }

// Guards the adding operations, which need one definite stat. The removals skip this check because
// they accept `unknown` as every stat.
bool namedStat(StatName s, const char* operation) {
  if (statIndex(s) >= 0) return true;
  engine::log::warning(std::string("StatsExtras.") + operation + ": needs a named stat, got " +
                       std::to_string(static_cast<int32_t>(s)) + "; ignored");
  return false;
}

}  // namespace

// StatsByRequestor ---------------------------------------------------------------------------------

statsObj_and_lastsUntil& StatsByRequestor::getOrCreate(const StatRequestor& r, float defaultValue, float lastsUntil,
                                                       CombatSpares* spares) {
  // An existing entry comes back untouched: the default value and expiry are used for a new entry
  // alone, so callers must write `lastsUntilTime` themselves.
  if (statsObj_and_lastsUntil* e = find(r)) return *e;
  if (_entries.capacity() == 0) {
    if (spares)
      _entries = spares->takeRequestorList();
    else
      _entries.reserve(CombatSpares::kFirstRequestorEntries);
  }
  // New entries go at the end, which keeps the list in order of first grant; shields are spent in
  // that order. The returned reference points into the list, so use it before anything is added or
  // erased.
  _entries.emplace_back(r, statsObj_and_lastsUntil(lastsUntil, defaultValue));
  return _entries.back().second;
}

// Gives the storage away only when no entry is left, so it can be called on any map at any time.
// The list is reset after the move so that it is in a known empty state for the next
// `getOrCreate`.
void StatsByRequestor::releaseIfEmpty(CombatSpares* spares) {
  if (!spares || !_entries.empty() || _entries.capacity() == 0) return;
  spares->giveRequestorList(std::move(_entries));
  _entries = {};
}

// Stopping at the first match is enough, since `getOrCreate` looks a requestor up before adding it
// and so keeps keys unique.
bool StatsByRequestor::erase(const StatRequestor& r) {
  for (auto it = _entries.begin(); it != _entries.end(); ++it)
    if (it->first == r) {
      _entries.erase(it);
      return true;
    }
  return false;
}

// Additive changes are not undone in the stat vectors here; the records are just dropped. `_clock`
// must still be alive, and the maps are cleared first because `releaseIfEmpty` ignores a map that
// has entries.
StatsExtras::~StatsExtras() {
  CombatSpares* const spares = _clock->spares();
  if (!spares) return;  // the maps free their own storage
  for (StatsByRequestor* dic :
       {&_curr_tempChanges, &_max_tempChanges, &_curr_tempChangeCoeffs, &_max_tempChangeCoeffs, &_stats_Absorbs}) {
    dic->clear();
    dic->releaseIfEmpty(spares);
  }
  spares->giveRequestorScratch(std::move(_obsoleteScratch));
}

// Shared steps ------------------------------------------------------------------------------------

bool StatsExtras::vectorsReady(const char* operation) const {
  if (_myCharStats._current_stats && _myCharStats._stats_maximums) return true;
  engine::log::warning(std::string("StatsExtras.") + operation +
                       ": the stat block has no stat vectors yet (call Init first); ignored");
  return false;
}

// Adds to the recorded amount but replaces the expiry, for the whole entry. A requestor that gives
// armor for a long time and then haste for a short time loses both when the short time ends.
void StatsExtras::Append_value_intoDic(StatsByRequestor& dic, const StatRequestor& requestor_obj, StatName stat_name,
                                       float value_to_APPEND, float duration) {
  const float e = expiryFrom(_clock->now(), duration);
  statsObj_and_lastsUntil& entry = dic.getOrCreate(requestor_obj, 0.0f, e, _clock->spares());
  entry.statsObj.set(stat_name, entry.statsObj[stat_name] + value_to_APPEND);
  entry.lastsUntilTime = e;
  noteExpiry(e);
}

// Overwrites the one stat instead of adding to it. The default fills the other six stats of a new
// entry, so it must be the map's neutral value: 1 for coefficients, where 0 would cancel those
// stats.
void StatsExtras::set_value_intoDic(StatsByRequestor& dic, const StatRequestor& requestor_obj, StatName stat_name,
                                    float value_to_plug, float duration, float defaultVals_if_wasNoEntryYet) {
  const float e = expiryFrom(_clock->now(), duration);
  statsObj_and_lastsUntil& entry = dic.getOrCreate(requestor_obj, defaultVals_if_wasNoEntryYet, e, _clock->spares());
  entry.statsObj.set(stat_name, value_to_plug);
  entry.lastsUntilTime = e;
  noteExpiry(e);
}

// Changes the record and never the stat vectors. For additive changes `r_tmp` must therefore run
// first, while the amount to subtract is still known.
void StatsExtras::Rmv_a_value_fromDic(StatsByRequestor& dic, const StatRequestor& requestor_obj, float empty_stat_value,
                                      StatName stat_name) {
  statsObj_and_lastsUntil* entry = dic.find(requestor_obj);
  if (!entry) return;
  if (stat_name == StatName::unknown) {
    dic.erase(requestor_obj);
    return;
  }
  entry->statsObj.set(stat_name, empty_stat_value);
  forgetRequestor_ifPossible(dic, requestor_obj, empty_stat_value);
}

// Drops the entry once all seven stats equal the neutral value. The comparison is exact, so an
// entry with a small rounding remainder stays until it expires or is removed whole.
void StatsExtras::forgetRequestor_ifPossible(StatsByRequestor& dic, const StatRequestor& requestor_obj,
                                             float empty_stat_value) {
  const statsObj_and_lastsUntil* entry = dic.find(requestor_obj);
  if (!entry) return;
  for (int i = 0; i < kStatCount; ++i)
    if (entry->statsObj[i] != empty_stat_value) return;
  dic.erase(requestor_obj);
}

// Takes back the recorded amount, which may be smaller than the one requested (see
// `Add_a_tempChange`). The record is left in place, so calling this twice without removing it
// would subtract twice.
void StatsExtras::r_tmp(stats& vec, const StatsByRequestor& dic, const StatRequestor& requestor_obj,
                        StatName stat_name) {
  const statsObj_and_lastsUntil* entry = dic.find(requestor_obj);
  if (!entry) return;
  if (stat_name == StatName::unknown) {
    for (int i = 0; i < kStatCount; ++i) vec[i] -= entry->statsObj[i];
  } else {
    vec.set(stat_name, vec[stat_name] - entry->statsObj[stat_name]);
  }
}

void StatsExtras::rmv_tmp_forType(stats& vec, StatsByRequestor& dic, std::type_index t, StatName stat_name) {
  // The matching keys are gathered before the loop because its body erases from the same map.
  getKeys_ofType(dic, t, true).each([&](const StatRequestor& r) {
    r_tmp(vec, dic, r, stat_name);
    Rmv_a_value_fromDic(dic, r, 0.0f, stat_name);
  });
}

StatsExtras::RequestorKeys StatsExtras::getKeys_ofType(const StatsByRequestor& dic, std::type_index t,
                                                       bool includeTypeObjects) {
  RequestorKeys keys;
  for (const auto& [r, entry] : dic.entries())
    if (r.matchesType(t, includeTypeObjects)) keys.push(r);
  return keys;
}

// Additive changes --------------------------------------------------------------------------------

void StatsExtras::Add_a_tempChange(const StatRequestor& requestor_obj, StatName stat_name, float v, float duration) {
  if (!namedStat(stat_name, "Add_a_tempChange") || !vectorsReady("Add_a_tempChange")) return;
  stats& curr = *_myCharStats._current_stats;
  stats& max = *_myCharStats._stats_maximums;
  // A decrease is cut so that the stat stops at 0, separately for each vector. With current 30,
  // maximum 100 and v = -50, current gets -30 and maximum -50. Recording these cut amounts lets
  // removal give back exactly 30 and 50.
  float vc = v;
  if (curr[stat_name] + v < 0) vc = -curr[stat_name];
  float vm = v;
  if (max[stat_name] + v < 0) vm = -max[stat_name];
  // A part cut to 0 leaves no record, so a requestor can appear in one map and not in the other.
  // Removal code must not assume that the two maps hold the same keys.
  if (vc != 0) {
    curr.set(stat_name, curr[stat_name] + vc);
    Append_value_intoDic(_curr_tempChanges, requestor_obj, stat_name, vc, duration);
  }
  if (vm != 0) {
    max.set(stat_name, max[stat_name] + vm);
    Append_value_intoDic(_max_tempChanges, requestor_obj, stat_name, vm, duration);
  }
}

void StatsExtras::Rmv_a_tempChange(const StatRequestor& requestor_obj, StatName stat_name) {
  // Both subtractions come before the records are erased. If a vector does not exist, its
  // subtraction is skipped but the record still goes.
  if (_myCharStats._current_stats) r_tmp(*_myCharStats._current_stats, _curr_tempChanges, requestor_obj, stat_name);
  if (_myCharStats._stats_maximums) r_tmp(*_myCharStats._stats_maximums, _max_tempChanges, requestor_obj, stat_name);
  Rmv_a_value_fromDic(_curr_tempChanges, requestor_obj, 0.0f, stat_name);
  Rmv_a_value_fromDic(_max_tempChanges, requestor_obj, 0.0f, stat_name);
}

void StatsExtras::tryRmv_TempChange_forType(std::type_index requestorType, StatName statName) {
  // `unknown` undoes every stat of each matching requestor (rather than forgetting entries without
  // undoing them).
  if (!vectorsReady("tryRmv_TempChange_forType")) return;
  // Each map is searched for its own keys, since a change may have been recorded on one side
  // alone.
  rmv_tmp_forType(*_myCharStats._current_stats, _curr_tempChanges, requestorType, statName);
  rmv_tmp_forType(*_myCharStats._stats_maximums, _max_tempChanges, requestorType, statName);
}

// Coefficients ------------------------------------------------------------------------------------

void StatsExtras::Set_tempChange_Coeff(const StatRequestor& requestor_obj, StatName stat_name,
                                       float value_toSubstituteWith, float duration) {
  if (!namedStat(stat_name, "Set_tempChange_Coeff")) return;
  // Both maps get the same value and expiry, and the stat vectors are not touched, so no
  // `vectorsReady` check is needed.
  set_value_intoDic(_curr_tempChangeCoeffs, requestor_obj, stat_name, value_toSubstituteWith, duration, 1.0f);
  set_value_intoDic(_max_tempChangeCoeffs, requestor_obj, stat_name, value_toSubstituteWith, duration, 1.0f);
}

void StatsExtras::Rmv_a_tempChange_Coeff(const StatRequestor& requestor_obj, StatName stat_name) {
  Rmv_a_value_fromDic(_curr_tempChangeCoeffs, requestor_obj, 1.0f, stat_name);
  Rmv_a_value_fromDic(_max_tempChangeCoeffs, requestor_obj, 1.0f, stat_name);
}

void StatsExtras::tryRmv_tempChangeCoeff_forType(std::type_index requestorType, StatName statName) {
  // The keys of the maximum map serve for both, because coefficients are set and removed on the
  // two sides together.
  getKeys_ofType(_max_tempChangeCoeffs, requestorType, true).each([&](const StatRequestor& r) {
    Rmv_a_value_fromDic(_curr_tempChangeCoeffs, r, 1.0f, statName);
    Rmv_a_value_fromDic(_max_tempChangeCoeffs, r, 1.0f, statName);
  });
}

// Reductions multiply, while increases add up their excess over 1. Coefficients 0.5, 0.8, 1.5 and
// 1.2 give 0.4 * 1.7 = 0.68. A single 0 cancels the stat whatever the increases are, and an
// unnamed stat yields the neutral 1.
float StatsExtras::Get_Combined_TempChange_Coeffs(StatName stat_name, curr_or_max how) const {
  const StatsByRequestor& dic = how == curr_or_max::fromCurrent ? _curr_tempChangeCoeffs : _max_tempChangeCoeffs;
  const int ix = statIndex(stat_name);
  if (ix < 0) return 1.0f;
  float product = 1.0f, sum = 1.0f;
  for (const auto& [r, entry] : dic.entries()) {
    const float c = entry.statsObj[ix];
    if (c == 1.0f) continue;
    if (c < 1.0f)
      product *= c;
    else
      sum += c - 1.0f;
  }
  return product * sum;
}

// Scales in place by the current-side coefficients; despite the name, a combined value above 1
// enlarges the change. Zero changes are skipped to save a walk over the map.
void StatsExtras::INTERNAL_deflate_statChanges(stats& statChanges) const {
  for (int i = 0; i < kStatCount; ++i)
    if (statChanges[i] != 0)
      statChanges[i] *=
          Get_Combined_TempChange_Coeffs(stats::ix_to_statName[static_cast<size_t>(i)], curr_or_max::fromCurrent);
}

// Absorb shields ----------------------------------------------------------------------------------

void StatsExtras::Add_a_statAbsorb(const StatRequestor& requestor_obj, StatName stat_name, float absorb_to_APPEND,
                                   float duration) {
  if (!namedStat(stat_name, "Add_a_statAbsorb")) return;
  // A shield absorbs changes of the opposite sign, so one against damage is positive. Repeated
  // grants by one requestor add up in a single entry.
  Append_value_intoDic(_stats_Absorbs, requestor_obj, stat_name, absorb_to_APPEND, duration);
}

void StatsExtras::Rmv_a_statAbsorb(const StatRequestor& requestor_obj, StatName stat_name) {
  Rmv_a_value_fromDic(_stats_Absorbs, requestor_obj, 0.0f, stat_name);
}

// Passing `false` leaves shields keyed by a type object in place, unlike the by-type removals of
// changes and coefficients.
void StatsExtras::Rmv_a_statAbsorb_byObjType(std::type_index requestorObj_type, StatName stat_name) {
  getKeys_ofType(_stats_Absorbs, requestorObj_type, false).each(
      [&](const StatRequestor& r) { Rmv_a_value_fromDic(_stats_Absorbs, r, 0.0f, stat_name); });
}

// Reduces `h` by the shields of opposite sign and leaves in it what gets through. With h = -50 and
// shields 30 then 40, the first is used up and leaves -20; the second drops to 20 and h ends at 0.
void StatsExtras::Absorb_a_Change_ifNeeded(StatName statName, float& h) {
  const int ix = statIndex(statName);
  if (ix < 0 || _stats_Absorbs.empty()) return;
  auto& entries = _stats_Absorbs.entries();
  // Visit oldest first. No callback runs here, so the map is stable during the walk; requestors
  // whose shields ran out are marked (by position) and dropped afterwards when nothing is left in
  // them, last first so that the earlier positions stay valid.
  size_t markedCount = 0;
  // The first eight positions sit on the stack, so the vector allocates only when more shields
  // than that run out in one call.
  size_t markedInline[8];
  std::vector<size_t> markedMore;
  auto mark = [&](size_t i) {
    if (markedCount < 8)
      markedInline[markedCount] = i;
    else
      markedMore.push_back(i);
    ++markedCount;
  };
  for (size_t e = 0; e < entries.size(); ++e) {
    float& s = entries[e].second.statsObj[ix];
    // A shield of the same sign as the change is passed over. For a negative change an entry with
    // 0 here is not skipped: it absorbs nothing but is marked, and so is dropped if its other
    // stats are 0 too.
    if (signOf(s) == signOf(h)) continue;
    const float as = std::fabs(s), ah = std::fabs(h);
    if (as > ah) {
      // The signs are opposite, so adding shrinks the shield: 40 + (-20) = 20.
      s = s + h;
      h = 0.0f;
      break;
    }
    if (as == ah) {
      s = 0.0f;
      h = 0.0f;
      mark(e);
      break;
    }
    h = h + s;
    s = 0.0f;
    mark(e);
  }
  for (size_t i = markedCount; i-- > 0;) {
    // Mark number 8 is the first one in `markedMore`, hence the offset.
    const size_t e = i < 8 ? markedInline[i] : markedMore[i - 8];
    const stats& left = entries[e].second.statsObj;
    bool empty = true;
    // All stats are checked because the entry may still shield another one.
    for (int k = 0; k < kStatCount && empty; ++k) empty = left[k] == 0.0f;
    if (empty) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(e));
  }
}

// Sums signed amounts, so with both flags set opposite shields offset each other: 30 and -10 show
// as 20.
float StatsExtras::get_statAbsorb_forDisplay_in_UI(StatName statName, bool includeNegative,
                                                   bool includePositive) const {
  const int ix = statIndex(statName);
  if (ix < 0) return 0.0f;
  float sum = 0.0f;
  for (const auto& [r, entry] : _stats_Absorbs.entries()) {
    const float s = entry.statsObj[ix];
    if (s < 0 && includeNegative) sum += s;
    if (s > 0 && includePositive) sum += s;
  }
  return sum;
}

// Upkeep ------------------------------------------------------------------------------------------

void StatsExtras::Find_ObsoleteKeys_inDic(const StatsByRequestor& dic, float now, std::vector<StatRequestor>& out,
                                          bool& negativHealth_removed_, bool& positiveHealth_removed_) {
  const int hp = statIndex(StatName::health);
  for (const auto& [r, entry] : dic.entries()) {
    if (!isExpired(entry.lastsUntilTime, now)) continue;
    // The search avoids duplicates when a second map is scanned into the same list, as `sweep`
    // does for the current and maximum sides.
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    // Just the health value affects the flags, whichever map is scanned. They are raised and never
    // cleared, so results build up over several calls.
    const float v = entry.statsObj[hp];
    if (v < 0) negativHealth_removed_ = true;
    if (v > 0) positiveHealth_removed_ = true;
  }
}

// The three flags are only ever raised, so the caller must set their starting values. Time is read
// once, so all maps are judged against the same moment.
void StatsExtras::sweep(bool& healthEntry_removed_, bool& negStatAbsorb_removed_, bool& posStatAbsorb_removed_) {
  const float now = _clock->now();
  bool neg = false, pos = false;
  CombatSpares* const spares = _clock->spares();
  if (spares && _obsoleteScratch.capacity() == 0) _obsoleteScratch = spares->takeRequestorScratch();

  // 1. Additive changes: a requestor expired on either side is undone and forgotten on both (a
  //    change whose current part was 0 has only a maximum part, and still expires).
  _obsoleteScratch.clear();
  Find_ObsoleteKeys_inDic(_curr_tempChanges, now, _obsoleteScratch, neg, pos);
  Find_ObsoleteKeys_inDic(_max_tempChanges, now, _obsoleteScratch, neg, pos);
  // Removal runs from the collected list, not during the scan, because it erases from the maps
  // that were scanned. `unknown` takes back all seven stats at once.
  for (const StatRequestor& r : _obsoleteScratch) Rmv_a_tempChange(r, StatName::unknown);
  healthEntry_removed_ = healthEntry_removed_ || neg || pos;

  // 2. Coefficients (both maps always share an expiry; the maximum side is swept for safety).
  neg = pos = false;
  _obsoleteScratch.clear();
  Find_ObsoleteKeys_inDic(_curr_tempChangeCoeffs, now, _obsoleteScratch, neg, pos);
  Find_ObsoleteKeys_inDic(_max_tempChangeCoeffs, now, _obsoleteScratch, neg, pos);
  for (const StatRequestor& r : _obsoleteScratch) Rmv_a_tempChange_Coeff(r, StatName::unknown);
  healthEntry_removed_ = healthEntry_removed_ || neg || pos;

  // 3. Shields.
  _obsoleteScratch.clear();
  Find_ObsoleteKeys_inDic(_stats_Absorbs, now, _obsoleteScratch, negStatAbsorb_removed_, posStatAbsorb_removed_);
  // Shields were never added to the stat vectors, so erasing the entry is all the undoing they
  // need.
  for (const StatRequestor& r : _obsoleteScratch) _stats_Absorbs.erase(r);

  // Rebuilt from the surviving entries, since the previous value may belong to one that has just
  // been removed.
  _earliestTimedExpiry = kNoTimedExpiry;
  for (StatsByRequestor* dic :
       {&_curr_tempChanges, &_max_tempChanges, &_curr_tempChangeCoeffs, &_max_tempChangeCoeffs, &_stats_Absorbs}) {
    for (const auto& [r, entry] : dic->entries()) noteExpiry(entry.lastsUntilTime);
    dic->releaseIfEmpty(spares);  // an emptied map lends its storage to the next one
  }
  // The scratch list is lent back after each sweep, and the next one borrows again when it finds
  // no capacity.
  if (spares) {
    _obsoleteScratch.clear();
    spares->giveRequestorScratch(std::move(_obsoleteScratch));
    _obsoleteScratch = {};
  }
}

}  // namespace hw
